/*
 * Cuts a reason from its end, byte by byte: "Denied.\r\n" becomes "Denied".
 */
#include "base/reason_text.h"

namespace velmora {

std::string TrimReason(std::string reason) {
  while (!reason.empty()) {
    // Unsigned, so that UTF-8 bytes above 127 are not taken for control characters.
    const unsigned char last = static_cast<unsigned char>(reason.back());
    if (last > 32 && last != '.' && last != 127) break;
    reason.pop_back();
  }
  return reason;
}

}  // namespace velmora
