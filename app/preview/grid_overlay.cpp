#include "app/preview/grid_overlay.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

// Where the border at grid line `i` (0 to count) lies: the first device
// pixel of cell i, or the last one of the grid when nothing follows it.
std::int64_t LinePlace(std::int64_t i, std::int64_t cell, std::int64_t picture_extent) {
  const std::int64_t place = i * cell;
  return place >= picture_extent ? picture_extent - 1 : place;
}

// The range of grid lines 0 to `count` that can fall inside [from, to).
struct Span {
  std::int64_t first = 0;
  std::int64_t last = -1;
};
Span LinesWithin(std::int64_t from, std::int64_t to, std::int64_t cell, std::int64_t count) {
  return {std::max<std::int64_t>(0, from / cell), std::min<std::int64_t>(count, to / cell + 1)};
}

}  // namespace

GridOverlayLayout LayOutGridOverlay(const CellGrid& grid, QSize picture, int zoom,
                                    const QRect& view, const QFontMetrics& label_metrics) {
  GridOverlayLayout layout;
  const SheetCells cover = CoverSheet(grid, picture.width(), picture.height());
  const std::int64_t cell_w = grid.cell_width * zoom;
  const std::int64_t cell_h = grid.cell_height * zoom;
  const std::int64_t picture_w = std::int64_t{picture.width()} * zoom;
  const std::int64_t picture_h = std::int64_t{picture.height()} * zoom;
  const std::int64_t grid_w = cover.columns * cell_w;
  const std::int64_t grid_h = cover.rows * cell_h;
  const QRect seen = view & QRect(0, 0, int(picture_w), int(picture_h));
  if (seen.isEmpty()) return layout;

  const QRect right_band = QRect(int(grid_w), 0, int(picture_w - grid_w), int(picture_h)) & seen;
  const QRect bottom_band = QRect(0, int(grid_h), int(grid_w), int(picture_h - grid_h)) & seen;
  for (const QRect& band : {right_band, bottom_band}) {
    if (!band.isEmpty()) layout.no_cell.push_back(band);
  }

  const int left = seen.left(), top = seen.top();
  const int right = left + seen.width(), bottom = top + seen.height();
  // The lines reach the closing line, which lies on a band's first pixel.
  const std::int64_t lines_w = std::min(picture_w, grid_w + 1);
  const std::int64_t lines_h = std::min(picture_h, grid_h + 1);
  const QRect lines_area = QRect(0, 0, int(lines_w), int(lines_h)) & seen;
  if (!lines_area.isEmpty()) {
    const Span columns = LinesWithin(left, right, cell_w, cover.columns);
    for (std::int64_t i = columns.first; i <= columns.last; ++i) {
      const QRect line(int(LinePlace(i, cell_w, picture_w)), lines_area.top(), 1,
                       lines_area.height());
      if (line.left() >= left && line.left() < right) layout.borders.push_back(line);
    }
    const Span rows = LinesWithin(top, bottom, cell_h, cover.rows);
    for (std::int64_t i = rows.first; i <= rows.last; ++i) {
      const QRect line(lines_area.left(), int(LinePlace(i, cell_h, picture_h)), lines_area.width(),
                       1);
      if (line.top() >= top && line.top() < bottom) layout.borders.push_back(line);
    }
  }

  // A label fits when its backing leaves the cell's borders free. The
  // narrowest label (one digit) decides first, so tiny cells cost nothing.
  const int label_h = label_metrics.height();
  auto label_w = [&](const QString& text) {
    return label_metrics.horizontalAdvance(text) + 2 * kLabelPadding;
  };
  const std::int64_t room_w = cell_w - 2 * kLabelInset;
  const std::int64_t room_h = cell_h - 2 * kLabelInset;
  if (label_h > room_h || label_w(QStringLiteral("0")) > room_w) return layout;
  const Span cell_columns = LinesWithin(left, right - 1, cell_w, cover.columns - 1);
  const Span cell_rows = LinesWithin(top, bottom - 1, cell_h, cover.rows - 1);
  for (std::int64_t r = cell_rows.first; r <= cell_rows.last; ++r) {
    for (std::int64_t c = cell_columns.first; c <= cell_columns.last; ++c) {
      const QString text = QString::number(FrameOfCell(grid, {c, r}));
      const int width = label_w(text);
      if (width > room_w) continue;
      const QRect box(int(c * cell_w + kLabelInset), int(r * cell_h + kLabelInset), width, label_h);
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
