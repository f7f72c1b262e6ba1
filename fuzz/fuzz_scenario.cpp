// Reads arbitrary bytes as a scenario: editor lines, tokens, integer text,
// scenario lines and the scenario file, each checked against a property that
// must hold for any text.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_reading.h"
#include "core/scenario_file.h"
#include "core/scenario_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

using velmora::EditorLinesOfText;
using velmora::kEditorLineLimit;
using velmora::ParseIntegerText;
using velmora::ParseScenarioLine;
using velmora::ScenarioLine;
using velmora::SplitTokens;

bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Without quote characters every token is bare: no token is empty or holds a
// blank, and the tokens are the line's non-blank bytes in their order.
void CheckBareTokens(std::string_view line) {
  std::string unquoted(line);
  for (char& c : unquoted) {
    if (c == '"') c = 'q';
  }
  std::string non_blank;
  for (char c : unquoted) {
    if (!IsBlank(c)) non_blank += c;
  }
  std::string joined;
  for (const std::string& token : SplitTokens(unquoted)) {
    FUZZ_CHECK(!token.empty());
    for (char c : token) FUZZ_CHECK(!IsBlank(c));
    joined += token;
  }
  FUZZ_CHECK(joined == non_blank);
}

// Any token list comes back unchanged when each token is written quoted (inner
// quotes doubled) and the tokens are put one blank apart.
void CheckQuotedRoundTrip(const std::vector<std::string>& tokens) {
  std::string line;
  for (const std::string& token : tokens) {
    line += line.empty() ? "\"" : " \"";
    for (char c : token) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  FUZZ_CHECK(SplitTokens(line) == tokens);
}

// A second reading of integer text, through the standard library's number
// conversion in 64 bits, to compare values and range limits against.
std::optional<std::int32_t> ReadIntegerWide(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return std::nullopt;
  text.remove_prefix(pos);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    text.remove_prefix(1);
    base = 16;
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // Digits only: the conversion itself takes no sign for an unsigned number.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (magnitude > 2147483648u) return std::nullopt;
  const auto value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value > 2147483647) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Accepted integer text means the value printed back in decimal reads the
// same; spaces before it change nothing, a space after it spoils it.
void CheckIntegerText(std::string_view text) {
  const auto value = ParseIntegerText(text);
  FUZZ_CHECK(value == ReadIntegerWide(text));
  if (!value) return;
  FUZZ_CHECK(ParseIntegerText(std::to_string(*value)) == value);
  FUZZ_CHECK(ParseIntegerText("  " + std::string(text)) == value);
  FUZZ_CHECK(!ParseIntegerText(std::string(text) + " "));
}

// The outcome agrees with the token list and with each token's integer text.
void CheckScenarioLine(std::string_view line, const std::vector<std::string>& tokens) {
  const ScenarioLine outcome = ParseScenarioLine(line);
  if (tokens.size() != 9) {
    FUZZ_CHECK(outcome.kind == ScenarioLine::Kind::kNotScenarioLine);
    return;
  }
  FUZZ_CHECK(outcome.kind != ScenarioLine::Kind::kNotScenarioLine);
  int first_bad = 0;
  for (std::size_t i = 1; i <= 8; ++i) {
    const auto frame = ParseIntegerText(tokens[i]);
    if (!frame && first_bad == 0) first_bad = static_cast<int>(i);
    if (frame && outcome.kind == ScenarioLine::Kind::kScenarioLine) {
      FUZZ_CHECK(outcome.frames[i - 1] == *frame);
    }
  }
  if (first_bad != 0) {
    FUZZ_CHECK(outcome.kind == ScenarioLine::Kind::kSyntaxError);
    FUZZ_CHECK(outcome.bad_token == first_bad);
  } else {
    FUZZ_CHECK(outcome.kind == ScenarioLine::Kind::kScenarioLine);
    FUZZ_CHECK(outcome.name == tokens[0]);
  }
}

// Editor lines hold no break and stay within the limit; when none was cut,
// they put back together with CR LF give the text with every break made CR LF.
void CheckEditorLines(std::string_view text, const std::vector<std::string>& lines) {
  bool cut = false;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(lines[i].size() <= kEditorLineLimit);
    for (char c : lines[i]) FUZZ_CHECK(!IsBreak(c));
    cut = cut || lines[i].size() == kEditorLineLimit;
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  if (cut) return;
  std::string normalised;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsBreak(text[i])) {
      normalised += text[i];
      continue;
    }
    normalised += "\r\n";
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!text.empty() && IsBreak(text.back())) joined += "\r\n";
  FUZZ_CHECK(joined == normalised);
}

// A scenario file holds the text byte for byte; loading it gives the text
// up to its first zero byte with every line break made CR LF.
void CheckScenarioFile(std::string_view text) {
  const std::string path = velmora::fuzzing::ScratchFolder() + "/scenario.txt";
  velmora::SaveScenarioFile(path, std::string(text));
  FUZZ_CHECK(velmora::fuzzing::ReadWhole(path) == text);
  const std::string_view before_zero = text.substr(0, text.find('\0'));
  std::string normalised;
  for (std::size_t i = 0; i < before_zero.size(); ++i) {
    if (!IsBreak(before_zero[i])) {
      normalised += before_zero[i];
      continue;
    }
    normalised += "\r\n";
    if (before_zero[i] == '\r' && i + 1 < before_zero.size() && before_zero[i + 1] == '\n') ++i;
  }
  FUZZ_CHECK(velmora::LoadScenarioFile(path) == normalised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScenarioFile(text);
  CheckIntegerText(text);
  const std::vector<std::string> lines = EditorLinesOfText(text);
  CheckEditorLines(text, lines);
  for (const std::string& line : lines) {
    const std::vector<std::string> tokens = SplitTokens(line);
    CheckBareTokens(line);
    CheckQuotedRoundTrip(tokens);
    CheckScenarioLine(line, tokens);
    for (const std::string& token : tokens) CheckIntegerText(token);
  }
  return 0;
}
