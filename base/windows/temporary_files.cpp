#include "base/temporary_files.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace velmora {
namespace {

enum State : int { kFree, kFilling, kLive };

// A program writes one file at a time; a few places spare.
constexpr int kPlaces = 8;
// The longest path the wide API takes.
constexpr int kLongestPath = 32768;

struct Place {
  std::atomic<int> state{kFree};
  wchar_t path[kLongestPath];
};
Place g_places[kPlaces];

// Which console events remove the files: bit 0 Ctrl+C, bit 1 Ctrl+Break,
// bit 2 a closed console, a logoff or a shutdown.
std::atomic<unsigned> g_events{0};

unsigned EventBit(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 1;
    case CTRL_BREAK_EVENT:
      return 2;
    default:
      return 4;
  }
}

// Runs on a thread of its own while the program goes on. The temporary files
// are opened with FILE_SHARE_DELETE, so they can be deleted while open: they
// vanish when the process ends and closes them. Returning FALSE lets the
// next handler, by default ExitProcess, end the program.
BOOL WINAPI RemoveOnEvent(DWORD event) {
  if ((g_events.load() & EventBit(event)) == 0) return FALSE;
  for (Place& place : g_places) {
    if (place.state.load(std::memory_order_acquire) == kLive) DeleteFileW(place.path);
  }
  return FALSE;
}

}  // namespace

int RegisterTemporaryFile(const std::string& path) noexcept {
  // Converted here, without allocating, so the handler has the wide name.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (length <= 0 || length >= kLongestPath) return -1;
  for (int i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (!g_places[i].state.compare_exchange_strong(expected, kFilling)) continue;
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), g_places[i].path,
                        length);
    g_places[i].path[length] = L'\0';
    g_places[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int place) noexcept {
  if (place >= 0 && place < kPlaces) g_places[place].state.store(kFree, std::memory_order_release);
}

// Windows has no signals from outside: SIGINT stands for Ctrl+C, SIGBREAK for
// Ctrl+Break, SIGTERM for the console closed, a logoff or a shutdown.
void RemoveTemporaryFilesOnSignals(std::initializer_list<int> signals) {
  unsigned events = 0;
  for (const int signal : signals) {
    if (signal == SIGINT) events |= 1;
    if (signal == SIGBREAK) events |= 2;
    if (signal == SIGTERM) events |= 4;
  }
  if (g_events.fetch_or(events) == 0 && events != 0) SetConsoleCtrlHandler(RemoveOnEvent, TRUE);
}

void RemoveTemporaryFilesOnInterrupt() {
  RemoveTemporaryFilesOnSignals({SIGINT, SIGBREAK, SIGTERM});
}

}  // namespace velmora
