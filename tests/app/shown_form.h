#pragma once
// A fresh main window for each test, shown on the offscreen platform, its
// dialogs answered by the test, and a folder of the test's own.
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/window/mainform.h"
#include "tests/app/answered_dialogs.h"
#include "tests/app/sheet_files.h"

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

  // Saves `picture` in the test's folder and opens it cut into 4 x 2 cells.
  void OpenSheet(const QImage& picture) {
    const QString path = SaveSheet(folder_.path(), "sheet.png", picture);
    QVERIFY(!path.isEmpty());
    form_->EditCountH->setText("4");
    form_->EditCountV->setText("2");
    form_->OpenSheetFile(path);
    QVERIFY(dialogs_->errors.empty());
  }

  QTemporaryDir folder_;
  std::unique_ptr<AnsweredDialogs> dialogs_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace velmora::testing
