/*
 * Reads the arguments from the system's wide command line instead of argv, so names outside the
 * current code page arrive intact as UTF-8.
 */
#include "base/program_arguments.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "base/windows/wide_text.h"

namespace velmora {

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  // Starts at 1 because entry 0 is the program's name.
  for (int i = 1; i < count; ++i) arguments.push_back(windows::Utf8Of(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace velmora
