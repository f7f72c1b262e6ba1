#include "core/cell_grid.h"

#include "core/scenario_lines.h"

namespace velmora {

std::optional<CellCounts> ReadCellCounts(std::string_view h_text, std::string_view v_text) {
  const std::optional<std::int32_t> across = ParseIntegerText(h_text);
  const std::optional<std::int32_t> down = ParseIntegerText(v_text);
  if (!across || !down || *across == 0 || *down == 0) return std::nullopt;
  return CellCounts{*across, *down};
}

std::optional<CellGrid> CutIntoCells(CellCounts counts, std::int64_t sheet_width,
                                     std::int64_t sheet_height) {
  CellGrid grid;
  grid.cell_width = sheet_width / counts.across;
  grid.cell_height = sheet_height / counts.down;
  grid.across = counts.across;
  if (grid.cell_width < 1 || grid.cell_height < 1) return std::nullopt;
  return grid;
}

std::optional<CellGrid> CellGridOfTexts(std::string_view h_text, std::string_view v_text,
                                        std::int64_t sheet_width, std::int64_t sheet_height) {
  const std::optional<CellCounts> counts = ReadCellCounts(h_text, v_text);
  if (!counts) return std::nullopt;
  return CutIntoCells(*counts, sheet_width, sheet_height);
}

CellOrigin CellOfFrame(const CellGrid& grid, std::int32_t frame) {
  const std::int64_t d = frame;
  return OriginOfCell(grid, {d % grid.across, d / grid.across});
}

bool CellInside(const CellGrid& grid, CellOrigin origin, std::int64_t width, std::int64_t height) {
  return origin.x >= 0 && origin.y >= 0 && origin.x + grid.cell_width <= width &&
         origin.y + grid.cell_height <= height;
}

SheetCells CoverSheet(const CellGrid& grid, std::int64_t sheet_width, std::int64_t sheet_height) {
  SheetCells cover;
  cover.columns = grid.across;
  cover.rows = sheet_height / grid.cell_height;
  cover.right_band = sheet_width - grid.across * grid.cell_width;
  cover.bottom_band = sheet_height - cover.rows * grid.cell_height;
  return cover;
}

std::int64_t FrameOfCell(const CellGrid& grid, CellPlace place) {
  return place.row * grid.across + place.column;
}

CellOrigin OriginOfCell(const CellGrid& grid, CellPlace place) {
  return {place.column * grid.cell_width, place.row * grid.cell_height};
}

std::optional<CellPlace> CellAtPixel(const CellGrid& grid, const SheetCells& cover, std::int64_t x,
                                     std::int64_t y) {
  if (x < 0 || y < 0) return std::nullopt;
  const CellPlace place{x / grid.cell_width, y / grid.cell_height};
  if (place.column >= cover.columns || place.row >= cover.rows) return std::nullopt;
  return place;
}

}  // namespace velmora
