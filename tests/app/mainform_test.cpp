// The main window on the offscreen platform, its dialogs answered by the test:
// layout and focus at start, the menu, and the five commands end to end.
#include "app/window/mainform.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "answered_dialogs.h"
#include "app/startup/application_title.h"
#include "tests/app/file_bytes.h"

namespace velmora {
namespace {

using testing::ReadFile;

// Runs TForm1 with an AnsweredDialogs in the user's place. A test queues paths in open_answers,
// save_answers or folder_answers, triggers a command or sends keys, and then reads the recorded
// requests, messages and errors. The answers have to be queued first, because a command asks for
// them while it runs. Results are checked in the form's widgets, in painted pixels and in files
// under folder_. Sample pictures come from the folder that the build passes in as
// VELMORA_PNGSUITE_DIR, which has to be a string literal.
QString PngSuiteFile(const char* name) {
  return QDir(QStringLiteral(VELMORA_PNGSUITE_DIR)).filePath(QString::fromLatin1(name));
}

// What the widget paints in `area` (all of it by default), as 32-bit pixels.
QImage Painted(QWidget& widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1))) {
  // grab() takes a rectangle of size -1 × -1 as the whole widget. The conversion gives all
  // pictures one format, so comparing two of them compares colours and not storage.
  return widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The file is opened without QIODevice::Text, so line breaks reach the disk exactly as given; the
// scenario tests rely on that for their CR, LF and CR LF cases.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  // The dialogs are made before the form, which is given a reference to them. The tests on focus
  // and keys need an active window, hence the wait. Assigning a new folder deletes the one from
  // the test before.
  void init() {
    dialogs_ = std::make_unique<testing::AnsweredDialogs>();
    form_ = std::make_unique<TForm1>(*dialogs_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
  }
  // The form goes first, so it never outlives the dialogs it was given.
  void cleanup() {
    form_.reset();
    dialogs_.reset();
  }

  void windowAtStart() {
    QCOMPARE(form_->objectName(), QString("Form1"));
    QCOMPARE(form_->windowTitle(), QString("Velmora Support Tool"));
    QCOMPARE(form_->centralWidget()->size(), QSize(560, 485));
    // The central widget starts right below the menu bar, so its 560 × 485 pixels do not include
    // the menu.
    QCOMPARE(form_->centralWidget()->y(), form_->menuBar()->height());
    QCOMPARE(form_->minimumSize(), form_->maximumSize());  // fixed size
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // pixelSize() is -1 for a font set in points, so these checks also hold the fonts to pixel
    // units, which do not grow with the screen's resolution.
    QCOMPARE(form_->font().pixelSize(), 11);
    QCOMPARE(form_->Label2->font().pixelSize(), 13);
    QCOMPARE(form_->Label3->font().pixelSize(), 13);
    QCOMPARE(form_->Label1->text(), QString("Base pattern size"));
    QCOMPARE(form_->Label2->text(), QString("H"));
    QCOMPARE(form_->Label3->text(), QString("V"));
    QCOMPARE(form_->EditCountH->text(), QString("1"));
    QCOMPARE(form_->EditCountV->text(), QString("1"));
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);

    QVERIFY(!form_->Sheet().HasPreview());
    QCOMPARE(form_->Image1->size(), QSize(105, 105));
    QVERIFY(!form_->ScrollBox1->horizontalScrollBar()->isVisible());
    QVERIFY(!form_->ScrollBox1->verticalScrollBar()->isVisible());
    QCOMPARE(form_->ScrollBox1->focusPolicy(), Qt::NoFocus);
    // The editor is empty here, so its vertical bar has to be shown even with nothing to scroll,
    // while the preview's bars stay hidden.
    QVERIFY(form_->Memo1->verticalScrollBar()->isVisible());
    QVERIFY(!form_->Memo1->horizontalScrollBar()->isVisible());
  }

  void controlPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("Memo1") << "Memo1" << QRect(8, 33, 542, 153);
    QTest::newRow("ScrollBox1") << "ScrollBox1" << QRect(8, 192, 542, 281);
    QTest::newRow("EditCountH") << "EditCountH" << QRect(127, 6, 41, 21);
    QTest::newRow("EditCountV") << "EditCountV" << QRect(200, 6, 41, 21);
    // A size of 0 × 0 marks a label: controlPlaces() then checks its position and compares its
    // size with its own size hint, which depends on the font.
    QTest::newRow("Label1") << "Label1" << QRect(8, 8, 0, 0);
    QTest::newRow("Label2") << "Label2" << QRect(113, 11, 0, 0);
    QTest::newRow("Label3") << "Label3" << QRect(183, 11, 0, 0);
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 105, 105);
  }
  void controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // pos() is relative to the control's parent, so Image1 stands at 0, 0 although the scroll box
    // around it does not.
    QCOMPARE(control->pos(), place.topLeft());
    if (place.isEmpty()) {  // labels are sized to their text
      QCOMPARE(control->size(), control->sizeHint());
    } else {
      QCOMPARE(control->size(), place.size());
    }
  }

  // The ring is Memo1, EditCountH, EditCountV and back to Memo1, walked forwards and then
  // backwards. Reaching a count by Tab has to select its text, so that typing replaces the 1
  // instead of adding to it.
  void tabOrderRunsEditorThenCounts() {
    QTest::keyClick(form_->Memo1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->EditCountH);
    QCOMPARE(form_->EditCountH->selectedText(), QString("1"));
    QTest::keyClick(form_->EditCountH, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->EditCountV);
    QCOMPARE(form_->EditCountV->selectedText(), QString("1"));
    QTest::keyClick(form_->EditCountV, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    QTest::keyClick(form_->Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form_->EditCountV);
    QTest::keyClick(form_->EditCountV, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form_->EditCountH);

    // In the editor Tab inserts nothing, Enter and Shift+Enter both break the line.
    form_->Memo1->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(form_->Memo1, "a");
    QTest::keyClick(form_->Memo1, Qt::Key_Return);
    QTest::keyClicks(form_->Memo1, "b");
    QTest::keyClick(form_->Memo1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form_->Memo1, "c");
    form_->Memo1->setFocus(Qt::MouseFocusReason);
    // Tab moves the focus out of the editor; the text compared next shows that it left no
    // character behind.
    QTest::keyClick(form_->Memo1, Qt::Key_Tab);
    // By default Qt's editors put a line separator into the same block for Shift+Enter, not a new
    // block. The scenario text has to give CR LF for both kinds of break.
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("a\r\nb\r\nc"));
  }

  void fileMenu() {
    QCOMPARE(form_->menuBar()->actions().value(0), form_->File1->menuAction());
    QCOMPARE(form_->File1->title(), QString("&File"));
    const QList<QAction*> items = form_->File1->actions();
    // An empty caption stands for a separator. Captions and shortcuts share the index of the
    // menu's actions, so a new entry needs a line in both lists and moves the indices checked at
    // the end.
    const QStringList captions = {"&Open", "O&pen Scenario", "&Save Scenario", "", "&Export",
                                  "",      "&Quit"};
    // The shortcuts users expect; the access keys stay as they were.
    const QStringList shortcuts = {"Ctrl+O", "Ctrl+Shift+O", "Ctrl+S", "", "Ctrl+E", "", "Ctrl+Q"};
    // Has to come before the loop, which uses the same index in all three lists.
    QCOMPARE(items.size(), captions.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
      QCOMPARE(items[i]->text(), captions[i]);
      QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
      QVERIFY(items[i]->isEnabled());
      QVERIFY(items[i]->isVisible());
      QCOMPARE(items[i]->shortcut(), QKeySequence(shortcuts[i]));
    }
    QCOMPARE(items[1], form_->OpenScenario1);
    QCOMPARE(items[6], form_->Quit1);
  }

  void accessKeysChooseCommands() {
    // Alt+F opens the File menu, P chooses Open Scenario.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::keyClick(form_->File1, Qt::Key_P);
    QTRY_COMPARE(dialogs_->open_requests.size(), std::size_t{1});
    // The extension tells the two open commands apart: Open asks for png, Open Scenario for txt.
    QCOMPARE(dialogs_->open_requests[0].default_ext, QString("txt"));
    // Alt+F, Q quits.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::keyClick(form_->File1, Qt::Key_Q);
    QTRY_VERIFY(!form_->isVisible());
  }

  void quitClosesTheWindowAskingNothing() {
    form_->Memo1->setPlainText("unsaved");
    form_->Quit1->trigger();
    QVERIFY(!form_->isVisible());
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(dialogs_->save_requests.empty());
  }

  void openShowsThePreviewUnscaled() {
    const QString path = PngSuiteFile("basn2c08.png");
    dialogs_->open_answers = {path};
    form_->Open1->trigger();
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(dialogs_->open_requests.size(), std::size_t{1});
    QCOMPARE(dialogs_->open_requests[0].file_name, QString());
    QCOMPARE(dialogs_->open_requests[0].default_ext, QString("png"));
    QCOMPARE(form_->OpenDialogFileName(), path);
    QCOMPARE(form_->Sheet().Width(), 32);
    QCOMPARE(form_->Image1->size(), QSize(32, 32));
    QVERIFY(!form_->ScrollBox1->horizontalScrollBar()->isVisible());
    QVERIFY(!form_->ScrollBox1->verticalScrollBar()->isVisible());
    // The picture shows the preview copy's own colours (B, G, R bytes), and
    // a part painted alone (as when scrolled into view) shows its own pixels.
    form_->Grid1->trigger();  // the grid drawn over the picture is off
    const QImage whole = Painted(*form_->Image1);
    // The part reaches from 17, 13 to the bottom right corner, since 17 + 15 and 13 + 19 are both
    // 32.
    const QImage part = Painted(*form_->Image1, QRect(17, 13, 15, 19));
    QCOMPARE(whole.size(), QSize(32, 32));
    for (int y : {0, 13, 31}) {
      const std::uint8_t* row = form_->Sheet().PreviewRow(y);
      for (int x : {0, 17, 31}) {
        const QRgb shown = whole.pixel(x, y);
        QCOMPARE(qBlue(shown), int(row[3 * x]));
        QCOMPARE(qGreen(shown), int(row[3 * x + 1]));
        QCOMPARE(qRed(shown), int(row[3 * x + 2]));
        // Four of the nine sample points lie in the part. The point 31, 31 of the whole is 14, 18
        // there; a paint that ignored the offset of the exposed area would show other pixels.
        if (x >= 17 && y >= 13) QCOMPARE(part.pixel(x - 17, y - 13), shown);
      }
    }

    // The open dialog shows the last confirmed path again, with the other extension.
    form_->OpenScenario1->trigger();
    // No answer is queued for this second request, which counts as a cancel; the request itself
    // shows which path was offered.
    QCOMPARE(dialogs_->open_requests.size(), std::size_t{2});
    QCOMPARE(dialogs_->open_requests[1].file_name, path);
    QCOMPARE(dialogs_->open_requests[1].default_ext, QString("txt"));
    QCOMPARE(form_->OpenDialogFileName(), path);  // cancelled: kept
  }

  void largeSheetGetsScrollBars_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    // The preview is 542 × 281 pixels, so 900 × 100 is too wide but not too high. The next row
    // turns that round, and the last is too large both ways.
    QTest::newRow("wider") << QSize(900, 100) << true << false;
    QTest::newRow("taller") << QSize(100, 700) << false << true;
    QTest::newRow("both") << QSize(1200, 800) << true << true;
  }
  void largeSheetGetsScrollBars() {
    QFETCH(QSize, size);
    QFETCH(bool, across);
    QFETCH(bool, down);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString path = folder_->filePath("large.png");
    QVERIFY(picture.save(path, "PNG"));
    dialogs_->open_answers = {path};
    form_->Open1->trigger();
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(form_->Image1->size(), size);
    // The scroll area lays its bars out once the command has returned to the loop.
    QTRY_COMPARE(form_->ScrollBox1->horizontalScrollBar()->isVisible(), across);
    QTRY_COMPARE(form_->ScrollBox1->verticalScrollBar()->isVisible(), down);
    // Neither the preview area nor its bars take the focus from the keyboard.
    QTest::keyClick(form_->Memo1, Qt::Key_Tab);
    QTest::keyClick(form_->EditCountH, Qt::Key_Tab);
    QTest::keyClick(form_->EditCountV, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
  }

  void failedOpenKeepsSheetAndPreview() {
    // A sheet has to be open first, so that there is something the failed opens could lose.
    dialogs_->open_answers = {PngSuiteFile("basn0g01.png")};
    form_->Open1->trigger();
    const QImage before = Painted(*form_->Image1);
    QCOMPARE(before.size(), QSize(32, 32));

    const QString missing = folder_->filePath("no such sheet.png");
    dialogs_->open_answers = {missing};
    form_->Open1->trigger();
    QCOMPARE(dialogs_->errors.size(), std::size_t{1});
    QCOMPARE(dialogs_->errors[0].title, RunningApplicationTitle());
    const QString expected_start =
        QString::fromUtf8("ファイル ") + missing + QString::fromUtf8(" は開けません。 ");
    // Just the start is compared, up to the path and the fixed words after it; what follows is
    // left free.
    QVERIFY2(dialogs_->errors[0].text.startsWith(expected_start),
             qPrintable(dialogs_->errors[0].text));
    QCOMPARE(form_->OpenDialogFileName(), missing);  // confirmed, so remembered
    QCOMPARE(form_->Sheet().Width(), 32);
    QCOMPARE(Painted(*form_->Image1), before);

    // A file that is no PNG fails too, and the program goes on.
    const QString not_png = folder_->filePath("text.png");
    WriteFile(not_png, "not a picture");
    dialogs_->open_answers = {not_png};
    form_->Open1->trigger();
    QCOMPARE(dialogs_->errors.size(), std::size_t{2});
    QCOMPARE(Painted(*form_->Image1), before);
  }

  void scenarioRoundTrip() {
    // The text holds what a careless round trip loses: a byte order mark at the start and another
    // alone on a line, characters outside ASCII, a no-break space and a break at the end.
    const QByteArray typed =
        "\xef\xbb\xbfwalk 0 1 2 3 4 5 6 7\r\n\"\xe5\x90\x8d\xe5\x89\x8d\" 1 1 1 1 1 1 1 1\r\n"
        "\xc2\xa0no-break space\r\n\xef\xbb\xbf\r\n";
    const QString source = folder_->filePath("scenario.txt");
    WriteFile(source, typed);
    dialogs_->open_answers = {source};
    form_->OpenScenario1->trigger();
    QVERIFY(dialogs_->errors.empty());
    // Four lines with a break after each leave an empty fifth block; without it the last break
    // would be missing from the saved file.
    QCOMPARE(form_->Memo1->blockCount(), 5);

    const QString copy = folder_->filePath("copy");
    dialogs_->save_answers = {copy};
    form_->SaveScenario1->trigger();
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(dialogs_->save_requests.size(), std::size_t{1});
    // The save dialog starts empty although a scenario was opened, so the open path is not offered
    // for saving.
    QCOMPARE(dialogs_->save_requests[0], QString());
    QCOMPARE(form_->SaveDialogFileName(), copy);
    // The bytes have to match exactly. Qt's toPlainText() turns a no-break space into a plain one,
    // so a save that relied on it alone would fail here.
    QCOMPARE(ReadFile(copy), typed);

    // Lone LF and CR breaks come back as CR LF.
    WriteFile(source, "a\nb\rc");
    dialogs_->open_answers = {source};
    form_->OpenScenario1->trigger();
    dialogs_->save_answers = {copy};
    form_->SaveScenario1->trigger();
    // The second save offers the path confirmed in the first one.
    QCOMPARE(dialogs_->save_requests.back(), copy);
    QCOMPARE(ReadFile(copy), QByteArray("a\r\nb\r\nc"));
  }

  void cancelledScenarioDialogsChangeNothing() {
    form_->Memo1->setPlainText("kept 0 0 0 0 0 0 0 0");
    // An empty string in the queue is a cancelled dialog.
    dialogs_->open_answers = {QString()};
    form_->OpenScenario1->trigger();
    dialogs_->save_answers = {QString()};
    form_->SaveScenario1->trigger();
    QCOMPARE(form_->Memo1->toPlainText(), QString("kept 0 0 0 0 0 0 0 0"));
    QCOMPARE(form_->OpenDialogFileName(), QString());
    QCOMPARE(form_->SaveDialogFileName(), QString());
    QVERIFY(dialogs_->errors.empty());
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(QDir(folder_->path()).isEmpty());
  }

  void saveIntoMissingFolderShowsCreateFailure() {
    const QString path = folder_->filePath("no folder/scenario.txt");
    dialogs_->save_answers = {path};
    form_->SaveScenario1->trigger();
    QCOMPARE(dialogs_->errors.size(), std::size_t{1});
    QVERIFY2(dialogs_->errors[0].text.startsWith(QString::fromUtf8("ファイル \"") + path +
                                                 QString::fromUtf8("\" を作成できません。")),
             qPrintable(dialogs_->errors[0].text));
  }

  void editorLinesFollowTheDisplayedRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    // An empty document still has one block, yet it has to give no editor line; in the same way
    // the empty block after a final break is not counted.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line") << "a" << 1;
    QTest::newRow("a break at the end adds nothing") << "a\n" << 1;
    QTest::newRow("two breaks leave one empty line") << "a\n\n" << 2;
    QTest::newRow("empty lines inside count") << "\n\nb" << 3;
  }
  void editorLinesFollowTheDisplayedRows() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    form_->Memo1->setPlainText(text);
    QCOMPARE(form_->Memo1->EditorLines().size(), std::size_t(lines));
  }

  void longLineWrapsIntoSeveralEditorLines() {
    QString line = "dance";
    // Adds 150 times two characters to "dance", which makes 305, too long for one row of the
    // editor.
    for (int i = 0; i < 150; ++i) line += QString(" %1").arg(i % 8);
    form_->Memo1->setPlainText(line + "\nnext 0 1 2 3 4 5 6 7");
    const std::vector<std::string> rows = form_->Memo1->EditorLines();
    QVERIFY2(rows.size() >= 3, qPrintable(QString::number(rows.size())));
    std::string joined;
    // Joins all rows but the last, which belongs to the second line. The rows are joined with
    // nothing between them, so the space at which a row wraps has to be kept in one of them.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) joined += rows[i];
    QCOMPARE(QString::fromStdString(joined), line);  // wrapping loses and adds nothing
    QCOMPARE(rows.back(), std::string("next 0 1 2 3 4 5 6 7"));

    // A word longer than the row is broken too.
    form_->Memo1->setPlainText(QString(400, QChar('x')));
    QVERIFY(form_->Memo1->EditorLines().size() >= 2);
  }

  void exportWritesTheDanceSet() {
    dialogs_->open_answers = {PngSuiteFile("basn6a08.png")};
    form_->Open1->trigger();
    form_->EditCountH->setText("4");
    // The leading $ is accepted in a count: the picture's height below fits only if $4 is read as
    // 4, with 32 / 4 = 8 pixels to a cell.
    form_->EditCountV->setText("$4");
    // 4 × 4 cells have the indices 0 to 15, so the last line begins with the highest valid one.
    // The empty line between is skipped but keeps its row in the picture.
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7\n\njump 15 14 13 12 11 10 9 8");
    const QString out = folder_->filePath("out");
    QVERIFY(QDir().mkdir(out));
    dialogs_->folder_answers = {out};
    form_->Export1->trigger();
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(dialogs_->folder_instructions.size(), std::size_t{1});
    QCOMPARE(dialogs_->folder_instructions[0], QString("Select export folder"));
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    // "Done." as it stands, then the empty row the skipped line leaves.
    QCOMPARE(dialogs_->messages[0].text,
             QString("Done.\nline 2 was skipped: row 2 of dance.png is empty, and dance.txt "
                     "lists the names of the other lines only"));
    QCOMPARE(dialogs_->messages[0].title, RunningApplicationTitle());
    // Two names against three rows of 8 pixels in dance.png: the skipped line has a row there but
    // no name here.
    QCOMPARE(ReadFile(out + "/dance.txt"), QByteArray("walk\r\njump\r\n"));
    const QImage dance(out + "/dance.png");
    QCOMPARE(dance.size(), QSize(8 * 8, 3 * 8));  // three editor lines of 8 x 8 cells
    // An override cursor applies to the whole application, so the export has to take back one it
    // sets.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void cancelledExportWritesNothing() {
    dialogs_->open_answers = {PngSuiteFile("basn6a08.png")};
    form_->Open1->trigger();
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7");
    dialogs_->folder_answers = {QString()};
    form_->Export1->trigger();
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(dialogs_->errors.empty());
    QVERIFY(QDir(folder_->path()).isEmpty());
  }

  void exportReportsItsOwnMessages() {
    dialogs_->open_answers = {PngSuiteFile("basn6a08.png")};
    form_->Open1->trigger();
    form_->EditCountH->setText("zero");
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7");
    dialogs_->folder_answers = {folder_->path()};
    form_->Export1->trigger();
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    // The message as it stands, then what to mend.
    QCOMPARE(dialogs_->messages[0].text,
             QString::fromUtf8("wrong parameter.\nH \"zero\" is not an integer: H and V count "
                               "cells, H from 1 to 32 and V from 1 to 32 for this sheet of 32 × "
                               "32 pixels"));
    // A folder was chosen, so this shows that the counts are checked before anything is written.
    QVERIFY(QDir(folder_->path()).isEmpty());

    // A syntax error names the line, the token and the reason, and the caret
    // goes to that line.
    form_->EditCountH->setText("4");
    form_->EditCountV->setText("4");
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7\n\nfar 0 0 0 0 0 16 0 0");
    dialogs_->folder_answers = {folder_->path()};
    form_->Export1->trigger();
    QCOMPARE(dialogs_->messages.size(), std::size_t{2});
    QCOMPARE(dialogs_->messages[1].text,
             QString::fromUtf8("Script syntax error.\nline 3: frame index 16 names a cell "
                               "outside the 4 × 4 grid (frame indices 0 to 15)"));
    QCOMPARE(form_->Memo1->textCursor().blockNumber(), 2);
    QVERIFY(QDir(folder_->path()).isEmpty());
  }

 private:
  std::unique_ptr<QTemporaryDir> folder_;  // fresh for each test
  std::unique_ptr<testing::AnsweredDialogs> dialogs_;
  // Declared after dialogs_, so it is also destroyed before it when the test object itself goes.
  std::unique_ptr<TForm1> form_;
};

}  // namespace velmora

// Makes the QApplication the widgets need and runs the private slots in the order they are
// declared. The .moc file is included below because the class with Q_OBJECT stands in a source
// file, not in a header.
QTEST_MAIN(velmora::MainFormTest)
#include "mainform_test.moc"
