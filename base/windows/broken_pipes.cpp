#include "base/broken_pipes.h"

namespace velmora {

// Windows has no signal for a broken pipe: the write itself fails.
void MakeBrokenPipesWriteFailures() {}

}  // namespace velmora
