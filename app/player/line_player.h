#pragma once
// The line player, part of the workbench: plays the eight frames of one
// scenario line in a loop, each composed as dance.png will hold
// it, over a checkerboard, at a whole zoom factor (fitted by default) and 1
// to 60 frames a second (8 by default). Play/pause, step back and forward;
// the slot (1–8) and its frame index are shown, and the line's name in its
// title. For a line it cannot play it says why. Its timer runs only while it
// is shown. Its keys (Space, Left, Right, + and −) are the workbench's, so
// that they act whichever control has the focus.
#include <QImage>
#include <QWidget>

#include "app/player/player_line.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;

namespace velmora {

class FrameView;

class LinePlayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlots = 8;
  static constexpr int kLeastFps = 1;
  static constexpr int kMostFps = 60;
  static constexpr int kDefaultFps = 8;

  explicit LinePlayer(QWidget* parent = nullptr);

  // The line to play from now on. The same line again keeps the slot; another
  // starts at slot 1.
  void ShowLine(const PlayerLine& line);
  const PlayerLine& Line() const { return line_; }

  void SetPlaying(bool playing);
  bool Playing() const { return playing_; }
  void StepForward();
  void StepBack();
  int Slot() const { return slot_; }  // 0 to 7
  void SetFps(int fps);
  int Fps() const;
  // One frame a second more or less, within 1 to 60.
  void Faster();
  void Slower();
  // 0 fits the frame to the window.
  void SetZoom(int zoom);

  // The frame of a slot of the current line, as dance.png will hold it;
  // null when the line is not played.
  QImage FrameOfSlot(int slot) const;
  bool TimerActive() const;
  FrameView* View() const { return view_; }
  QString StatusText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowSlot();
  void UpdateTimer();

  PlayerLine line_;
  bool playing_ = true;
  int slot_ = 0;

  FrameView* view_;
  QToolButton* back_;
  QToolButton* play_;
  QToolButton* forward_;
  QLabel* status_;
  QSpinBox* fps_;
  QComboBox* zoom_;
  QTimer* timer_;
};

}  // namespace velmora
