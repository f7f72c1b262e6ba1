#pragma once
// The temporary files being written right now, in a fixed table that a
// signal handler can walk without allocating or locking: a program ended by
// SIGINT, SIGTERM or SIGHUP in the middle of a write leaves none behind.
#include <initializer_list>
#include <string>

namespace velmora {

#ifdef _WIN32
// Notes a temporary file before it is created. Returns its place in the
// table, or -1 when the table is full (the file is then not removed on an
// interrupt) or the path is too long to be a file name.
int RegisterTemporaryFile(const std::string& path) noexcept;
#else
// Notes a temporary file, `name` in the folder open as `folder_fd` (which
// stays open until the place is dropped), before it is created. Returns its
// place in the table, or -1 when the table is full (the file is then not
// removed on a signal) or the name is too long to be a file name.
int RegisterTemporaryFile(int folder_fd, const std::string& name) noexcept;
#endif

// Drops a place taken by RegisterTemporaryFile, once the file is renamed or
// removed; -1 is ignored.
void ForgetTemporaryFile(int place) noexcept;

// From now on each of `signals` first removes every registered temporary
// file and then ends the process as the signal does by default. A signal the
// process was started to ignore (nohup) stays ignored.
void RemoveTemporaryFilesOnSignals(std::initializer_list<int> signals);

// The same for whatever interrupts a program run from a terminal: SIGINT,
// SIGTERM and SIGHUP; on Windows, Ctrl+C, Ctrl+Break, a closed console, a
// logoff or a shutdown.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace velmora
