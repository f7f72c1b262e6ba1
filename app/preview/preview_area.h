#pragma once
// ScrollBox1: the scroll area around the preview. It zooms the preview
// keeping the picture point under an anchor in place: the pointer for
// Ctrl+wheel, the middle of the view for the menu's commands.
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

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPoint ViewCentre() const;

  PreviewPicture* picture_ = nullptr;
  int wheel_rest_ = 0;  // a part of a wheel step not yet turned into zoom
};

}  // namespace velmora
