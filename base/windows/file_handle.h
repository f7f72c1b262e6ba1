#pragma once
// A Windows file handle kept in the int descriptor the shared headers hold:
// the C runtime's descriptor over the handle, closed with it.
#include <windows.h>

namespace velmora::windows {

// Takes over `handle`; -1 (and the handle closed) when the runtime's table is full.
int DescriptorOf(HANDLE handle) noexcept;
HANDLE HandleOf(int descriptor) noexcept;
// Closes the descriptor and its handle; false when the system reports a failure.
bool CloseDescriptor(int descriptor) noexcept;

}  // namespace velmora::windows
