#pragma once
// Whether an output goes to a terminal (a progress bar is drawn only there).
namespace velmora {

// `stream` is 1 for standard output, 2 for standard error.
bool IsTerminal(int stream);

}  // namespace velmora
