#pragma once
// Long work on the user-interface thread (Open, Export), seen: once it has
// run longer than half a second, a modal progress dialog with a short text
// ("Opening…") and a bar. Short work shows nothing at all.
//
// The work stays on this thread, where the sheet and the editor live; while
// the dialog is up, the events are handled a few times a second from the
// work's own progress calls, so that the dialog paints and moves. The dialog
// is application modal, so every other window takes no input meanwhile. It
// has no Cancel: neither Open nor Export can stop halfway and leave
// everything as it was.
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <chrono>
#include <functional>

#include "base/progress.h"

class QWidget;

namespace velmora {

class WorkProgress : public Progress {
 public:
  // The time since the work began; a steady clock unless a test says.
  using Clock = std::function<std::chrono::milliseconds()>;

  static constexpr std::chrono::milliseconds kShowAfter{500};
  // How often, at most, the events are handled while the dialog is up.
  static constexpr std::chrono::milliseconds kPaintEvery{40};
  static constexpr int kSteps = 1000;  // the bar's range

  // Work for `window`, described by `text`. The dialog comes once
  // `show_after` has passed by `clock`.
  WorkProgress(QWidget* window, QString text, std::chrono::milliseconds show_after = kShowAfter,
               Clock clock = {});
  ~WorkProgress() override;
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  void Advance(double done) override;

  // The dialog while it is shown, else null.
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  void ShowDialog();

  QWidget* window_;
  QString text_;
  std::chrono::milliseconds show_after_;
  Clock clock_;
  QPointer<QProgressDialog> dialog_;
  std::chrono::milliseconds painted_at_{0};
  int value_ = 0;
};

}  // namespace velmora
