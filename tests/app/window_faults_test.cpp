// The main window never sends typing where the user did not look, and never
// lets changed scenario text vanish: the keyboard focus after a script syntax
// error, the workbench active straight after F5, the playback keys whichever
// control has the focus, stray Alt keys, the File menu's shortcuts, and the
// question before changed text would be lost.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QtTest>

#include "app/player/line_player.h"
#include "app/workbench/workbench.h"
#include "tests/app/file_bytes.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {

class WindowFaultsTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(ShowForm());
    // Being exposed is not enough: QApplication::focusWidget() reports a widget only while its
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() { CloseForm(); }

  void syntaxErrorPutsTheFocusOnTheFaultyLine() {
    OpenSheet();
    // The "x" in the second line is no index, so the fault lies in block 1, counted from 0.
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\nb 0 1 x 3 4 5 6 7");
    form_->EditCountV->setFocus();
    // The focus must really be elsewhere first, or finding it in the editor later would prove
    // nothing.
    QTRY_COMPARE(QApplication::focusWidget(), form_->EditCountV);
    dialogs_->folder_answers = {folder_.path()};
    form_->Export1->trigger();
    // Only the first line of the message is compared; the details below it are left open.
    QCOMPARE(dialogs_->messages.back().text.section('\n', 0, 0), QString("Script syntax error."));
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    QCOMPARE(form_->Memo1->textCursor().blockNumber(), 1);
    // What is typed next goes into the line at fault, not into V.
    QTest::keyClicks(QApplication::focusWidget(), "z");
    QCOMPARE(form_->EditCountV->text(), QString("2"));
    // The "z" lands before "b", which also shows that the caret stood at the start of the faulty
    // line. ScenarioText() joins lines with CR LF although the text was set with a bare LF.
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("a 0 1 2 3 4 5 6 7\r\nzb 0 1 x 3 4 5 6 7"));
  }

  void spaceStraightAfterF5PausesThePlayer() {
    OpenSheet();
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7");
    form_->Memo1->setFocus();
    QTest::keyClick(form_.get(), Qt::Key_F5);
    QTRY_VERIFY(form_->Bench1->isActiveWindow());
    QVERIFY(form_->Player1->Playing());
    // Sent to whatever holds the focus, with no setFocus() before it, since where the focus lands
    // after F5 is the point of the test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!form_->Player1->Playing());
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("a 0 1 2 3 4 5 6 7"));
  }

  void playbackKeysActWhateverHasTheFocus() {
    OpenSheet();
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7");
    form_->Workbench1->trigger();
    QTRY_VERIFY(form_->Bench1->isActiveWindow());
    LinePlayer* player = form_->Player1;
    auto* fps = player->findChild<QSpinBox*>("Fps");
    // The spin box is the hard case: left to itself it would take arrow and sign keys as editing.
    fps->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), fps);
    QVERIFY(player->Playing());
    // Pausing comes first, so that the slot moves by the keys below alone and not by playback.
    QTest::keyClick(fps, Qt::Key_Space);
    QVERIFY(!player->Playing());
    const int slot = player->Slot();
    QTest::keyClick(fps, Qt::Key_Right);
    // The line has eight slots, so a step right from slot 7 wraps to slot 0.
    QCOMPARE(player->Slot(), (slot + 1) % 8);
    QTest::keyClick(fps, Qt::Key_Left);
    QTest::keyClick(fps, Qt::Key_Left);
    // One step right and two left make one step back, written as +7 to avoid a negative remainder.
    // From slot 0 the player goes to 1, 0 and 7, and (0 + 7) % 8 is 7.
    QCOMPARE(player->Slot(), (slot + 7) % 8);
    QCOMPARE(player->Fps(), LinePlayer::kDefaultFps);  // the box itself was not changed
    QTest::keyClick(fps, Qt::Key_Plus);
    QCOMPARE(player->Fps(), LinePlayer::kDefaultFps + 1);
    QTest::keyClick(fps, Qt::Key_Minus);
    QTest::keyClick(fps, Qt::Key_Minus);
    // Two steps down from one above the default end one below it.
    QCOMPARE(player->Fps(), LinePlayer::kDefaultFps - 1);
  }

  void altWithAKeyThatIsNoAccessKeyDoesNothing() {
    form_->Memo1->setFocus();
    QTest::keyClicks(form_->Memo1, "ab");
    QTest::keyClick(form_->Memo1, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(form_->Memo1, Qt::Key_7, Qt::AltModifier);
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("ab"));
    QTest::keyClick(form_->EditCountH, Qt::Key_End);
    QTest::keyClick(form_->EditCountH, Qt::Key_K, Qt::AltModifier);
    // No sheet was opened here, so "1" is the text the fresh window starts with.
    QCOMPARE(form_->EditCountH->text(), QString("1"));
    // Alt+F still opens the File menu.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    // Closes the popup again, so that it is not left open when the window is destroyed.
    QTest::keyClick(form_->File1, Qt::Key_Escape);
  }

  void fileCommandsHaveTheirShortcuts() {
    const std::vector<std::pair<QAction*, QKeySequence>> expected = {
        {form_->Open1, QKeySequence("Ctrl+O")},
        {form_->OpenScenario1, QKeySequence("Ctrl+Shift+O")},
        {form_->SaveScenario1, QKeySequence("Ctrl+S")},
        {form_->Export1, QKeySequence("Ctrl+E")},
        {form_->Quit1, QKeySequence("Ctrl+Q")},
        {form_->Workbench1, QKeySequence("Ctrl+B")}};
    // This proves only that the shortcuts are assigned; the key presses below check that two of
    // them also work while the editor has the focus.
    for (const auto& [action, keys] : expected) QCOMPARE(action->shortcut(), keys);
    form_->Memo1->setFocus();
    QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(dialogs_->open_requests.size(), std::size_t{1});
    // The extension tells Open Scenario from the plain Open command, whose shortcut differs only
    // by Shift.
    QCOMPARE(dialogs_->open_requests[0].default_ext, QString("txt"));
    QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier);
    QTRY_COMPARE(dialogs_->folder_instructions.size(), std::size_t{1});
  }

  // Closing, Quit and Open Scenario with changed text: each answer.
  void changedTextIsNotLost_data() {
    // Kept as int and cast back in the test, which spares SaveChoice a metatype declaration.
    QTest::addColumn<int>("answer");  // SaveChoice
    QTest::addColumn<bool>("save_confirmed");
    QTest::addColumn<bool>("goes_on");
    QTest::newRow("save") << int(SaveChoice::kSave) << true << true;
    // Choosing to save and then cancelling the file dialog must count as a cancel, or the text
    // would be lost unsaved.
    QTest::newRow("save, dialog cancelled") << int(SaveChoice::kSave) << false << false;
    QTest::newRow("discard") << int(SaveChoice::kDiscard) << false << true;
    QTest::newRow("cancel") << int(SaveChoice::kCancel) << false << false;
  }
  void changedTextIsNotLost() {
    QFETCH(int, answer);
    QFETCH(bool, save_confirmed);
    QFETCH(bool, goes_on);
    const QString saved = folder_.filePath("kept.txt");
    const QString other = folder_.filePath("other.txt");
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("other 0 0 0 0 0 0 0 0");
    file.close();

    // Open Scenario first, then Quit.
    for (QAction* command : {form_->OpenScenario1, form_->Quit1}) {
      form_->Memo1->setFocus();
      // Both commands run on the same window, so the second pass types into what the first left:
      // the opened file or the kept text. Either way the text is changed again and the question is
      // due again, and `text` is read after typing to match.
      QTest::keyClicks(form_->Memo1, "typed");
      const std::string text = form_->Memo1->ScenarioText();
      dialogs_->save_changes_answers = {SaveChoice(answer)};
      // The null path plays the part of a cancelled save dialog.
      dialogs_->save_answers = {save_confirmed ? saved : QString()};
      dialogs_->open_answers = {other};
      const int asked = dialogs_->save_changes_questions;
      command->trigger();
      // Exactly one more question: none would lose the text, and two would nag.
      QCOMPARE(dialogs_->save_changes_questions, asked + 1);
      if (save_confirmed) QCOMPARE(testing::ReadFile(saved), QByteArray::fromStdString(text));
      const bool opened = form_->Memo1->ScenarioText() == "other 0 0 0 0 0 0 0 0";
      if (command == form_->OpenScenario1) {
        QCOMPARE(opened, goes_on);
        // A stopped command must leave the editor exactly as it was.
        if (!goes_on) QCOMPARE(form_->Memo1->ScenarioText(), text);
        // What was opened counts as unchanged.
        if (goes_on) QVERIFY(!form_->ScenarioChanged());
      } else {
        QCOMPARE(form_->isVisible(), !goes_on);
      }
    }
  }

  void noQuestionWithoutChanges() {
    form_->Quit1->trigger();  // started empty
    QVERIFY(!form_->isVisible());
    QCOMPARE(dialogs_->save_changes_questions, 0);
    // Quit only closed the window, so the test can go on with a new one and a new set of dialogs
    // for the saved case.
    QVERIFY(ShowForm());
    QTest::keyClicks(form_->Memo1, "walk 0 1 2 3 4 5 6 7");
    dialogs_->save_answers = {folder_.filePath("walk.txt")};
    form_->SaveScenario1->trigger();  // saved: unchanged since
    // Closes the window directly, where the first half went through the Quit action.
    form_->close();
    QVERIFY(!form_->isVisible());
    QCOMPARE(dialogs_->save_changes_questions, 0);
  }

  void doneTellsWhatTheUserMayNotExpect() {
    OpenSheet();
    // Rows of the picture follow the editor's lines, blank ones included, but the name list leaves
    // blanks out. So "b" is the second name yet sits in row 3, and the closing message has to say
    // so.
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\n\nb 7 6 5 4 3 2 1 0");
    dialogs_->folder_answers = {folder_.path()};
    form_->Export1->trigger();
    QCOMPARE(dialogs_->messages.back().text,
             QString("Done.\nline 2 was skipped: row 2 of dance.png is empty, and dance.txt "
                     "lists the names of the other lines only"));
  }

 private:
  // 64 × 32 pixels cut into 4 × 2 cells of 16 × 16.
  void OpenSheet() { ShownForm::OpenSheet(testing::PlaceSheet(QSize(64, 32))); }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::WindowFaultsTest)
#include "window_faults_test.moc"
