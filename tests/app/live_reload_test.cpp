// The open sheet and the opened scenario file rewritten on disk under the
// window: it opens them again by itself, keeping counts, zoom and scroll,
// asks before it drops unsaved scenario changes, takes its own saves for no
// change, and says in the hint line why a file it cannot read again is kept
// as shown.
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <string>

#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

// Rewrites files in folder_ while the form has them open, then lets the event loop run until the
// form has reacted or a deadline passes. Sheets are told apart by their width and scenarios by
// their text, so a reload shows as a changed value. Where something has to happen, a test polls
// with kDeadlineMs as the limit; where nothing may happen, it waits several times
// OpenFileWatch::kSettleMs and then looks. Answers for the dialogs are queued before the write,
// because the question comes up while the test is waiting.
constexpr int kDeadlineMs = 10000;

// Written aside and renamed into place, as paint programs save.
void ReplaceFile(const QString& path, const QByteArray& bytes) {
  // The new file lies in the same folder, so the rename moves no data and the content appears
  // under the final name in one step.
  const QString aside = path + QStringLiteral(".new");
  QFile file(aside);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
  // Closing writes out what QFile still buffers, so the file is complete before it gets its final
  // name.
  file.close();
  // QFile::rename() does not overwrite, so the old file has to go first. The result is ignored
  // because the first call in a test finds no file there.
  QFile::remove(path);
  QVERIFY(QFile::rename(aside, path));
}

// Unlike ReplaceFile, this keeps the same file and empties it first, so the watch sees a change of
// content and not a file that vanished.
void WriteOver(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray PngBytes(QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  testing::PlaceSheet(size).save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// Each test writes its own files, then opens them through the form, so the form is already
// following them when the rewrite comes.
class LiveReloadTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(ShowForm());
    // Without file change notices (no inotify watches left) nothing here can happen.
    QFileSystemWatcher probe;
    if (!probe.addPath(folder_.path())) QSKIP("this machine gives no file change notices");
  }
  void cleanup() { CloseForm(); }

  void aRewrittenSheetIsOpenedAgainKeepingCountsZoomAndScroll() {
    const QString sheet = folder_.filePath(QStringLiteral("sheet.png"));
    ReplaceFile(sheet, PngBytes(QSize(800, 600)));
    form_->EditCountH->setText(QStringLiteral("4"));
    form_->EditCountV->setText(QStringLiteral("2"));
    form_->OpenSheetFile(sheet);
    QCOMPARE(form_->Sheet().Width(), 800);
    form_->ZoomIn1Click();
    form_->ZoomIn1Click();
    const int zoom = form_->Image1->Zoom();
    // Scroll bars clamp setValue() to their range, so the values are read back at once: a sheet
    // too small to scroll would fail here and not look like a lost position after the reload.
    form_->ScrollBox1->horizontalScrollBar()->setValue(120);
    form_->ScrollBox1->verticalScrollBar()->setValue(90);
    QCOMPARE(form_->ScrollBox1->horizontalScrollBar()->value(), 120);
    QCOMPARE(form_->ScrollBox1->verticalScrollBar()->value(), 90);

    ReplaceFile(sheet, PngBytes(QSize(840, 600)));
    QTRY_COMPARE_WITH_TIMEOUT(form_->Sheet().Width(), 840, kDeadlineMs);
    QCOMPARE(form_->EditCountH->text(), QStringLiteral("4"));
    QCOMPARE(form_->EditCountV->text(), QStringLiteral("2"));
    QCOMPARE(form_->Image1->Zoom(), zoom);
    QCOMPARE(form_->ScrollBox1->horizontalScrollBar()->value(), 120);
    QCOMPARE(form_->ScrollBox1->verticalScrollBar()->value(), 90);

    // Written over in place: it follows the file still.
    WriteOver(sheet, PngBytes(QSize(880, 600)));
    QTRY_COMPARE_WITH_TIMEOUT(form_->Sheet().Width(), 880, kDeadlineMs);
    QVERIFY(dialogs_->errors.empty());
  }

  // Writes 1/9 to 8/9 of the picture in turn, never the whole, at a fifth of the settle time
  // apart. If every write starts the settle time anew, the form does not try to read a partial
  // file.
  void aSheetStillBeingWrittenIsNotReadBeforeItSettles() {
    const QString sheet = folder_.filePath(QStringLiteral("sheet.png"));
    ReplaceFile(sheet, PngBytes(QSize(800, 600)));
    form_->OpenSheetFile(sheet);
    const QByteArray last = PngBytes(QSize(880, 600));
    QElapsedTimer clock;
    qint64 longest_pause = 0;
    for (int piece = 1; piece <= 8; ++piece) {
      clock.start();
      // A program writing the file in pieces: what is there yet is no picture.
      WriteOver(sheet, last.left(last.size() * piece / 9));
      // qWait() runs the event loop, so change notices and timers are handled between the writes;
      // a plain sleep would hold them back and prove nothing.
      QTest::qWait(OpenFileWatch::kSettleMs / 5);
      longest_pause = std::max(longest_pause, clock.elapsed());
      QCOMPARE(form_->Sheet().Width(), 800);
    }
    WriteOver(sheet, last);
    // On a slow machine a pause can come near the settle time, and reading a partial file would
    // then be right. The measured pause decides whether the checks below still mean anything.
    if (longest_pause >= OpenFileWatch::kSettleMs * 3 / 4) {
      QSKIP(
          qPrintable(QStringLiteral("the machine paused %1 ms between writes").arg(longest_pause)));
    }
    QVERIFY(!form_->HintLine1->Hint().text.contains(QStringLiteral("could not be read again")));
    QTRY_COMPARE_WITH_TIMEOUT(form_->Sheet().Width(), 880, kDeadlineMs);
    QVERIFY(!form_->HintLine1->Hint().warning);
  }

  void aSheetThatCannotBeReadAgainIsKeptAndTheHintSaysWhy() {
    const QString sheet = folder_.filePath(QStringLiteral("sheet.png"));
    ReplaceFile(sheet, PngBytes(QSize(64, 32)));
    form_->OpenSheetFile(sheet);
    QCOMPARE(form_->Sheet().Width(), 64);
    // The name still ends in .png, so it is the content that makes the reading fail.
    ReplaceFile(sheet, QByteArray("not a picture"));
    QTRY_VERIFY_WITH_TIMEOUT(
        form_->HintLine1->Hint().text.contains(QStringLiteral("could not be read again")),
        kDeadlineMs);
    QVERIFY(form_->HintLine1->Hint().text.contains(QStringLiteral("sheet.png")));
    QVERIFY(form_->HintLine1->Hint().warning);
    QCOMPARE(form_->Sheet().Width(), 64);
    QVERIFY(dialogs_->errors.empty());
    QVERIFY(dialogs_->messages.empty());
  }

  void aRewrittenScenarioIsOpenedAgainOrAskedAboutWhenEdited() {
    const QString scenario = folder_.filePath(QStringLiteral("scenario.txt"));
    ReplaceFile(scenario, "walk 0 1 2 3 4 5 6 7");
    form_->OpenScenarioFile(scenario);
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("walk 0 1 2 3 4 5 6 7"));

    ReplaceFile(scenario, "run 7 6 5 4 3 2 1 0");
    QTRY_COMPARE_WITH_TIMEOUT(form_->Memo1->ScenarioText(), std::string("run 7 6 5 4 3 2 1 0"),
                              kDeadlineMs);
    QVERIFY(dialogs_->questions.empty());
    QVERIFY(!form_->ScenarioChanged());

    // Edited here: the user is asked; No keeps the edit.
    form_->Memo1->SetScenarioText("mine 0 0 0 0 0 0 0 0");
    // Marks the text as edited, as typing would; the first rewrite above met an unmodified text
    // and was taken without a question.
    form_->Memo1->document()->setModified(true);
    ReplaceFile(scenario, "theirs 1 1 1 1 1 1 1 1");
    // No answer is queued for this question, and the checks below expect that to count as No.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs_->questions.size(), std::size_t{1}, kDeadlineMs);
    QVERIFY(dialogs_->questions[0].text.contains(QStringLiteral("scenario.txt")));
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("mine 0 0 0 0 0 0 0 0"));
    QVERIFY(form_->ScenarioChanged());

    // Yes takes the file.
    dialogs_->yes_no_answers.push_back(true);
    WriteOver(scenario, "again 2 2 2 2 2 2 2 2");
    QTRY_COMPARE_WITH_TIMEOUT(form_->Memo1->ScenarioText(), std::string("again 2 2 2 2 2 2 2 2"),
                              kDeadlineMs);
    // The list covers the whole test: one question from the round answered No and one from this
    // round.
    QCOMPARE(dialogs_->questions.size(), std::size_t{2});
    QVERIFY(!form_->ScenarioChanged());
  }

  void theSameTextWrittenAgainIsNoChange() {
    const QString scenario = folder_.filePath(QStringLiteral("scenario.txt"));
    ReplaceFile(scenario, "walk 0 1 2 3 4 5 6 7");
    form_->OpenScenarioFile(scenario);
    form_->Memo1->SetScenarioText("mine 0 0 0 0 0 0 0 0");
    form_->Memo1->document()->setModified(true);
    // The file again holds what was opened, while the editor holds something else. A comparison
    // with the editor's text would see a difference here and ask.
    ReplaceFile(scenario, "walk 0 1 2 3 4 5 6 7");
    // That nothing happens cannot be polled for, so the wait is long enough for a wrong question
    // to have come up.
    QTest::qWait(5 * OpenFileWatch::kSettleMs);
    QVERIFY(dialogs_->questions.empty());
    // The watch goes on: a real change is asked about.
    WriteOver(scenario, "theirs 1 1 1 1 1 1 1 1");
    QTRY_COMPARE_WITH_TIMEOUT(dialogs_->questions.size(), std::size_t{1}, kDeadlineMs);
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("mine 0 0 0 0 0 0 0 0"));
  }

  void theWindowsOwnSaveIsNoChange() {
    const QString scenario = folder_.filePath(QStringLiteral("scenario.txt"));
    ReplaceFile(scenario, "walk 0 1 2 3 4 5 6 7");
    form_->OpenScenarioFile(scenario);
    form_->Memo1->SetScenarioText("saved 1 1 1 1 1 1 1 1");
    dialogs_->save_answers = {scenario};
    form_->SaveScenario1Click();
    QVERIFY(dialogs_->errors.empty());
    // Typed on at once, before the save's change has settled.
    form_->Memo1->SetScenarioText("typed on 2 2 2 2 2 2 2 2");
    // With the text marked as edited, taking the form's own save for a foreign change would raise
    // a question, which the check below would catch.
    form_->Memo1->document()->setModified(true);
    QTest::qWait(5 * OpenFileWatch::kSettleMs);
    QVERIFY(dialogs_->questions.empty());
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("typed on 2 2 2 2 2 2 2 2"));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::LiveReloadTest)
#include "live_reload_test.moc"
