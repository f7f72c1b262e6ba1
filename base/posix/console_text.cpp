/*
 * Hands out the standard streams themselves, so formatting set through them stays set.
 */
#include "base/console_text.h"

#include <iostream>

namespace velmora {

std::ostream& ConsoleOut() { return std::cout; }
std::ostream& ConsoleErr() { return std::cerr; }

}  // namespace velmora
