#pragma once
// Joining the program's UTF-8 paths, the same on every system.
#include <string>

namespace velmora {

// `name` inside `folder` ("out" + "dance.png" -> "out/dance.png"; on Windows
// "out\dance.png"). Both are UTF-8, whatever the system's code page.
std::string PathInFolder(const std::string& folder, const std::string& name);

}  // namespace velmora
