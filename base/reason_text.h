#pragma once
// The system's reason for an error as it goes into a failure text.
#include <string>

namespace velmora {

// `reason` with trailing spaces, control characters (Windows ends its
// reasons in CR LF) and full stops removed.
std::string TrimReason(std::string reason);

}  // namespace velmora
