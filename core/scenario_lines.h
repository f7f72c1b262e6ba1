#pragma once
// Reading the scenario: editor lines, tokens, integer text (how a whole line
// is read lives in core/line_reading.h).
// Works on bytes (UTF-8 text): blanks are the codes 1 to 32, and the bytes of
// a multi-byte character are never blanks or quotes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_budget.h"

namespace velmora {

// The line break of the editor and of every text file the program writes.
inline constexpr char kLineBreak[] = "\r\n";

// An editor line is read up to this many bytes.
inline constexpr std::size_t kEditorLineLimit = 4096;

// The editor lines of a text shown without wrapping: one per line of the
// text (CR LF, or a lone CR or LF, as the break), empty lines included; a
// last line that is empty is not counted. Each is cut at kEditorLineLimit.
// Throws Failure(kOutOfMemoryText) when the lines are more than `memory`
// can hold.
std::vector<std::string> EditorLinesOfText(std::string_view text, const MemoryBudget& memory = {});

// The same lines handed to `each` one by one, in order, none of them kept.
void ForEachEditorLine(std::string_view text, const std::function<void(std::string_view)>& each);
std::size_t CountEditorLines(std::string_view text);

std::vector<std::string> SplitTokens(std::string_view line);

// Where each token lies in the line, its quotes included: [start, end).
struct TokenSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool unclosed_quote = false;  // a quoted token that the line's end closes
};
std::vector<TokenSpan> TokenSpans(std::string_view line);

// A signed 32-bit integer in decimal or hexadecimal ($, x, X, 0x, 0X) form.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

}  // namespace velmora
