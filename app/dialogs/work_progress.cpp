#include "app/dialogs/work_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace velmora {
namespace {

// A progress dialog that only the work closes: Escape and the window's
// close button would end the dialog, not the work.
class WorkDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

WorkProgress::Clock SteadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return std::chrono::milliseconds(timer->elapsed()); };
}

}  // namespace

WorkProgress::WorkProgress(QWidget* window, QString text, std::chrono::milliseconds show_after,
                           Clock clock)
    : window_(window),
      text_(std::move(text)),
      show_after_(show_after),
      clock_(clock ? std::move(clock) : SteadyClock()) {}

WorkProgress::~WorkProgress() { delete dialog_.data(); }

void WorkProgress::Advance(double done) {
  const int value = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * kSteps));
  value_ = std::max(value_, value);
  const std::chrono::milliseconds now = clock_();
  if (dialog_ == nullptr) {
    if (now < show_after_) return;
    ShowDialog();
  } else if (now - painted_at_ < kPaintEvery) {
    return;
  }
  painted_at_ = now;
  dialog_->setValue(value_);
  // Paints the dialog and keeps the windows drawn; input to any window but
  // the dialog is refused while it is modal.
  QApplication::processEvents();
}

void WorkProgress::ShowDialog() {
  auto* dialog = new WorkDialog(text_, QString(), 0, kSteps, window_);
  dialog->setObjectName(QStringLiteral("WorkProgress"));
  dialog->setWindowTitle(window_ != nullptr ? window_->windowTitle() : QString());
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setCancelButton(nullptr);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(0);
  dialog->setMinimumWidth(320);
  dialog->show();
  dialog_ = dialog;
}

}  // namespace velmora
