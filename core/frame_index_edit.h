#pragma once
// Setting one frame index of an editor line by hand (a click on a cell):
// only that token changes, every other byte of the line stays as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// One replacement inside a line: `length` bytes at `start` become `text`.
struct LineEdit {
  std::size_t start = 0;
  std::size_t length = 0;
  std::string text;
  int slot = 0;  // the frame index (0 to 7) that the edit sets
};

// The edit that makes frame index `slot` (0 to 7) of `line` read `index`.
// A line that holds that index gets the token replaced; a line with fewer
// indices gets `index` appended as its next one; a line without tokens is
// begun as `new_name` followed by `index`.
LineEdit SetFrameIndex(std::string_view line, int slot, std::string_view index,
                       std::string_view new_name);

// The line with the edit made.
std::string ApplyLineEdit(std::string_view line, const LineEdit& edit);

// The name a line begun by a click gets: "line" and its number from 1.
std::string NewLineName(std::size_t line_index);

}  // namespace velmora
