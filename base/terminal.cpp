/*
 * Asks the C library about the descriptor: _isatty says yes with any nonzero value, isatty with
 * exactly 1.
 */
#include "base/terminal.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmora {

#if defined(_WIN32)
bool IsTerminal(int stream) { return _isatty(stream) != 0; }
#else
bool IsTerminal(int stream) { return isatty(stream) == 1; }
#endif

}  // namespace velmora
