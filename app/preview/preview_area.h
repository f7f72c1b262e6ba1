#pragma once
// ScrollBox1: the scroll area around the preview. It zooms the preview
// keeping the picture point under the pointer in place for Ctrl+wheel, and
// the middle of what is seen in the middle of the view for the menu's
// commands.
#include <QScrollArea>

namespace velmora {

class PreviewPicture;

class PreviewArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit PreviewArea(QWidget* parent = nullptr);

  // Shows `picture` (owned from now on) as the scrolled widget.
  void SetPicture(PreviewPicture* picture);

  void ZoomIn();
  void ZoomOut();
  void ActualSize();
  // Zooms to `zoom`, keeping the picture under `anchor` (viewport pixels) there.
  void ZoomAbout(int zoom, QPoint anchor);
  // Zooms to `zoom` about the middle of what is seen.
  void ZoomAboutMiddle(int zoom);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Zooms to `zoom`, moving the picture under `from` to `to` (viewport pixels).
  void ZoomMoving(int zoom, QPoint from, QPoint to);

  PreviewPicture* picture_ = nullptr;
  int wheel_rest_ = 0;  // a part of a wheel step not yet turned into zoom
};

}  // namespace velmora
