/*
 * Picks the text for an exception by its type, the project's own Failure first, and ends it with a
 * full stop where the rule asks for one.
 */
#include "core/error_text.h"

#include <new>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora {

std::string ApplyFullStopRule(std::string_view text) {
  std::string result(text);
  if (text.empty()) return result;
  // Step back over UTF-8 continuation bytes to the last character's first byte.
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  // Letters, digits and UTF-8 lead bytes get the stop, while "!" and ")" sort below it and don't.
  // Without the cast, a signed char would make lead bytes negative.
  if (static_cast<unsigned char>(text[i]) > '.') result += '.';
  return result;
}

std::string ErrorBoxText(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
    return ApplyFullStopRule(failure->Text());
  }
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return ApplyFullStopRule(png_messages::kOutOfMemory);
  }
  return ApplyFullStopRule(error.what());
}

}  // namespace velmora
