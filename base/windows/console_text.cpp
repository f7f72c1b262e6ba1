/*
 * Sends standard output and standard error through stream buffers that take UTF-8. Text gathers in
 * pending_ until 4096 bytes, a flush or the end of the program, and sync then passes it on: to a
 * console as wide text, to a file or pipe as unchanged bytes. A character cut off at the end of a
 * console piece stays in pending_ until its other bytes come.
 */
#include "base/console_text.h"

#include <windows.h>

#include <streambuf>
#include <string>

#include "base/windows/wide_text.h"

namespace velmora {
namespace {

// How many bytes at the end of `text` start a UTF-8 sequence that is not
// complete yet: they wait for the rest before being shown on a console.
std::size_t OpenSequenceLength(const std::string& text) {
  // Walks back to the last lead byte, at most three bytes away. With E2 82 at the end, back is 2
  // and the lead byte asks for 3, so 2 bytes wait; once AC follows, back is 3 and nothing waits.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode = 0;
    // GetConsoleMode fails for a handle that is no console, which is how redirected output is told
    // apart.
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               GetConsoleMode(handle_, &mode) != 0;
  }
  ~ConsoleBuffer() override { sync(); }

 protected:
  // No put area is set, so characters written one at a time each arrive here.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= 4096) sync();
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= 4096) sync();
    return count;
  }

  int sync() override {
    if (pending_.empty()) return 0;
    // Each console piece is converted to wide text on its own, so a character split between two
    // pieces would be garbled.
    const std::size_t open = console_ ? OpenSequenceLength(pending_) : 0;
    const std::string ready = pending_.substr(0, pending_.size() - open);
    pending_.erase(0, ready.size());
    return console_ ? ShowOnConsole(ready) : WriteBytes(ready);
  }

 private:
  int ShowOnConsole(const std::string& text) {
    const std::wstring wide = windows::WideOf(text);
    std::size_t done = 0;
    // One call may take only part of the text; the loop goes on from where it stopped.
    while (done < wide.size()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                         &written, nullptr) ||
          written == 0) {
        return -1;
      }
      done += written;
    }
    return 0;
  }

  int WriteBytes(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      if (!WriteFile(handle_, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                     nullptr) ||
          written == 0) {
        return -1;
      }
      done += written;
    }
    return 0;
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

struct ConsoleStream {
  explicit ConsoleStream(DWORD which, bool each_write) : buffer(which), stream(&buffer) {
    if (each_write) stream.setf(std::ios::unitbuf);
  }
  ~ConsoleStream() { stream.flush(); }
  // Declared before stream, so it is built first and outlives it.
  ConsoleBuffer buffer;
  std::ostream stream;
};

}  // namespace

// Built at the first call; its destructor flushes what is left when the program exits.
std::ostream& ConsoleOut() {
  static ConsoleStream out(STD_OUTPUT_HANDLE, false);
  return out.stream;
}

// Error text goes out at each write, as std::cerr does.
std::ostream& ConsoleErr() {
  static ConsoleStream err(STD_ERROR_HANDLE, true);
  return err.stream;
}

}  // namespace velmora
