/*
 * Puts a HANDLE into the C runtime's descriptor table and lends it back for system calls. The
 * descriptor owns it, so what HandleOf returns must not be closed separately.
 */
#include "base/windows/file_handle.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

namespace velmora::windows {

int DescriptorOf(HANDLE handle) noexcept {
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

HANDLE HandleOf(int descriptor) noexcept {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool CloseDescriptor(int descriptor) noexcept { return _close(descriptor) == 0; }

}  // namespace velmora::windows
