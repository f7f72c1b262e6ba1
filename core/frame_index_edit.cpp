#include "core/frame_index_edit.h"

#include <vector>

#include "core/scenario_lines.h"

namespace velmora {

LineEdit SetFrameIndex(std::string_view line, int slot, std::string_view index,
                       std::string_view new_name) {
  const std::vector<TokenSpan> spans = TokenSpans(line);
  LineEdit edit;
  if (spans.empty()) {
    // Behind any blanks the line holds, which stay.
    edit.start = line.size();
    edit.text = std::string(new_name) + " " + std::string(index);
    edit.slot = 0;
    return edit;
  }
  const int indices = static_cast<int>(spans.size()) - 1;
  if (slot < indices) {
    const TokenSpan& token = spans[static_cast<std::size_t>(slot) + 1];
    edit.start = token.start;
    edit.length = token.end - token.start;
    edit.text = std::string(index);
    edit.slot = slot;
    return edit;
  }
  // Right behind the last token: blanks after it stay after the new one. A
  // quote the line's end closed is closed first, or the index would join it.
  const TokenSpan& last = spans.back();
  edit.start = last.end;
  edit.text = std::string(last.unclosed_quote ? "\" " : " ") + std::string(index);
  edit.slot = indices;
  return edit;
}

std::string ApplyLineEdit(std::string_view line, const LineEdit& edit) {
  std::string result(line.substr(0, edit.start));
  result += edit.text;
  result += line.substr(edit.start + edit.length);
  return result;
}

std::string NewLineName(std::size_t line_index) { return "line" + std::to_string(line_index + 1); }

}  // namespace velmora
