/*
 * Ignores SIGPIPE for the whole process, so writing to a closed pipe returns EPIPE.
 */
#include "base/broken_pipes.h"

#include <signal.h>

namespace velmora {

void MakeBrokenPipesWriteFailures() { signal(SIGPIPE, SIG_IGN); }

}  // namespace velmora
