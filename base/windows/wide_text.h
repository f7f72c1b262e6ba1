#pragma once
// The program's UTF-8 text and Windows's UTF-16, each way. Invalid sequences
// become U+FFFD, as the system's own conversions make them.
#include <string>
#include <string_view>

namespace velmora::windows {

std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

}  // namespace velmora::windows
