#pragma once
// The player's picture: one frame over a checkerboard, so that transparent
// pixels show as such, at a whole zoom factor of device pixels, centred; or,
// when there is no frame to play, a message saying why.
#include <QBrush>
#include <QImage>
#include <QString>
#include <QWidget>

namespace velmora {

class FrameView : public QWidget {
  Q_OBJECT

 public:
  explicit FrameView(QWidget* parent = nullptr);

  void ShowFrame(const QImage& frame);
  void ShowMessage(const QString& message);
  const QImage& Frame() const { return frame_; }
  const QString& Message() const { return message_; }

  // 0 fits the frame to the view with the largest whole factor (at least 1).
  void SetZoom(int zoom);
  // The factor in use: device pixels per frame pixel.
  int ShownZoom() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QBrush checkerboard_;
  QImage frame_;
  QString message_;
  int zoom_ = 0;
};

}  // namespace velmora
