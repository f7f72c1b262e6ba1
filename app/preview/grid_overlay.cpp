#include "app/preview/grid_overlay.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr int kLabelPixels = 10;  // logical pixels
constexpr int kLabelPadding = 2;  // device pixels left and right of the text
constexpr int kLabelInset = 1;    // device pixels between the border and the label
const QColor kNoCellShade(40, 40, 40, 110);
const QColor kNoCellHatch(255, 255, 255, 90);
const QColor kBorderLight(255, 255, 255, 200);
const QColor kBorderDark(0, 0, 0, 220);
const QColor kLabelBacking(0, 0, 0, 170);
const QColor kLabelText(255, 255, 255);
const QColor kEmptyCellShade(0, 0, 0, 70);

// One direction of the grid in device pixels: where cell i starts and
// ends, and where the grid ends.
struct AxisPlaces {
  std::int64_t offset = 0;  // device pixels before the first cell
  std::int64_t step = 1;    // from one cell's start to the next one's
  std::int64_t cell = 1;    // a cell's extent
  std::int64_t count = 0;   // cells
  std::int64_t picture = 0;

  std::int64_t Start(std::int64_t i) const { return offset + i * step; }
  std::int64_t End(std::int64_t i) const { return Start(i) + cell; }
  std::int64_t GridEnd() const { return count < 1 ? offset : End(count - 1); }
  bool Gaps() const { return step > cell; }
  // The cells that can show in [from, to), one more on each side.
  std::int64_t First(std::int64_t from) const {
    return std::max<std::int64_t>(0, (from - offset) / step - 1);
  }
  std::int64_t Last(std::int64_t to) const {
    return std::min<std::int64_t>(count - 1, std::max<std::int64_t>(-1, (to - offset) / step + 1));
  }
  // A border on the picture's far edge moves onto its last pixel.
  std::int64_t Line(std::int64_t place) const { return place >= picture ? picture - 1 : place; }
};

// Border places of cells first to last: each cell's first pixel, and its
// closing line where no cell follows at once (a gap, a band, the sheet's edge).
std::vector<std::int64_t> BorderPlaces(const AxisPlaces& axis, std::int64_t first,
                                       std::int64_t last) {
  std::vector<std::int64_t> places;
  for (std::int64_t i = first; i <= last; ++i) {
    places.push_back(axis.Line(axis.Start(i)));
    if (axis.Gaps() || i == axis.count - 1) places.push_back(axis.Line(axis.End(i)));
  }
  return places;
}

// The stretches of one direction that belong to no cell: the margin, the
// gaps between cells first to last, and the band after the grid.
std::vector<std::pair<std::int64_t, std::int64_t>> NoCellStretches(const AxisPlaces& axis,
                                                                   std::int64_t first,
                                                                   std::int64_t last) {
  std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
  if (axis.offset > 0) stretches.push_back({0, axis.offset});
  if (axis.Gaps()) {
    for (std::int64_t i = first; i <= last && i + 1 < axis.count; ++i) {
      stretches.push_back({axis.End(i), axis.Start(i + 1)});
    }
  }
  if (axis.GridEnd() < axis.picture) stretches.push_back({axis.GridEnd(), axis.picture});
  return stretches;
}

}  // namespace

GridOverlayLayout LayOutGridOverlay(const CellGrid& grid, QSize picture, int zoom,
                                    const QRect& view, const QFontMetrics& label_metrics,
                                    const EmptyCellMap* empty_cells) {
  GridOverlayLayout layout;
  const SheetCells cover = CoverSheet(grid, picture.width(), picture.height());
  const AxisPlaces xs{grid.spacing.offset_x * zoom, grid.StepX() * zoom, grid.cell_width * zoom,
                      cover.columns, std::int64_t{picture.width()} * zoom};
  const AxisPlaces ys{grid.spacing.offset_y * zoom, grid.StepY() * zoom, grid.cell_height * zoom,
                      cover.rows, std::int64_t{picture.height()} * zoom};
  const QRect seen = view & QRect(0, 0, int(xs.picture), int(ys.picture));
  if (seen.isEmpty()) return layout;
  const int left = seen.left(), top = seen.top();
  const int right = left + seen.width(), bottom = top + seen.height();
  const std::int64_t first_column = xs.First(left), last_column = xs.Last(right);
  const std::int64_t first_row = ys.First(top), last_row = ys.Last(bottom);

  // Stretches across the whole picture's height; those down, across the grid.
  for (const auto& [from, to] : NoCellStretches(xs, first_column, last_column)) {
    const QRect band = QRect(int(from), 0, int(to - from), int(ys.picture)) & seen;
    if (!band.isEmpty()) layout.no_cell.push_back(band);
  }
  for (const auto& [from, to] : NoCellStretches(ys, first_row, last_row)) {
    const QRect band =
        QRect(int(xs.offset), int(from), int(xs.GridEnd() - xs.offset), int(to - from)) & seen;
    if (!band.isEmpty()) layout.no_cell.push_back(band);
  }

  if (empty_cells != nullptr) {
    for (std::int64_t r = first_row; r <= last_row; ++r) {
      for (std::int64_t c = first_column; c <= last_column; ++c) {
        const QRect cell =
            QRect(int(xs.Start(c)), int(ys.Start(r)), int(xs.cell), int(ys.cell)) & seen;
        if (!cell.isEmpty() && empty_cells->CellIsEmpty({c, r})) layout.empty_cells.push_back(cell);
      }
    }
  }

  // The lines reach the closing line, which lies on a band's first pixel.
  const QRect lines_area =
      QRect(int(xs.offset), int(ys.offset), int(std::min(xs.picture, xs.GridEnd() + 1) - xs.offset),
            int(std::min(ys.picture, ys.GridEnd() + 1) - ys.offset)) &
      seen;
  if (!lines_area.isEmpty()) {
    for (const std::int64_t x : BorderPlaces(xs, first_column, last_column)) {
      if (x >= left && x < right) {
        layout.borders.push_back(QRect(int(x), lines_area.top(), 1, lines_area.height()));
      }
    }
    for (const std::int64_t y : BorderPlaces(ys, first_row, last_row)) {
      if (y >= top && y < bottom) {
        layout.borders.push_back(QRect(lines_area.left(), int(y), lines_area.width(), 1));
      }
    }
  }

  // A label fits when its backing leaves the cell's borders free. The
  // narrowest label (one digit) decides first, so tiny cells cost nothing.
  const int label_h = label_metrics.height();
  auto label_w = [&](const QString& text) {
    return label_metrics.horizontalAdvance(text) + 2 * kLabelPadding;
  };
  const std::int64_t room_w = xs.cell - 2 * kLabelInset;
  const std::int64_t room_h = ys.cell - 2 * kLabelInset;
  if (label_h > room_h || label_w(QStringLiteral("0")) > room_w) return layout;
  for (std::int64_t r = first_row; r <= last_row; ++r) {
    for (std::int64_t c = first_column; c <= last_column; ++c) {
      const QString text = QString::number(FrameOfCell(grid, {c, r}));
      const int width = label_w(text);
      if (width > room_w) continue;
      const QRect box(int(xs.Start(c) + kLabelInset), int(ys.Start(r) + kLabelInset), width,
                      label_h);
      if (box.intersects(seen)) layout.labels.push_back({box, text});
    }
  }
  return layout;
}

GridOverlayLayout LayOutScaledGridOverlay(const CellGrid& grid, QSize picture, double scale,
                                          const QRect& view, const QFontMetrics& label_metrics) {
  GridOverlayLayout layout;
  const SheetCells cover = CoverSheet(grid, picture.width(), picture.height());
  auto at = [scale](std::int64_t pixels) { return static_cast<int>(std::floor(pixels * scale)); };
  const int picture_w = std::max(1, at(picture.width()));
  const int picture_h = std::max(1, at(picture.height()));
  const int grid_w = std::min(picture_w - 1, at(cover.columns * grid.cell_width));
  const int grid_h = std::min(picture_h - 1, at(cover.rows * grid.cell_height));
  const QRect seen = view & QRect(0, 0, picture_w, picture_h);
  if (seen.isEmpty()) return layout;
  const QRect right_band = QRect(grid_w + 1, 0, picture_w - grid_w - 1, picture_h) & seen;
  const QRect bottom_band = QRect(0, grid_h + 1, grid_w + 1, picture_h - grid_h - 1) & seen;
  for (const QRect& band : {right_band, bottom_band}) {
    if (cover.right_band + cover.bottom_band > 0 && !band.isEmpty()) layout.no_cell.push_back(band);
  }
  const double cell_w = grid.cell_width * scale;
  const double cell_h = grid.cell_height * scale;
  // Lines closer than two device pixels would hide the picture: none then.
  if (cell_w < 2 || cell_h < 2) return layout;
  const std::int64_t first_column = std::max<std::int64_t>(0, std::int64_t(seen.left() / cell_w));
  const std::int64_t last_column =
      std::min<std::int64_t>(cover.columns, std::int64_t(seen.right() / cell_w) + 1);
  const std::int64_t first_row = std::max<std::int64_t>(0, std::int64_t(seen.top() / cell_h));
  const std::int64_t last_row =
      std::min<std::int64_t>(cover.rows, std::int64_t(seen.bottom() / cell_h) + 1);
  for (std::int64_t i = first_column; i <= last_column; ++i) {
    const int x = std::min(grid_w, at(i * grid.cell_width));
    const QRect line = QRect(x, 0, 1, grid_h + 1) & seen;
    if (!line.isEmpty()) layout.borders.push_back(line);
  }
  for (std::int64_t i = first_row; i <= last_row; ++i) {
    const int y = std::min(grid_h, at(i * grid.cell_height));
    const QRect line = QRect(0, y, grid_w + 1, 1) & seen;
    if (!line.isEmpty()) layout.borders.push_back(line);
  }
  const int label_h = label_metrics.height();
  for (std::int64_t r = first_row; r < std::min(last_row, cover.rows); ++r) {
    for (std::int64_t c = first_column; c < std::min(last_column, cover.columns); ++c) {
      const QString text = QString::number(FrameOfCell(grid, {c, r}));
      const int width = label_metrics.horizontalAdvance(text) + 2 * kLabelPadding;
      if (width > cell_w - 2 * kLabelInset - 1 || label_h > cell_h - 2 * kLabelInset - 1) continue;
      const QRect box(at(c * grid.cell_width) + kLabelInset, at(r * grid.cell_height) + kLabelInset,
                      width, label_h);
      if (box.intersects(seen)) layout.labels.push_back({box, text});
    }
  }
  return layout;
}

QFont OverlayLabelFont(const QFont& window_font, qreal ratio) {
  QFont font(window_font);
  font.setPixelSize(static_cast<int>(std::lround(kLabelPixels * ratio)));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void PaintGridOverlay(QPainter& painter, const GridOverlayLayout& layout, const QFont& label_font) {
  for (const QRect& cell : layout.empty_cells) painter.fillRect(cell, kEmptyCellShade);
  for (const QRect& band : layout.no_cell) {
    painter.fillRect(band, kNoCellShade);
    painter.fillRect(band, QBrush(kNoCellHatch, Qt::BDiagPattern));
  }
  // Light under a dotted dark line: seen on any pixels.
  const QBrush dots(kBorderDark, Qt::Dense4Pattern);
  for (const QRect& line : layout.borders) {
    painter.fillRect(line, kBorderLight);
    painter.fillRect(line, dots);
  }
  if (layout.labels.empty()) return;
  painter.setFont(label_font);
  painter.setPen(kLabelText);
  for (const OverlayLabel& label : layout.labels) {
    painter.fillRect(label.box, kLabelBacking);
    painter.drawText(label.box, Qt::AlignCenter, label.text);
  }
}

}  // namespace velmora
