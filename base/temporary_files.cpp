#include "base/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace velmora {
namespace {

enum State : int { kFree, kFilling, kLive };

// A program writes one file at a time; a few places spare.
constexpr int kPlaces = 8;

// Named from its folder, so that a file deep in a long path is found too.
struct Place {
  std::atomic<int> state{kFree};
  int folder_fd = -1;
  char name[NAME_MAX + 1];
};
Place g_places[kPlaces];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

// Only async-signal-safe calls: unlinkat, sigaction, raise.
void RemoveAndEnd(int signal) {
  for (Place& place : g_places) {
    if (place.state.load(std::memory_order_acquire) == kLive)
      unlinkat(place.folder_fd, place.name, 0);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  // Blocked while this handler runs; on its return the default action ends
  // the process, so the parent sees it ended by this signal.
  raise(signal);
}

}  // namespace

int RegisterTemporaryFile(int folder_fd, const std::string& name) noexcept {
  if (name.size() > NAME_MAX) return -1;
  for (int i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (!g_places[i].state.compare_exchange_strong(expected, kFilling)) continue;
    g_places[i].folder_fd = folder_fd;
    std::memcpy(g_places[i].name, name.c_str(), name.size() + 1);
    g_places[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int place) noexcept {
  if (place >= 0 && place < kPlaces) g_places[place].state.store(kFree, std::memory_order_release);
}

void RemoveTemporaryFilesOnSignals(std::initializer_list<int> signals) {
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : signals) sigaddset(&action.sa_mask, signal);
  for (const int signal : signals) {
    struct sigaction earlier {};
    if (sigaction(signal, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void RemoveTemporaryFilesOnInterrupt() { RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP}); }

}  // namespace velmora
