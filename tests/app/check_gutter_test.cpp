// The check gutter inside the scenario editor: a mark per displayed row that
// agrees with how the export reads that editor line, a wrapped line's rows
// joined and each read by itself, tooltips with the name or the reason, the
// counts followed, and a keystroke that reads one block again, not all.
#include "app/editor/check_gutter.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include "app/editor/editor_rows.h"
#include "app/editor/row_checks.h"
#include "core/line_reading.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

Q_DECLARE_METATYPE(velmora::RowMark)

namespace velmora {

class CheckGutterTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(ShowForm());
    // 100 x 50 pixels cut 10 x 5: cells of 10 x 10, frame indices 0 to 49.
    const QString sheet =
        testing::SaveSheet(folder_.path(), "sheet.png", testing::PlaceSheet(QSize(100, 50)));
    QVERIFY(!sheet.isEmpty());
    form_->EditCountH->setText("10");
    form_->EditCountV->setText("5");
    form_->OpenSheetFile(sheet);
    QVERIFY(dialogs_->errors.empty());
  }
  void cleanup() { CloseForm(); }

  void wrapWidthLeavesRoomForTheGutter() {
    CheckGutter* gutter = form_->Memo1->Gutter();
    QVERIFY(gutter->isVisible());
    QCOMPARE(gutter->width(), ScenarioEditor::kGutterWidth);
    QCOMPARE(form_->Memo1->size(), QSize(542, 153));
    const QRect view = form_->Memo1->viewport()->geometry();
    QCOMPARE(view.left(), gutter->geometry().right() + 1);
    QCOMPARE(gutter->height(), view.height());
    // The text wraps at the viewport's width, short of the gutter.
    form_->Memo1->setPlainText(QString(300, QChar('x')));
    const QTextLine first = form_->Memo1->document()->firstBlock().layout()->lineAt(0);
    QVERIFY(first.naturalTextWidth() <= view.width());
  }

  void marksFollowTheExportsReading_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<RowMark>("mark");
    QTest::addColumn<QString>("tip");
    QTest::newRow("scenario line") << "walk 0 1 2 3 4 5 6 49" << RowMark::kScenarioLine
                                   << "line 1: \"walk\", frames 0 1 2 3 4 5 6 49";
    QTest::newRow("cell outside")
        << "far 0 0 0 0 0 0 0 50" << RowMark::kError
        << QString::fromUtf8(
               "line 1: Script syntax error: frame index 50 names a cell outside "
               "the 10 × 5 grid (frame indices 0 to 49)");
    QTest::newRow("not an integer")
        << "bad 0 0 7x 0 0 0 0 0" << RowMark::kError
        << "line 1: Script syntax error: frame index \"7x\" is not an integer (write it in "
           "decimal, such as 12, or hexadecimal, such as $1F)";
    QTest::newRow("eight tokens")
        << "walk 0 1 2 3 4 5 6" << RowMark::kSkipped
        << "line 1: 8 tokens where a scenario line has 9 (a name and eight frame indices): the "
           "export skips it, and its row in dance.png stays transparent";
    QTest::newRow("blanks only") << " \t " << RowMark::kEmpty
                                 << "line 1: no tokens: the export skips it, and its row in "
                                    "dance.png stays transparent";
  }
  void marksFollowTheExportsReading() {
    QFETCH(QString, line);
    QFETCH(RowMark, mark);
    QFETCH(QString, tip);
    form_->Memo1->setPlainText(line);
    const std::vector<CheckGutter::ShownMark> marks = form_->Memo1->Gutter()->ShownMarks();
    QCOMPARE(marks.size(), std::size_t{1});
    QCOMPARE(marks[0].mark, mark);
    QVERIFY(!marks[0].continues && !marks[0].wraps);
    QCOMPARE(form_->Memo1->Gutter()->ToolTipAt(QPoint(8, (marks[0].top + marks[0].bottom) / 2)),
             tip);
  }

  // A long quoted name that wraps: its second row is read as a line of its
  // own, the animation `names"` that the export writes, and the gutter says so.
  void wrappedLineShowsEachRowAsTheExportReadsIt() {
    const QString tail = QStringLiteral("names\" 0 1 2 3 4 5 6 7");
    QString line;
    for (int words = 1; words < 400; ++words) {
      line = "\"" + QStringList(words, QStringLiteral("ab")).join(' ') + " " + tail;
      form_->Memo1->setPlainText(line + "\nfar 0 0 0 0 0 0 0 50");
      const std::vector<RowSpan> rows = RowsOfBlock(form_->Memo1->document()->firstBlock());
      if (rows.size() == 2 && line.mid(rows[1].start) == tail) break;
      line.clear();
    }
    QVERIFY2(!line.isEmpty(), "no word count put the tail alone on the second row");

    const std::vector<CheckGutter::ShownMark> marks = form_->Memo1->Gutter()->ShownMarks();
    QCOMPARE(marks.size(), std::size_t{3});
    QCOMPARE(marks[0].mark, RowMark::kSkipped);  // one unclosed quoted token
    QVERIFY(marks[0].wraps && !marks[0].continues);
    QCOMPARE(marks[1].mark, RowMark::kScenarioLine);
    QVERIFY(marks[1].continues && !marks[1].wraps);
    QCOMPARE(marks[2].mark, RowMark::kError);
    // Each mark is what the export reads in that editor line.
    const std::vector<std::string> lines = form_->Memo1->EditorLines();
    QCOMPARE(lines.size(), marks.size());
    QCOMPARE(ReadEditorLine(lines[1]).Name(), std::string("names\""));

    CheckGutter* gutter = form_->Memo1->Gutter();
    auto tip_of = [&](const CheckGutter::ShownMark& mark) {
      return gutter->ToolTipAt(QPoint(8, (mark.top + mark.bottom) / 2));
    };
    QCOMPARE(tip_of(marks[1]),
             QString("line 2: \"names\"\", frames 0 1 2 3 4 5 6 7\nthis row is read as a line "
                     "of its own because the line above wraps"));
    QVERIFY(
        tip_of(marks[0]).endsWith("this line wraps: only this row is read here, and each row "
                                  "below it is read as a line of its own"));
    QVERIFY(tip_of(marks[2]).startsWith("line 3: Script syntax error: frame index 50"));

    // Painted: the wrap bracket and the continued row's mark in the wrap
    // colour, the error's cross in red.
    const QImage painted = gutter->grab().toImage();
    auto has_colour_in = [&](const CheckGutter::ShownMark& mark, const QColor& colour) {
      for (int y = mark.top; y < mark.bottom; ++y) {
        for (int x = 0; x < painted.width(); ++x) {
          if (painted.pixelColor(x, y) == colour) return true;
        }
      }
      return false;
    };
    QVERIFY(has_colour_in(marks[0], CheckGutter::WrapColour()));
    QVERIFY(has_colour_in(marks[1], CheckGutter::WrapColour()));
    QVERIFY(has_colour_in(marks[2], CheckGutter::MarkColour(RowMark::kError, false)));
    QVERIFY(!has_colour_in(marks[2], CheckGutter::WrapColour()));

    // Export writes that second row as an animation of its own.
    const QString out = folder_.filePath("out");
    QVERIFY(QDir().mkdir(out));
    form_->Memo1->setPlainText(line);
    dialogs_->folder_answers = {out};
    form_->Export1->trigger();
    QFile names(out + "/dance.txt");
    QVERIFY(names.open(QIODevice::ReadOnly));
    QCOMPARE(names.readAll(), QByteArray("names\"\r\n"));
  }

  void countsAreFollowed() {
    form_->Memo1->setPlainText("far 0 0 0 0 0 0 0 50");
    QCOMPARE(form_->Memo1->Gutter()->ShownMarks().at(0).mark, RowMark::kError);
    form_->EditCountV->setText("10");  // cells of 10 x 5: frame indices 0 to 99
    QCOMPARE(form_->Memo1->Gutter()->ShownMarks().at(0).mark, RowMark::kScenarioLine);
    form_->EditCountH->setText("0");
    QCOMPARE(form_->Memo1->Gutter()->ShownMarks().at(0).mark, RowMark::kUnchecked);
    QVERIFY(form_->Memo1->Gutter()
                ->ToolTipAt(QPoint(8, 5))
                .contains("cells not checked: the counts are a wrong parameter, H is 0"));
  }

  void clickPutsTheCaretOnTheRow() {
    form_->Memo1->setPlainText("a 0 0 0 0 0 0 0 0\nb 0 0 0 0 0 0 0 0\nc 0 0 0 0 0 0 0 0");
    const CheckGutter::ShownMark third = form_->Memo1->Gutter()->ShownMarks().at(2);
    QTest::mouseClick(form_->Memo1->Gutter(), Qt::LeftButton, {},
                      QPoint(8, (third.top + third.bottom) / 2));
    QCOMPARE(form_->Memo1->textCursor().blockNumber(), 2);
  }

  void aKeystrokeReadsOnlyItsOwnBlockAgain() {
    QStringList lines;
    for (int i = 0; i < 2000; ++i) lines << QStringLiteral("line%1 0 1 2 3 4 5 6 7").arg(i);
    form_->Memo1->setPlainText(lines.join('\n'));
    form_->Memo1->verticalScrollBar()->setValue(form_->Memo1->verticalScrollBar()->maximum() / 2);
    form_->Memo1->GoToEditorLine(1000);
    form_->Memo1->Gutter()->repaint();
    const long long before = BlocksReadSoFar();
    QTest::keyClick(form_->Memo1, Qt::Key_End);
    QTest::keyClick(form_->Memo1, Qt::Key_Backspace);  // index 7 gone: eight tokens
    form_->Memo1->Gutter()->repaint();
    QCOMPARE(BlocksReadSoFar() - before, 1LL);
    const ScenarioEditor::Row caret = form_->Memo1->CaretRow();
    QCOMPARE(RowChecksOf(caret.block).at(0).reading.kind, LineReading::Kind::kSkipped);
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::CheckGutterTest)
#include "check_gutter_test.moc"
