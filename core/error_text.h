#pragma once
// How a failure's text is shown in the error box.
#include <string>
#include <string_view>

namespace velmora {

// Appends "." when the text is not empty and the first byte of its last
// character is above 46 (the code of "."); leaves it unchanged otherwise.
std::string ApplyFullStopRule(std::string_view text);

}  // namespace velmora
