#pragma once
// Answers the next modal dialog as soon as it is open, as a user would. A
// dialog that never comes, or one the answer leaves open, is no reason to
// hang: at the deadline an open dialog is closed, so the call that showed it
// returns, and Problem() says what went wrong.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

namespace velmora::testing {

class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(QWidget*)> answer,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20))
      : answer_(std::move(answer)), deadline_(deadline) {
    clock_.start();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

  // Empty once one dialog was shown and answered in time.
  QString Problem() const {
    if (!problem_.isEmpty()) return problem_;
    if (!answered_) return QStringLiteral("no dialog was shown");
    return {};
  }

 private:
  void Look() {
    QWidget* open = QApplication::activeModalWidget();
    if (open != nullptr && !open->isVisible()) open = nullptr;
    if (!answered_ && open != nullptr) {
      answered_ = true;
      dialog_ = open;
      answer_(open);
      return;
    }
    if (answered_ && (dialog_.isNull() || !dialog_->isVisible())) {
      timer_.stop();  // answered and closed
      return;
    }
    if (clock_.elapsed() < deadline_.count()) return;
    timer_.stop();
    const QString seconds = QString::number(deadline_.count() / 1000.0);
    if (answered_) {
      problem_ = QStringLiteral("the dialog was still open after %1 s").arg(seconds);
      if (auto* dialog = qobject_cast<QDialog*>(dialog_.data())) {
        dialog->reject();
      } else if (!dialog_.isNull()) {
        dialog_->close();
      }
    } else {
      problem_ = QStringLiteral("no dialog was shown within %1 s").arg(seconds);
    }
  }

  std::function<void(QWidget*)> answer_;
  std::chrono::milliseconds deadline_;
  QElapsedTimer clock_;
  QTimer timer_;
  bool answered_ = false;
  QPointer<QWidget> dialog_;
  QString problem_;
};

}  // namespace velmora::testing

// Fails the test function with the answer's problem, if it has one.
#define VELMORA_VERIFY_ANSWERED(answer) \
  QVERIFY2((answer).Problem().isEmpty(), qPrintable((answer).Problem()))
