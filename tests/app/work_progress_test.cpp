// Long Open and Export show a modal progress dialog once they have worked
// past the threshold, and nothing before; the clock is the test's.
#include "app/dialogs/work_progress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <chrono>

#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

// What a modal progress dialog showed while work ran: watched from the
// events the work lets through.
struct DialogWatch {
  QTimer timer;
  QStringList texts;
  bool application_modal = true;  // every other window blocked
  DialogWatch() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      if (texts.isEmpty() || texts.back() != dialog->labelText()) texts << dialog->labelText();
      if (dialog->windowModality() != Qt::ApplicationModal) application_modal = false;
    });
    timer.start(0);
  }
};

}  // namespace

class WorkProgressTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void theDialogComesOnlyPastTheThreshold() {
    milliseconds now{0};
    QPointer<QProgressDialog> shown;
    {
      WorkProgress progress(form_.get(), QStringLiteral("Opening…"), milliseconds(500),
                            [&now] { return now; });
      struct Step {
        int at_ms;
        double done;
        bool shown;
        int value;  // the bar's, out of WorkProgress::kSteps
      };
      const Step steps[] = {
          {0, 0.1, false, 0},     {499, 0.3, false, 0}, {500, 0.4, true, 400},
          {510, 0.6, true, 400},  // within the painting interval: drawn at the next
          {540, 0.5, true, 600},  // never back
          {600, 1.0, true, 1000},
      };
      for (const Step& step : steps) {
        now = milliseconds(step.at_ms);
        progress.Advance(step.done);
        QCOMPARE(progress.Dialog() != nullptr, step.shown);
        if (!step.shown) continue;
        shown = progress.Dialog();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->labelText(), QStringLiteral("Opening…"));
        QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
        QCOMPARE(shown->value(), step.value);
      }
      // Only the work ends it: Escape and closing leave it up.
      QTest::keyClick(shown, Qt::Key_Escape);
      QVERIFY(!shown->close());
      QVERIFY(shown->isVisible());
    }
    QVERIFY(shown.isNull());  // gone with the work
  }

  void openAndExportShowTheirDialogPastTheThreshold() {
    const QString sheet =
        testing::SaveSheet(folder_.path(), "sheet.png", testing::PlaceSheet(QSize(64, 32)));
    form_->EditCountH->setText("4");
    form_->EditCountV->setText("2");
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7");
    const QString out = folder_.filePath("out");
    QVERIFY(QDir().mkdir(out));

    // Work that ends before the threshold shows nothing.
    form_->SetProgressDelay(std::chrono::hours(1));
    {
      DialogWatch watch;
      form_->OpenSheetFile(sheet);
      dialogs_->folder_answers = {out};
      form_->Export1->trigger();
      QVERIFY(watch.texts.isEmpty());
    }
    QCOMPARE(dialogs_->messages.back().text, QString("Done."));

    // Past it (at once here), each shows its own, and nothing stays behind.
    form_->SetProgressDelay(milliseconds(0));
    DialogWatch watch;
    form_->OpenSheetFile(sheet);
    dialogs_->folder_answers = {out};
    form_->Export1->trigger();
    QCOMPARE(watch.texts, QStringList({QStringLiteral("Opening…"), QStringLiteral("Exporting…")}));
    QVERIFY(watch.application_modal);
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(dialogs_->messages.back().text, QString("Done."));
    QVERIFY(form_->findChildren<QProgressDialog*>().isEmpty());
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::WorkProgressTest)
#include "work_progress_test.moc"
