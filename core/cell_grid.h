#pragma once
// The cell grid of a sheet, the one rule that the export, the window and the
// command line share. H and V count cells across and down. Sheets from other
// tools often have a margin (the offset of the first cell from the top-left
// corner) and a gap between neighbouring cells; with both 0 a cell is
// (sheet width div H) × (sheet height div V) pixels, truncating, and in
// general (width − offset x − (H − 1) · gap x) div H across, likewise down.
// A cell must be at least 1 × 1. Frame index d names grid column d mod H and
// grid row d div H; column c starts at offset x + c · (cell width + gap x).
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// H and V as the count edits give them.
struct CellCounts {
  std::int32_t across = 1;  // H
  std::int32_t down = 1;    // V
};

// Both texts integer text and neither count 0; nothing otherwise.
std::optional<CellCounts> ReadCellCounts(std::string_view h_text, std::string_view v_text);

// The margin before the first cell and the gap between neighbouring cells,
// in pixels; all 0 unless the user sets them.
struct CellSpacing {
  std::int64_t offset_x = 0;
  std::int64_t offset_y = 0;
  std::int64_t gap_x = 0;
  std::int64_t gap_y = 0;

  bool IsZero() const { return offset_x == 0 && offset_y == 0 && gap_x == 0 && gap_y == 0; }
  bool operator==(const CellSpacing&) const = default;
};

// The cell grid: cell width and height, the number of cells across, and the
// spacing the cells were cut with.
struct CellGrid {
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;
  std::int64_t across = 1;  // H, at least 1
  CellSpacing spacing{};

  // From one cell's left (top) edge to the next one's.
  std::int64_t StepX() const { return cell_width + spacing.gap_x; }
  std::int64_t StepY() const { return cell_height + spacing.gap_y; }
};

// The cell side that `count` cells with `gap` between them and `offset`
// before them leave in `extent` pixels (truncating); below 1 when none fits.
std::int64_t CellSideOf(std::int64_t extent, std::int64_t count, std::int64_t offset,
                        std::int64_t gap);

// The grid that the counts cut from a sheet of that size, or nothing when a
// cell would be smaller than 1 × 1 pixel (a count above what the sheet's
// size leaves in its direction, or below 1) or a spacing value is negative.
std::optional<CellGrid> CutIntoCells(CellCounts counts, std::int64_t sheet_width,
                                     std::int64_t sheet_height, const CellSpacing& spacing = {});

// Both steps at once, for a sheet of that size (0 × 0 while none is loaded).
std::optional<CellGrid> CellGridOfTexts(std::string_view h_text, std::string_view v_text,
                                        std::int64_t sheet_width, std::int64_t sheet_height,
                                        const CellSpacing& spacing = {});

// The other way round, as sprite importers offer it: the counts of cells of
// that size that fit the sheet with that spacing, or nothing when a size is
// below 1 or not one cell fits. Cutting the sheet by the counts gives back
// cells of at least that size.
std::optional<CellCounts> CountsForCellSize(std::int64_t cell_width, std::int64_t cell_height,
                                            std::int64_t sheet_width, std::int64_t sheet_height,
                                            const CellSpacing& spacing = {});

// Reads "X,Y" (two integer texts, the comma without blanks) as a pair of
// pixel values; nothing for any other text.
struct PixelPair {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
std::optional<PixelPair> ReadPixelPair(std::string_view text);

// A cell's top-left corner in sheet pixels; may lie outside the sheet.
struct CellOrigin {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Frame index d names grid column d mod H and grid row d div H, both
// truncating toward zero, so a negative index gives a negative column or row.
CellOrigin CellOfFrame(const CellGrid& grid, std::int32_t frame);

// Whether the cell at `origin` lies wholly inside a picture of that size.
bool CellInside(const CellGrid& grid, CellOrigin origin, std::int64_t width, std::int64_t height);

// How the grid covers a whole sheet. Every column of the H grid columns lies
// inside the sheet; below the V grid rows further whole rows of cells can
// fit (frame indices from H × V on name them), so `rows` is V or more. What
// is left right of the last column and below the last whole row belongs to
// no cell, and so do the margin and the gaps.
struct SheetCells {
  std::int64_t columns = 0;      // H
  std::int64_t rows = 0;         // whole grid rows inside the sheet
  std::int64_t right_band = 0;   // pixels right of the last column
  std::int64_t bottom_band = 0;  // pixels below the last whole row
};

SheetCells CoverSheet(const CellGrid& grid, std::int64_t sheet_width, std::int64_t sheet_height);

// A cell by its grid column and row.
struct CellPlace {
  std::int64_t column = 0;
  std::int64_t row = 0;
};

// The frame index that names the cell: row × H + column.
std::int64_t FrameOfCell(const CellGrid& grid, CellPlace place);

// The cell's top-left corner in sheet pixels.
CellOrigin OriginOfCell(const CellGrid& grid, CellPlace place);

// The cell that holds sheet pixel (x, y), or nothing for a pixel that
// belongs to no cell (the margin, a gap, a band, or outside the sheet).
std::optional<CellPlace> CellAtPixel(const CellGrid& grid, const SheetCells& cover, std::int64_t x,
                                     std::int64_t y);

}  // namespace velmora
