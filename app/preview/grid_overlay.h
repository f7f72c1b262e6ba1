#pragma once
// The cell grid drawn over the preview: every cell's border, its frame index
// in its top-left corner where the label fits, and the bands that belong to
// no cell shaded. Laid out for the exposed part only, in picture device
// coordinates (see device_mapping.h), so a frame costs what is on screen.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "core/cell_grid.h"
#include "core/empty_cells.h"

class QPainter;

namespace velmora {

struct OverlayLabel {
  QRect box;  // the label's backing, text centred in it
  QString text;
};

struct GridOverlayLayout {
  // Shaded: the margin, the gaps, right of the last column, below the last
  // whole row.
  std::vector<QRect> no_cell;
  std::vector<QRect> empty_cells;  // dimmed: cells without a visible pixel
  std::vector<QRect> borders;      // lines one device pixel wide
  std::vector<OverlayLabel> labels;
};

// `picture` is the sheet's size in pixels, `view` the exposed device pixels.
// Border lines run along each cell's first device column and row; the
// closing line of the grid lies on its last device column (row) where no
// band follows.
// With `empty_cells`, the exposed cells that show nothing are dimmed.
GridOverlayLayout LayOutGridOverlay(const CellGrid& grid, QSize picture, int zoom,
                                    const QRect& view, const QFontMetrics& label_metrics,
                                    const EmptyCellMap* empty_cells = nullptr);

// The same overlay for a picture drawn smaller than one device pixel per
// picture pixel (a fitted view): picture pixel p lies at p × scale, lines
// and labels rounded to whole device pixels.
GridOverlayLayout LayOutScaledGridOverlay(const CellGrid& grid, QSize picture, double scale,
                                          const QRect& view, const QFontMetrics& label_metrics);

// The labels' font: the window's family at a small size in device pixels.
QFont OverlayLabelFont(const QFont& window_font, qreal ratio);

// Draws the layout with a painter set to picture device coordinates.
void PaintGridOverlay(QPainter& painter, const GridOverlayLayout& layout, const QFont& label_font);

}  // namespace velmora
