#pragma once
// Streams for a command-line program's output and error text, which it
// writes in UTF-8 with "\n" line ends.
#include <ostream>

namespace velmora {

// On Linux std::cout and std::cerr. On Windows, text for a console is shown
// through the wide console API, so that Japanese messages read right
// whatever the console's code page; redirected to a file or a pipe, the
// UTF-8 bytes go out as they are, line ends included (no CR added).
std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

}  // namespace velmora
