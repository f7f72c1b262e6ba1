/*
 * Loops over the slots of one line by letting a timer call the same StepForward as the button.
 * Each change of slot or line ends in ShowSlot, which refreshes picture, status and buttons
 * together. UpdateTimer alone starts the timer, from the playing flag, the visibility, the line
 * and the rate. The spin box and the combo box are the only store of rate and zoom here, so the
 * setters write to them and their signals carry the change on.
 */
#include "app/player/line_player.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/player/frame_view.h"
#include "app/player/line_frames.h"
#include "app/preview/zoom_steps.h"

namespace velmora {
namespace {

QToolButton* MakeButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

LinePlayer::LinePlayer(QWidget* parent)
    : QWidget(parent),
      view_(new FrameView(this)),
      back_(MakeButton(this, "StepBack", QStyle::SP_MediaSkipBackward,
                       QStringLiteral("Step back (Left)"))),
      play_(MakeButton(this, "PlayPause", QStyle::SP_MediaPause,
                       QStringLiteral("Play or pause (Space)"))),
      forward_(MakeButton(this, "StepForward", QStyle::SP_MediaSkipForward,
                          QStringLiteral("Step forward (Right)"))),
      status_(new QLabel(this)),
      fps_(new QSpinBox(this)),
      zoom_(new QComboBox(this)),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("LinePlayer"));
  setWindowTitle(QStringLiteral("Play Line"));
  timer_->setTimerType(Qt::PreciseTimer);

  status_->setObjectName(QStringLiteral("SlotStatus"));
  // Reserves room for a frame index of up to three digits, so that the layout need not grow as the
  // numbers change.
  status_->setMinimumWidth(
      status_->fontMetrics().horizontalAdvance(QStringLiteral("slot 8 of 8 · frame index 888")));
  fps_->setObjectName(QStringLiteral("Fps"));
  fps_->setRange(kLeastFps, kMostFps);
  fps_->setValue(kDefaultFps);
  fps_->setSuffix(QStringLiteral(" fps"));
  fps_->setToolTip(QStringLiteral("Frames a second"));
  zoom_->setObjectName(QStringLiteral("Zoom"));
  zoom_->setToolTip(QStringLiteral("Zoom: whole factors, or fitted to the window"));
  // Each item carries its factor as data, which the change handler and SetZoom use instead of the
  // index. Fit comes first and so is current from the start, matching the view's initial zoom of
  // 0.
  zoom_->addItem(QStringLiteral("Fit"), 0);
  for (const int step : kZoomSteps) zoom_->addItem(QStringLiteral("%1×").arg(step), step);

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(4, 2, 4, 4);
  controls->addWidget(back_);
  controls->addWidget(play_);
  controls->addWidget(forward_);
  controls->addWidget(status_, 1);
  controls->addWidget(fps_);
  controls->addWidget(zoom_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(view_, 1);
  column->addLayout(controls);

  // Connected only after the controls have their defaults, so that filling them runs no handler.
  connect(back_, &QToolButton::clicked, this, &LinePlayer::StepBack);
  connect(forward_, &QToolButton::clicked, this, &LinePlayer::StepForward);
  connect(play_, &QToolButton::clicked, this, [this] { SetPlaying(!playing_); });
  connect(fps_, &QSpinBox::valueChanged, this, [this] { UpdateTimer(); });
  connect(zoom_, &QComboBox::currentIndexChanged, this,
          [this](int index) { view_->SetZoom(zoom_->itemData(index).toInt()); });
  connect(timer_, &QTimer::timeout, this, &LinePlayer::StepForward);
  // No line is set yet, so this puts up the message and disables the buttons.
  ShowSlot();
}

void LinePlayer::ShowLine(const PlayerLine& line) {
  // Compared before line_ is overwritten. An edited line with the same index stays at its slot,
  // though its frames may differ.
  if (line.line_index != line_.line_index) slot_ = 0;
  line_ = line;
  setWindowTitle(PlayerTitle(line_));
  ShowSlot();
  UpdateTimer();
}

void LinePlayer::SetPlaying(bool playing) {
  playing_ = playing;
  // The icon shows what a click will do, not the present state: pause while playing.
  play_->setIcon(style()->standardIcon(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  UpdateTimer();
}

void LinePlayer::StepForward() {
  slot_ = (slot_ + 1) % kSlots;
  ShowSlot();
}

void LinePlayer::StepBack() {
  // kSlots is added first because -1 % 8 is -1 in C++; from slot 0 this gives 7 % 8 = 7.
  slot_ = (slot_ + kSlots - 1) % kSlots;
  ShowSlot();
}

// The spin box clamps the value to its range, and its signal reaches UpdateTimer only if the value
// really changes. Faster and Slower rely on this too: at 60, a request for 61 leaves 60.
void LinePlayer::SetFps(int fps) { fps_->setValue(fps); }

int LinePlayer::Fps() const { return fps_->value(); }

void LinePlayer::Faster() { fps_->setValue(fps_->value() + 1); }

void LinePlayer::Slower() { fps_->setValue(fps_->value() - 1); }

void LinePlayer::SetZoom(int zoom) {
  // findData returns -1 for a factor that is not in the list, and the zoom then stays as it was.
  const int index = zoom_->findData(zoom);
  if (index >= 0) zoom_->setCurrentIndex(index);
}

QImage LinePlayer::FrameOfSlot(int slot) const {
  // Must come first: it establishes that the sheet pointer and the bounds, both dereferenced
  // below, are set. The frame is composed anew on each call.
  if (!line_.Playable()) return QImage();
  return ComposeLineFrame(*line_.sheet, *line_.grid.bounds,
                          line_.reading.frames.at(static_cast<std::size_t>(slot)));
}

bool LinePlayer::TimerActive() const { return timer_->isActive(); }

QString LinePlayer::StatusText() const { return status_->text(); }

void LinePlayer::ShowSlot() {
  const bool playable = line_.Playable();
  for (QWidget* control : {static_cast<QWidget*>(back_), static_cast<QWidget*>(play_),
                           static_cast<QWidget*>(forward_)}) {
    // Rate and zoom stay enabled, since they also apply to the next line that can be played.
    control->setEnabled(playable);
  }
  if (!playable) {
    view_->ShowMessage(WhyNotPlayed(line_));
    status_->clear();
    return;
  }
  view_->ShowFrame(FrameOfSlot(slot_));
  status_->setText(QStringLiteral("slot %1 of %2 · frame index %3")
                       .arg(slot_ + 1)
                       .arg(kSlots)
                       .arg(line_.reading.frames.at(static_cast<std::size_t>(slot_))));
}

// Safe to call after any change of state, as it compares what is wanted with what the timer is
// doing. The interval is in whole milliseconds: 8 fps gives 125, 60 fps gives 16. The spin box's
// minimum of 1 keeps the divisor above zero.
void LinePlayer::UpdateTimer() {
  if (!(playing_ && isVisible() && line_.Playable())) {
    timer_->stop();
    return;
  }
  // Restarted only for a new rate, so that typing does not hold the frames.
  const int interval = 1000 / fps_->value();
  if (!timer_->isActive() || timer_->interval() != interval) timer_->start(interval);
}

void LinePlayer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateTimer();
}

void LinePlayer::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // playing_ is left alone, so showEvent can resume the loop where it stopped.
  timer_->stop();
}

}  // namespace velmora
