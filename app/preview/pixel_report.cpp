/*
 * Builds the text told about one picture pixel: a part on its cell, then a line with its colour
 * values. PixelReport works out how many cells the sheet holds and passes that to CellLine, which
 * names the cell or says why there is none. Without a grid a fixed line takes the cell's place, so
 * the pixel line is always the last.
 */
#include "app/preview/pixel_report.h"

#include <QStringList>

#include "core/base_pattern_sheet.h"
#include "core/sheet_pixel.h"

namespace velmora {
namespace {

QString CellLine(const CellGrid& grid, const SheetCells& cover, int x, int y) {
  const std::optional<CellPlace> place = CellAtPixel(grid, cover, x, y);
  if (!place) {
    const CellSpacing& s = grid.spacing;
    // The last cell's origin gives the grid's far edges: with last.x 64 and a cell width of 32, x
    // = 96 is the first column outside. The order of the tests decides the wording where bands
    // cross, and a gap is what remains once the outer bands are ruled out.
    const CellOrigin last = OriginOfCell(grid, {cover.columns - 1, cover.rows - 1});
    if (x >= last.x + grid.cell_width) return QStringLiteral("no cell: right of the last column");
    if (y >= last.y + grid.cell_height) return QStringLiteral("no cell: below the last whole row");
    if (x < s.offset_x || y < s.offset_y) return QStringLiteral("no cell: in the margin");
    return QStringLiteral("no cell: in a gap between cells");
  }
  const CellOrigin origin = OriginOfCell(grid, *place);
  // The ranges include both ends, hence the - 1: origin 32 and width 32 read as 32–63.
  return QStringLiteral("frame %1: column %2, row %3\ncell x %4–%5, y %6–%7 (%8 × %9 px)")
      .arg(FrameOfCell(grid, *place))
      .arg(place->column)
      .arg(place->row)
      .arg(origin.x)
      .arg(origin.x + grid.cell_width - 1)
      .arg(origin.y)
      .arg(origin.y + grid.cell_height - 1)
      .arg(grid.cell_width)
      .arg(grid.cell_height);
}

}  // namespace

QString PixelReport(const BasePatternSheet& sheet, const std::optional<CellGrid>& grid, int x,
                    int y) {
  QStringList lines;
  if (grid) {
    lines << CellLine(*grid, CoverSheet(*grid, sheet.Width(), sheet.Height()), x, y);
  } else {
    lines << QStringLiteral("no cells: H and V give none");
  }
  const SheetPixel pixel = ReadSheetPixel(sheet, x, y);
  QString pixel_line = QStringLiteral("pixel %1, %2: RGBA %3, %4, %5, %6")
                           .arg(x)
                           .arg(y)
                           .arg(pixel.colour.r)
                           .arg(pixel.colour.g)
                           .arg(pixel.colour.b)
                           .arg(pixel.alpha);
  // An alpha sheet gets no word on the key colour.
  if (!sheet.IsAlphaSheet()) {
    pixel_line += pixel.key_colour ? QStringLiteral(", the key colour")
                                   : QStringLiteral(", not the key colour");
  }
  lines << pixel_line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace velmora
