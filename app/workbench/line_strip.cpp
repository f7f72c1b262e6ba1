/*
 * Draws eight frames side by side with their index texts and marks one slot as current. ShowSlots
 * and SetCurrent change that state and ask for a repaint of just the slots concerned. SlotRect
 * derives the boxes from the widget's present size, and painting, repainting and hit testing all
 * build on it, so they agree after a resize.
 */
#include "app/workbench/line_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/preview/checkerboard.h"

namespace velmora {
namespace {

constexpr int kGap = 6;
constexpr int kLeastThumb = 48;
const QColor kCurrentEdge(0, 120, 255);
const QColor kSlotEdge(150, 150, 150);

}  // namespace

LineStrip::LineStrip(QWidget* parent) : QWidget(parent), checkerboard_(Checkerboard()) {
  setObjectName(QStringLiteral("LineStrip"));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void LineStrip::ShowSlots(const std::array<Slot, kSlots>& shown) {
  for (int slot = 0; slot < kSlots; ++slot) {
    Slot& held = slots_[std::size_t(slot)];
    const Slot& next = shown[std::size_t(slot)];
    // A frame kept from the last showing is the same picture: not drawn again.
    if (held.frame.cacheKey() == next.frame.cacheKey() && held.index == next.index) continue;
    held = next;
    UpdateSlot(slot);
  }
}

void LineStrip::SetCurrent(int slot) {
  slot = std::clamp(slot, 0, kSlots - 1);
  // Choosing the current slot again emits nothing, so a listener may call back here without a
  // loop.
  if (slot == current_) return;
  UpdateSlot(current_);
  current_ = slot;
  UpdateSlot(current_);
  emit CurrentChanged(current_);
}

void LineStrip::UpdateSlot(int slot) {
  // The thumbnail with its edge (up to 3 pixels wide) and its label below.
  update(SlotRect(slot).adjusted(-kGap / 2, -kGap / 2, kGap / 2, fontMetrics().height() + 4));
}

QRect LineStrip::SlotRect(int slot) const {
  const int label = fontMetrics().height();
  // The narrower of the two directions decides: 438 pixels of width less nine gaps of 6 leave 384,
  // or 48 for each slot, if the height allows it. The floor of 8 keeps a box in a tiny widget.
  const int side =
      std::max(8, std::min((width() - (kSlots + 1) * kGap) / kSlots, height() - 2 * kGap - label));
  return QRect(kGap + slot * (side + kGap), kGap, side, side);
}

QSize LineStrip::sizeHint() const {
  return QSize(kSlots * (96 + kGap) + kGap, 96 + 2 * kGap + fontMetrics().height());
}

QSize LineStrip::minimumSizeHint() const {
  return QSize(kSlots * (kLeastThumb + kGap) + kGap,
               kLeastThumb + 2 * kGap + fontMetrics().height());
}

void LineStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int slot = 0; slot < kSlots; ++slot) {
    const QRect box = SlotRect(slot);
    const Slot& shown = slots_[std::size_t(slot)];
    painter.fillRect(box, shown.frame.isNull() ? palette().base() : checkerboard_);
    if (!shown.frame.isNull()) {
      // The largest whole factor that fits, or smaller without smoothing.
      const QSize frame = shown.frame.size();
      const double fit =
          std::min(double(box.width()) / frame.width(), double(box.height()) / frame.height());
      // A frame 32 wide in a box of 100 fits 3.125 times, so it is drawn 3 times as large, 96
      // pixels, with 2 left over on either side.
      const double scale = fit >= 1 ? std::floor(fit) : fit;
      const QSizeF size(frame.width() * scale, frame.height() * scale);
      const QRectF at(box.left() + (box.width() - size.width()) / 2,
                      box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
      painter.drawImage(at, shown.frame);
    }
    const bool current = slot == current_;
    painter.setPen(QPen(current ? kCurrentEdge : kSlotEdge, current ? 3 : 1));
    painter.setBrush(Qt::NoBrush);
    // A thin pen's drawRect covers one pixel more than the rectangle's width and height, so this
    // puts the edge just outside the box.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
    painter.setPen(palette().windowText().color());
    const QRect label(box.left(), box.bottom() + 2, box.width(), fontMetrics().height());
    const QString text = shown.index.isEmpty() ? QStringLiteral("–") : shown.index;
    painter.drawText(label, Qt::AlignCenter, QStringLiteral("%1: %2").arg(slot + 1).arg(text));
  }
}

void LineStrip::mousePressEvent(QMouseEvent* event) {
  for (int slot = 0; slot < kSlots; ++slot) {
    // Each slot takes half the gap on either side, so neighbours meet without overlapping, and its
    // label counts as part of it.
    if (SlotRect(slot)
            .adjusted(-kGap / 2, 0, kGap / 2, fontMetrics().height() + 2)
            .contains(event->position().toPoint())) {
      SetCurrent(slot);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

}  // namespace velmora
