#include "app/preview_picture.h"

#include <QPaintEvent>
#include <QPainter>

#include "core/base_pattern_sheet.h"
#include "imaging/bitmap.h"

namespace velmora {
namespace {

constexpr int kEmptySide = 105;  // the size of the image before it holds a picture
constexpr int kBytesPerPixel = 3;

// The rows of `area` inside the bitmap, seen in place as an image: no pixel
// is copied.
QImage ViewOf(const Bitmap& bitmap, const QRect& area) {
  return QImage(bitmap.Row(area.top()) + static_cast<qsizetype>(area.left()) * kBytesPerPixel,
                area.width(), area.height(), static_cast<qsizetype>(bitmap.Stride()),
                QImage::Format_BGR888);
}

}  // namespace

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kEmptySide, kEmptySide);
}

const Bitmap* PreviewPicture::Shown() const {
  const Bitmap* bitmap = sheet_ != nullptr ? sheet_->Preview() : nullptr;
  return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

void PreviewPicture::ShowSheet(const BasePatternSheet* sheet) {
  sheet_ = sheet;
  const Bitmap* bitmap = Shown();
  if (bitmap == nullptr) {
    setFixedSize(kEmptySide, kEmptySide);
  } else {
    setFixedSize(bitmap->Width(), bitmap->Height());
  }
  update();
}

void PreviewPicture::paintEvent(QPaintEvent* event) {
  const Bitmap* bitmap = Shown();
  if (bitmap == nullptr) return;
  const QRect exposed = event->rect() & QRect(0, 0, bitmap->Width(), bitmap->Height());
  if (exposed.isEmpty()) return;
  QPainter painter(this);
  painter.drawImage(exposed.topLeft(), ViewOf(*bitmap, exposed));
}

}  // namespace velmora
