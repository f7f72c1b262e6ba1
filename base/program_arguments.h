#pragma once
// The arguments a program was started with, after its own name, in UTF-8.
#include <string>
#include <vector>

namespace velmora {

// On Linux `argv` as it stands. On Windows `argv` is left aside: the
// arguments are read from the UTF-16 command line, so that names in any
// script reach the program whatever the console's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace velmora
