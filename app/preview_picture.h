#pragma once
// Image1: the sheet's preview copy shown unscaled from its top-left corner.
// Nothing is converted when a sheet is opened: each paint reads the exposed
// part of the preview copy straight from the sheet, so Open costs no second
// copy of a huge picture and scrolling stays smooth.
#include <QWidget>

namespace velmora {

class BasePatternSheet;
class Bitmap;

class PreviewPicture : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPicture(QWidget* parent = nullptr);

  // Shows the preview copy of `sheet` (which outlives this widget), whatever
  // copy the sheet holds at the time of each paint. Call it again after a
  // load to take the new picture's size.
  void ShowSheet(const BasePatternSheet* sheet);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Bitmap* Shown() const;

  const BasePatternSheet* sheet_ = nullptr;
};

}  // namespace velmora
