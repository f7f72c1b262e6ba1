/*
 * Builds the sentences that explain a refused line, count or spacing, each from the values that
 * were refused. For a line, the fault in the reading picks the text, and a cell outside also needs
 * the bounds to name the valid range. For parameters, the counts are judged first, and the offsets
 * and gaps only when both counts pass. Nothing here changes the reading or the sheet sizes it is
 * given.
 */
#include "core/mend_text.h"

#include <cctype>
#include <optional>
#include <vector>

#include "core/cell_grid.h"
#include "core/scenario_lines.h"

namespace velmora {
namespace {

constexpr char kTimes[] = " × ";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool AllDigits(std::string_view text, bool hexadecimal) {
  // A prefix or sign with nothing after it, such as "$" or "-", is no number.
  if (text.empty()) return false;
  for (const char c : text) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const auto u = static_cast<unsigned char>(c);
    if (!(hexadecimal ? std::isxdigit(u) : std::isdigit(u))) return false;
  }
  return true;
}

// Integer text in form whose value does not fit 32 bits, such as 2147483648.
bool WellFormedButTooLarge(std::string_view text) {
  // Only the form is checked, not the size: "12" passes too. The answer means "too large" only for
  // text that ParseIntegerText has already refused.
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return false;
  // One sign at most: in "--5" the second one is left over and fails as a digit.
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  std::string_view rest = text.substr(pos);
  bool hexadecimal = false;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    rest.remove_prefix(1);
    hexadecimal = true;
  } else if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    rest.remove_prefix(2);
    hexadecimal = true;
  }
  return AllDigits(rest, hexadecimal);
}

std::string FrameIndexNamed(const std::string& token, std::int32_t value) {
  const std::string decimal = std::to_string(value);
  // A token written in another way gets its decimal value beside it, so "$32" reads as "frame
  // index $32 (50)" and can be compared with the decimal range.
  return token == decimal ? "frame index " + decimal
                          : "frame index " + token + " (" + decimal + ")";
}

std::string OutsideReason(const std::string& token, std::int32_t frame, const CellBounds& bounds) {
  const CellGrid& grid = bounds.grid;
  const std::string named = FrameIndexNamed(token, frame);
  const std::string grid_name = std::to_string(grid.across) + kTimes + std::to_string(bounds.down);
  // Every grid column lies inside, so the cells inside are the whole rows
  // that fit: frame indices 0 up to across × rows − 1.
  const SheetCells cover = CoverSheet(grid, bounds.width, bounds.height);
  const bool columns_fit = cover.right_band >= 0;
  const std::int64_t rows = cover.rows;
  // Without one whole row inside there is no valid range to name, and with 0 rows the last index
  // would come out as -1.
  if (!columns_fit || rows < 1) return named + " names a cell outside the sheet";
  // With 8 columns and 6 whole rows the last index is 47. If the V count is 4, the text below
  // names the 8 × 4 grid and the 2 whole rows under it.
  const std::int64_t last = grid.across * rows - 1;
  const std::string range =
      last == 0 ? "frame index 0 only" : "frame indices 0 to " + std::to_string(last);
  if (rows == bounds.down) {
    return named + " names a cell outside the " + grid_name + " grid (" + range + ")";
  }
  if (rows > bounds.down) {
    const std::int64_t below = rows - bounds.down;
    return named + " names a cell outside the sheet (the " + grid_name + " grid and the " +
           std::to_string(below) + (below == 1 ? " whole row" : " whole rows") +
           " of cells below it hold " + range + ")";
  }
  // Fewer rows fit than V asks for, so naming the grid would suggest that all its cells are valid;
  // only the range is given.
  return named + " names a cell outside the sheet (" + range + ")";
}

std::string NotIntegerReason(const std::string& token) {
  if (WellFormedButTooLarge(token)) {
    return "frame index " + Quoted(token) +
           " does not fit 32 bits (-2147483648 to 2147483647, or $0 to $FFFFFFFF)";
  }
  return "frame index " + Quoted(token) +
         " is not an integer (write it in decimal, such as 12, or hexadecimal, such as $1F)";
}

// Why one count text cuts no cell, or nothing when it is not at fault.
std::optional<std::string> CountProblem(const char* name, std::string_view text,
                                        std::int64_t sheet_side, const char* direction) {
  const std::optional<std::int32_t> count = ParseIntegerText(text);
  if (!count) return std::string(name) + " " + Quoted(text) + " is not an integer";
  // Zero is wrong whatever the sheet, so it is judged before the test for a sheet; a negative
  // count is named only once there is one.
  if (*count == 0) return std::string(name) + " is 0";
  if (sheet_side < 1) return std::nullopt;  // no sheet: only the text is judged
  if (*count < 0) return std::string(name) + " is " + std::to_string(*count) + ", below 1";
  // Each cell needs at least 1 pixel, so 300 cells cannot fit in 256 pixels.
  if (*count > sheet_side) {
    return std::string(name) + " is " + std::to_string(*count) + ", more cells than the sheet's " +
           std::to_string(sheet_side) + " pixels " + direction;
  }
  return std::nullopt;
}

// Why an offset or gap in one direction leaves no cell, with the largest
// value that fits; nothing when a cell of at least 1 pixel remains.
std::optional<std::string> SpacingProblem(const char* axis, const char* count_name,
                                          std::int64_t count, std::int64_t extent,
                                          std::int64_t offset, std::int64_t gap) {
  const std::string offset_name = std::string("offset ") + axis;
  const std::string gap_name = std::string("gap ") + axis;
  if (offset < 0) return offset_name + " is " + std::to_string(offset) + ", below 0";
  if (gap < 0) return gap_name + " is " + std::to_string(gap) + ", below 0";
  // A count or extent below 1 is left alone here, which also keeps such values out of the
  // arithmetic below.
  if (count < 1 || extent < 1 || CellSideOf(extent, count, offset, gap) >= 1) return std::nullopt;
  const std::string counted = std::string(count_name) + " = " + std::to_string(count);
  // n cells of 1 pixel take n + (n − 1) · gap pixels after the offset.
  const std::int64_t largest_offset = extent - count - (count - 1) * gap;
  if (largest_offset >= 0) {
    return offset_name + " is " + std::to_string(offset) +
           ", which leaves no pixel for a cell: " + "the largest that fits " + counted + " and " +
           gap_name + " " + std::to_string(gap) + " is " + std::to_string(largest_offset);
  }
  // The divisor cannot be 0: with a count of 1 the largest offset is extent - 1, at least 0, and
  // the function has already returned. For 100 pixels, 10 cells, offset 0 and gap 12 this is 90 /
  // 9 = 10. The result is used only when the dividend is not negative.
  const std::int64_t largest_gap = (extent - offset - count) / (count - 1);
  if (extent - offset - count >= 0) {
    return gap_name + " is " + std::to_string(gap) +
           ", which leaves no pixel for a cell: " + "the largest that fits " + counted + " and " +
           offset_name + " " + std::to_string(offset) + " is " + std::to_string(largest_gap);
  }
  // Neither value can be mended alone: for 20 pixels, 10 cells, offset 15 and gap 2, the offset is
  // too large even without gaps, and the gaps are too large even without an offset. The limit of
  // 10 pixels covers the offset and all 9 gaps added up.
  return offset_name + " " + std::to_string(offset) + " and " + gap_name + " " +
         std::to_string(gap) + " leave no pixel for a cell: with " + counted +
         " they may take at most " + std::to_string(extent - count) + " pixels together";
}

}  // namespace

std::string SyntaxErrorReason(const LineReading& reading, const CellBounds* bounds) {
  // Token() depends on slot, which is set only for a syntax error, so other readings must leave
  // before it is called.
  if (reading.kind != LineReading::Kind::kSyntaxError) return {};
  const std::string& token = reading.Token();
  if (reading.fault == LineReading::Fault::kCellOutside && bounds != nullptr) {
    // The frame value can be used because a cell is judged only after all eight indices were read
    // as integers.
    return OutsideReason(token, reading.frames[static_cast<std::size_t>(reading.slot)], *bounds);
  }
  return NotIntegerReason(token);
}

std::string SkippedReason(const LineReading& reading) {
  const std::string tail = ": the export skips it, and its row in dance.png stays transparent";
  // The count comes from token_count because the token list of a skipped line is empty.
  if (reading.token_count == 0) return "no tokens" + tail;
  const std::string count = std::to_string(reading.token_count);
  return count + (reading.token_count == 1 ? " token" : " tokens") +
         " where a scenario line has 9 (a name and eight frame indices)" + tail;
}

std::string SyntaxErrorDetail(std::size_t line_index, const LineReading& reading,
                              const CellBounds* bounds) {
  return "line " + std::to_string(line_index + 1) + ": " + SyntaxErrorReason(reading, bounds);
}

std::string WrongParameterDetail(std::string_view h_text, std::string_view v_text,
                                 std::int64_t sheet_width, std::int64_t sheet_height,
                                 const CellSpacing& spacing) {
  std::vector<std::string> problems;
  // Both counts are judged even when the first is wrong, so one message can name both faults.
  for (auto problem : {CountProblem("H", h_text, sheet_width, "across"),
                       CountProblem("V", v_text, sheet_height, "down")}) {
    if (problem) problems.push_back(*problem);
  }
  // Counts that fit the sheet on their own: the offset or gap is at fault.
  if (problems.empty()) {
    // Both texts have passed CountProblem, so they do parse and the 0 is only a formal fallback.
    const std::int64_t h = ParseIntegerText(h_text).value_or(0);
    const std::int64_t v = ParseIntegerText(v_text).value_or(0);
    for (auto problem :
         {SpacingProblem("x", "H", h, sheet_width, spacing.offset_x, spacing.gap_x),
          SpacingProblem("y", "V", v, sheet_height, spacing.offset_y, spacing.gap_y)}) {
      if (problem) problems.push_back(*problem);
    }
    // Returning here keeps the valid range of H and V out of a message about spacing, since those
    // counts already fit. With no problem found at all, the text below gives that range alone.
    if (!problems.empty()) {
      std::string detail;
      for (const std::string& problem : problems) {
        if (!detail.empty()) detail += "; ";
        detail += problem;
      }
      return detail + " (the offset and gap are pixels from 0 up, and the cells must be at " +
             "least 1 pixel after them)";
    }
  }
  std::string detail;
  for (const std::string& problem : problems) {
    if (!detail.empty()) detail += " and ";
    detail += problem;
  }
  if (!detail.empty()) detail += ": ";
  // Without a sheet there are no sizes to quote, so the range is given in words.
  if (sheet_width < 1 || sheet_height < 1) {
    return detail + "H and V count cells, whole numbers from 1 up to the sheet's width and height";
  }
  return detail + "H and V count cells, H from 1 to " + std::to_string(sheet_width) +
         " and V from 1 to " + std::to_string(sheet_height) + " for this sheet of " +
         std::to_string(sheet_width) + kTimes + std::to_string(sheet_height) + " pixels";
}

std::string MessageWithDetail(std::string_view message, std::string_view detail) {
  std::string text(message);
  // An empty detail adds no line break, so the message stays a single line.
  if (!detail.empty()) {
    text += '\n';
    text += detail;
  }
  return text;
}

}  // namespace velmora
