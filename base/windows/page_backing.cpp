#include "base/page_backing.h"

namespace velmora {

// Windows backs committed pages as they are written and has no call that
// backs them ahead (see BackPagesNow), so the answer changes nothing there.
bool PageIsBacked(const void* /*address*/) noexcept { return false; }

}  // namespace velmora
