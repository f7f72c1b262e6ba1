#include "core/scenario_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/memory_budget.h"
#include "base/read_only_file.h"
#include "core/scenario_lines.h"

namespace velmora {
namespace {

// Makes room in `text` for `more` bytes, asking the budget first whenever
// the buffer has to grow, so that a scenario too large for the memory left
// fails with a message instead of the process being killed.
void MakeRoom(std::string& text, std::size_t more, const MemoryBudget& memory) {
  const std::size_t needed = text.size() + more;
  if (needed <= text.capacity()) return;
  const std::size_t grown = std::max(needed, text.capacity() * 2);
  CheckMemoryFor(grown, kOutOfMemoryText, memory);
  text.reserve(grown);
}

// Takes a file's bytes piece by piece and keeps them with every line break
// made CR LF: every CR LF stays, every other CR and every other LF becomes
// CR LF, also where a CR LF is split between two pieces.
class CrLfText {
 public:
  explicit CrLfText(const MemoryBudget& memory) : memory_(memory) {}

  void Append(std::string_view piece) {
    // A lone CR or LF takes two bytes.
    MakeRoom(text_, piece.size() * 2, memory_);
    for (const char c : piece) {
      const bool lf_of_pair = after_cr_ && c == '\n';
      after_cr_ = c == '\r';
      if (lf_of_pair) continue;
      if (c == '\r' || c == '\n') {
        text_ += kLineBreak;
      } else {
        text_ += c;
      }
    }
  }

  std::string Take() { return std::move(text_); }

 private:
  const MemoryBudget& memory_;
  std::string text_;
  bool after_cr_ = false;
};

}  // namespace

// Reads the file's bytes up to its first zero byte, which ends the text; so a
// device that never ends, such as /dev/zero, is read only that far. A file
// that opens but cannot be read (a folder, an I/O error) is reported like one
// that cannot be opened, with the system's reason for the failed read.
// A byte-order mark is ordinary text.
std::string LoadScenarioFile(const std::string& path, const MemoryBudget& memory) {
  ReadOnlyFile file(path);
  CrLfText text(memory);
  char buffer[65536];
  while (const std::size_t got = file.ReadSome(buffer, sizeof buffer)) {
    const std::string_view chunk(buffer, got);
    const std::size_t zero = chunk.find('\0');
    text.Append(chunk.substr(0, zero));
    if (zero != std::string_view::npos) break;
  }
  return text.Take();
}

void SaveScenarioFile(const std::string& path, const std::string& text,
                      const FileWriteOptions& writing) {
  WriteFileAtomically(path, text.data(), text.size(), writing);
}

}  // namespace velmora
