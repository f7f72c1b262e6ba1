#pragma once
// How a failure's text is shown in the error box.
#include <exception>
#include <string>
#include <string_view>

namespace velmora {

// Appends "." when the text is not empty and the first byte of its last
// character is above 46 (the code of "."); leaves it unchanged otherwise.
std::string ApplyFullStopRule(std::string_view text);

// What the error box shows for a failure that ends a command: a Failure's own
// text, the out-of-memory text for a refused allocation, the text of any
// other exception; each after the full-stop rule.
std::string ErrorBoxText(const std::exception& error);

}  // namespace velmora
