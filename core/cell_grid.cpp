/*
 * Converts between cell counts, cell sizes, frame indices and sheet pixels for a grid with a
 * margin and gaps. Count texts are parsed and cut into a CellGrid, which the other functions take
 * as given: its sides and column count must be at least 1, since they divide by the steps and by
 * the count. CoverSheet extends the grid over the whole sheet, and CellAtPixel needs that cover to
 * tell cells from the bands left over.
 */
#include "core/cell_grid.h"

#include <cstdint>

#include "core/scenario_lines.h"

namespace velmora {

std::optional<CellCounts> ReadCellCounts(std::string_view h_text, std::string_view v_text) {
  const std::optional<std::int32_t> across = ParseIntegerText(h_text);
  const std::optional<std::int32_t> down = ParseIntegerText(v_text);
  if (!across || !down || *across == 0 || *down == 0) return std::nullopt;
  return CellCounts{*across, *down};
}

std::int64_t CellSideOf(std::int64_t extent, std::int64_t count, std::int64_t offset,
                        std::int64_t gap) {
  // Keeps the division below defined for a count of 0, which CutIntoCells then rejects as a side
  // below 1.
  if (count == 0) return 0;
  // Only the gaps between cells count, one fewer than the cells: 100 pixels with offset 2, gap 4
  // and 3 cells leave (100 - 2 - 8) / 3 = 30.
  return (extent - offset - (count - 1) * gap) / count;
}

std::optional<CellGrid> CutIntoCells(CellCounts counts, std::int64_t sheet_width,
                                     std::int64_t sheet_height, const CellSpacing& spacing) {
  if (spacing.offset_x < 0 || spacing.offset_y < 0 || spacing.gap_x < 0 || spacing.gap_y < 0) {
    return std::nullopt;
  }
  CellGrid grid;
  grid.cell_width = CellSideOf(sheet_width, counts.across, spacing.offset_x, spacing.gap_x);
  grid.cell_height = CellSideOf(sheet_height, counts.down, spacing.offset_y, spacing.gap_y);
  grid.across = counts.across;
  grid.spacing = spacing;
  if (grid.cell_width < 1 || grid.cell_height < 1) return std::nullopt;
  return grid;
}

std::optional<CellGrid> CellGridOfTexts(std::string_view h_text, std::string_view v_text,
                                        std::int64_t sheet_width, std::int64_t sheet_height,
                                        const CellSpacing& spacing) {
  const std::optional<CellCounts> counts = ReadCellCounts(h_text, v_text);
  if (!counts) return std::nullopt;
  return CutIntoCells(*counts, sheet_width, sheet_height, spacing);
}

std::optional<CellCounts> CountsForCellSize(std::int64_t cell_width, std::int64_t cell_height,
                                            std::int64_t sheet_width, std::int64_t sheet_height,
                                            const CellSpacing& spacing) {
  if (cell_width < 1 || cell_height < 1) return std::nullopt;
  if (spacing.offset_x < 0 || spacing.offset_y < 0 || spacing.gap_x < 0 || spacing.gap_y < 0) {
    return std::nullopt;
  }
  // n cells take n · size + (n − 1) · gap pixels after the offset.
  auto fitting = [](std::int64_t extent, std::int64_t size, std::int64_t offset,
                    std::int64_t gap) -> std::int64_t {
    // Lending the room one extra gap lets every cell, the last included, count as size + gap: 100
    // pixels with offset 2, size 30 and gap 4 give 102 / 34 = 3 cells.
    const std::int64_t room = extent - offset + gap;
    return room < size + gap ? 0 : room / (size + gap);
  };
  const std::int64_t across = fitting(sheet_width, cell_width, spacing.offset_x, spacing.gap_x);
  const std::int64_t down = fitting(sheet_height, cell_height, spacing.offset_y, spacing.gap_y);
  // The upper bound keeps the casts to 32 bits from changing a count.
  if (across < 1 || down < 1 || across > INT32_MAX || down > INT32_MAX) return std::nullopt;
  return CellCounts{static_cast<std::int32_t>(across), static_cast<std::int32_t>(down)};
}

std::optional<PixelPair> ReadPixelPair(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view x_text = text.substr(0, comma);
  const std::string_view y_text = text.substr(comma + 1);
  // Blanks around the comma would make "1, 2" two arguments on a command line.
  if (x_text.empty() || y_text.empty() || x_text.back() == ' ' || y_text.front() == ' ') {
    return std::nullopt;
  }
  const std::optional<std::int32_t> x = ParseIntegerText(x_text);
  const std::optional<std::int32_t> y = ParseIntegerText(y_text);
  if (!x || !y) return std::nullopt;
  return PixelPair{*x, *y};
}

CellOrigin CellOfFrame(const CellGrid& grid, std::int32_t frame) {
  // With 4 cells across, frame 6 lands in column 2, row 1.
  const std::int64_t d = frame;
  return OriginOfCell(grid, {d % grid.across, d / grid.across});
}

bool CellInside(const CellGrid& grid, CellOrigin origin, std::int64_t width, std::int64_t height) {
  // The far edges may touch the picture's edge: a cell from 70 to 100 fits a width of 100.
  return origin.x >= 0 && origin.y >= 0 && origin.x + grid.cell_width <= width &&
         origin.y + grid.cell_height <= height;
}

SheetCells CoverSheet(const CellGrid& grid, std::int64_t sheet_width, std::int64_t sheet_height) {
  const CellSpacing& s = grid.spacing;
  SheetCells cover;
  cover.columns = grid.across;
  // Row r ends at offset + r · step + cell height.
  const std::int64_t room = sheet_height - s.offset_y - grid.cell_height;
  // The last row needs no gap after it: height 100, cells of 30 and gap 5 leave room 70, so 70 /
  // 35 + 1 = 3 rows. Negative room is caught first, because a small one would truncate to 0 and
  // count as a row.
  cover.rows = room < 0 ? 0 : room / grid.StepY() + 1;
  auto grid_end = [](std::int64_t offset, std::int64_t count, std::int64_t step,
                     std::int64_t side) {
    // With no whole row the leftover band starts right at the offset; the general formula would
    // step back from it.
    return count < 1 ? offset : offset + (count - 1) * step + side;
  };
  cover.right_band =
      sheet_width - grid_end(s.offset_x, cover.columns, grid.StepX(), grid.cell_width);
  cover.bottom_band =
      sheet_height - grid_end(s.offset_y, cover.rows, grid.StepY(), grid.cell_height);
  return cover;
}

std::int64_t FrameOfCell(const CellGrid& grid, CellPlace place) {
  return place.row * grid.across + place.column;
}

CellOrigin OriginOfCell(const CellGrid& grid, CellPlace place) {
  return {grid.spacing.offset_x + place.column * grid.StepX(),
          grid.spacing.offset_y + place.row * grid.StepY()};
}

std::optional<CellPlace> CellAtPixel(const CellGrid& grid, const SheetCells& cover, std::int64_t x,
                                     std::int64_t y) {
  const std::int64_t from_x = x - grid.spacing.offset_x;
  const std::int64_t from_y = y - grid.spacing.offset_y;
  // Must come before the divisions, which truncate toward zero and would put a pixel just before
  // the first cell into column or row 0.
  if (from_x < 0 || from_y < 0) return std::nullopt;
  // With cells of 30 and a gap of 4, a distance of 31 gives column 0 but remainder 31, which the
  // last check recognises as gap.
  const CellPlace place{from_x / grid.StepX(), from_y / grid.StepY()};
  if (place.column >= cover.columns || place.row >= cover.rows) return std::nullopt;
  // A pixel in the gap after a cell belongs to none.
  if (from_x % grid.StepX() >= grid.cell_width || from_y % grid.StepY() >= grid.cell_height) {
    return std::nullopt;
  }
  return place;
}

}  // namespace velmora
