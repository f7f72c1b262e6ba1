#include "app/preview_picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <new>

#include "imaging/bitmap.h"

namespace velmora {
namespace {

constexpr int kEmptySide = 105;  // the size of the image before it holds a picture

}  // namespace

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kEmptySide, kEmptySide);
}

QImage ImageOfBitmap(const Bitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const QImage rows(bitmap.Row(0), bitmap.Width(), bitmap.Height(),
                    static_cast<qsizetype>(bitmap.Stride()), QImage::Format_BGR888);
  QImage picture = rows.convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) throw std::bad_alloc();  // Qt reports no memory as a null image
  return picture;
}

void PreviewPicture::SetPicture(const Bitmap& bitmap) {
  QImage picture = ImageOfBitmap(bitmap);
  picture_.swap(picture);
  if (picture_.isNull()) {
    setFixedSize(kEmptySide, kEmptySide);
  } else {
    setFixedSize(picture_.size());
  }
  update();
}

void PreviewPicture::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  const QRect exposed = event->rect() & picture_.rect();
  painter.drawImage(exposed.topLeft(), picture_, exposed);
}

}  // namespace velmora
