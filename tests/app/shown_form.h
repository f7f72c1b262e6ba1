#pragma once
// A fresh main window for each test, shown on the offscreen platform, its
// dialogs answered by the test, and a folder of the test's own.
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/window/mainform.h"
#include "tests/app/answered_dialogs.h"

namespace velmora::testing {

class ShownForm {
 protected:
  // For the test's init(): false when the window never showed.
  bool ShowForm() {
    dialogs_ = std::make_unique<AnsweredDialogs>();
    form_ = std::make_unique<TForm1>(*dialogs_);
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get()) && folder_.isValid();
  }
  // For the test's cleanup().
  void CloseForm() {
    form_.reset();
    dialogs_.reset();
  }

  QTemporaryDir folder_;
  std::unique_ptr<AnsweredDialogs> dialogs_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace velmora::testing
