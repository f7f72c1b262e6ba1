#include "core/error_text.h"

namespace velmora {

std::string ApplyFullStopRule(std::string_view text) {
  std::string result(text);
  if (text.empty()) return result;
  // Step back over UTF-8 continuation bytes to the last character's first byte.
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  if (static_cast<unsigned char>(text[i]) > '.') result += '.';
  return result;
}

}  // namespace velmora
