#pragma once
// Image1: the preview copy shown unscaled from its top-left corner. The
// picture is converted once when it is set; painting copies only the part
// that is exposed, so scrolling a large sheet stays smooth.
#include <QImage>
#include <QWidget>

namespace velmora {

class Bitmap;

class PreviewPicture : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPicture(QWidget* parent = nullptr);

  // Takes a copy of the bitmap and the bitmap's size.
  void SetPicture(const Bitmap& bitmap);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

// The bitmap (B, G, R rows from the top) as a 32-bit image ready to paint.
QImage ImageOfBitmap(const Bitmap& bitmap);

}  // namespace velmora
