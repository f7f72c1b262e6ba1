#pragma once
// The workbench's strip: the eight slots of the scenario line under the
// editor's caret, each a thumbnail of its frame composed as the export
// composes it (over a checkerboard), its frame index below. One slot is the
// current one, which a click on a cell sets; a click on a slot makes it
// current.
#include <QBrush>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

namespace velmora {

class LineStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlots = 8;

  explicit LineStrip(QWidget* parent = nullptr);

  // What each slot holds: its frame (null where the line has no index
  // there, or one whose cell cannot be copied) and the index as written.
  struct Slot {
    QImage frame;
    QString index;
  };
  void ShowSlots(const std::array<Slot, kSlots>& shown);
  const QImage& SlotFrame(int slot) const { return slots_.at(std::size_t(slot)).frame; }
  const QString& SlotIndex(int slot) const { return slots_.at(std::size_t(slot)).index; }

  void SetCurrent(int slot);
  int Current() const { return current_; }
  // Where slot `slot` is drawn.
  QRect SlotRect(int slot) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void CurrentChanged(int slot);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void UpdateSlot(int slot);

  std::array<Slot, kSlots> slots_;
  int current_ = 0;
  QBrush checkerboard_;
};

}  // namespace velmora
