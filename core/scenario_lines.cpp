#include "core/scenario_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace velmora {
namespace {

constexpr char kQuote = '"';

// Codes 1 to 32 separate tokens; every other byte, those of multi-byte
// characters included, belongs to a token.
bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted token starts behind its opening quote at `pos`; a doubled quote
// stands for one quote, the first single one closes the token. Returns the
// position behind the closing quote (or the end of the line), and tells in
// `closed` whether a quote closed it.
std::size_t ReadQuotedToken(std::string_view line, std::size_t pos, std::string& token,
                            bool& closed) {
  closed = false;
  while (pos < line.size()) {
    const char c = line[pos++];
    if (c != kQuote) {
      token += c;
    } else if (pos < line.size() && line[pos] == kQuote) {
      token += kQuote;
      ++pos;
    } else {
      closed = true;
      return pos;
    }
  }
  return pos;
}

// Reads the digits from `pos` to the end of the text in the given base.
// Fails when there is no digit, a byte is not a digit, or the value exceeds
// `limit`.
std::optional<std::uint32_t> ReadDigits(std::string_view text, std::size_t pos, unsigned base,
                                        std::uint64_t limit) {
  if (pos >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    const int digit = base == 16 ? HexDigitValue(c) : (IsDecimalDigit(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    // Checked at every digit, so the value never grows past limit * base + 15.
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void ForEachEditorLine(std::string_view text, const std::function<void(std::string_view)>& each) {
  std::size_t start = 0;
  std::size_t pos = 0;
  auto add_line = [&](std::size_t end) {
    each(text.substr(start, std::min(end - start, kEditorLineLimit)));
  };
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\r' || c == '\n') {
      add_line(pos);
      pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
      start = pos;
    } else {
      ++pos;
    }
  }
  // The row after the last break is counted only when it holds something.
  if (start < text.size()) add_line(text.size());
}

std::size_t CountEditorLines(std::string_view text) {
  std::size_t count = 0;
  ForEachEditorLine(text, [&count](std::string_view) { ++count; });
  return count;
}

std::vector<std::string> EditorLinesOfText(std::string_view text, const MemoryBudget& memory) {
  // What the lines will take: a string each, and a buffer of its own for
  // every line longer than a string holds in place.
  const std::size_t in_place = std::string().capacity();
  std::uint64_t bytes = 0;
  std::size_t count = 0;
  ForEachEditorLine(text, [&](std::string_view line) {
    ++count;
    bytes += sizeof(std::string) + (line.size() > in_place ? line.size() + 1 : 0);
  });
  CheckMemoryFor(bytes, kOutOfMemoryText, memory);
  std::vector<std::string> lines;
  lines.reserve(count);
  ForEachEditorLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

namespace {

// Reads the tokens one by one, handing each with its span to `take`: the one
// reading that SplitTokens and TokenSpans share.
template <typename Take>
void ReadTokens(std::string_view line, Take take) {
  std::size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  };
  skip_blanks();
  while (pos < line.size()) {
    std::string token;
    const std::size_t start = pos;
    bool unclosed = false;
    if (line[pos] == kQuote) {
      bool closed = false;
      pos = ReadQuotedToken(line, pos + 1, token, closed);
      unclosed = !closed;
    } else {
      while (pos < line.size() && !IsBlank(line[pos])) ++pos;
      token.assign(line.substr(start, pos - start));
    }
    take(std::move(token), TokenSpan{start, pos, unclosed});
    skip_blanks();
  }
}

}  // namespace

std::vector<std::string> SplitTokens(std::string_view line) {
  std::vector<std::string> tokens;
  ReadTokens(line, [&](std::string token, TokenSpan) { tokens.push_back(std::move(token)); });
  return tokens;
}

std::vector<TokenSpan> TokenSpans(std::string_view line) {
  std::vector<TokenSpan> spans;
  ReadTokens(line, [&](std::string, TokenSpan span) { spans.push_back(span); });
  return spans;
}

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::size_t hex_digits = 0;  // where the hexadecimal digits start; 0: decimal
  if (pos < text.size()) {
    const char c = text[pos];
    if (c == '$' || c == 'x' || c == 'X') {
      hex_digits = pos + 1;
    } else if (c == '0' && pos + 1 < text.size() &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
      hex_digits = pos + 2;
    }
  }
  if (hex_digits != 0) {
    const auto bits = ReadDigits(text, hex_digits, 16, 0xFFFFFFFFu);
    if (!bits) return std::nullopt;
    // Two's complement; a minus sign negates with wrap-around in 32 bits.
    const std::uint32_t value = negative ? 0u - *bits : *bits;
    return static_cast<std::int32_t>(value);
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  const auto magnitude = ReadDigits(text, pos, 10, limit);
  if (!magnitude) return std::nullopt;
  const std::uint32_t value = negative ? 0u - *magnitude : *magnitude;
  return static_cast<std::int32_t>(value);
}

}  // namespace velmora
