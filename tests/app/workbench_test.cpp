// View > Workbench: the strip's thumbnails are the line's band of dance.png,
// a click on a cell writes its index into the current slot of the caret's
// line (that token only, one undo step each), the view fits and zooms, and
// the line list follows the editor with the gutter's verdicts.
#include "app/workbench/workbench.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBlock>
#include <QtTest>

#include "app/editor/check_gutter.h"
#include "app/player/line_frames.h"
#include "app/player/line_player.h"
#include "app/workbench/line_list.h"
#include "app/workbench/line_strip.h"
#include "app/workbench/sheet_view.h"
#include "imaging/tpng_object.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

// 64 × 32 pixels for 4 × 2 cells of 16 × 16, alpha varying from pixel to
// pixel (0 included), or a key-colour sheet with magenta in many places.
QImage TestSheet(bool alpha) {
  QImage picture =
      testing::PlaceSheet(QSize(64, 32), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb p = picture.pixel(x, y);
      if (alpha) {
        picture.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 37 + y * 11) & 0xff));
      } else if ((x + y) % 5 == 0) {
        picture.setPixel(x, y, qRgb(255, 0, 255));
      }
    }
  }
  return picture;
}

// A band of a dance.png as straight RGBA, read by the program's own decoder.
QImage Band(const QString& path, int band, QSize cell) {
  TPNGObject png;
  png.LoadPngFile(path.toStdString());
  QImage image(8 * cell.width(), cell.height(), QImage::Format_ARGB32);
  for (int y = 0; y < cell.height(); ++y) {
    const std::uint8_t* bgr = png.ColourRow(band * cell.height() + y);
    const std::uint8_t* alpha = png.AlphaRow(band * cell.height() + y);
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgba(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x], alpha[x]));
    }
  }
  return image;
}

}  // namespace

class WorkbenchTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void stripIsTheLinesBandOfDancePng_data() {
    QTest::addColumn<bool>("alpha");
    QTest::newRow("alpha sheet") << true;
    QTest::newRow("key-colour sheet") << false;
  }
  void stripIsTheLinesBandOfDancePng() {
    QFETCH(bool, alpha);
    OpenSheet(TestSheet(alpha));
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\nwalk 7 6 5 4 3 $2 1 0");
    form_->Memo1->GoToEditorLine(1);
    form_->Workbench1->trigger();
    Workbench* bench = form_->Bench1;
    QVERIFY(bench->isVisible());
    const QString out = folder_.filePath(alpha ? "alpha" : "key");
    QVERIFY(QDir().mkdir(out));
    dialogs_->folder_answers = {out};
    form_->Export1->trigger();
    QCOMPARE(dialogs_->messages.back().text, QString("Done."));
    const QImage band = Band(out + "/dance.png", 1, QSize(16, 16));
    for (int slot = 0; slot < LineStrip::kSlots; ++slot) {
      QCOMPARE(bench->Strip()->SlotFrame(slot), band.copy(16 * slot, 0, 16, 16));
    }
    QCOMPARE(bench->Strip()->SlotIndex(5), QString("$2"));
    // The player is the workbench's, on the same line.
    QCOMPARE(form_->Player1->parentWidget()->window(), bench);
    QCOMPARE(form_->Player1->FrameOfSlot(3), bench->Strip()->SlotFrame(3));
  }

  void clicksWriteIndicesIntoTheCaretsLine() {
    OpenSheet(TestSheet(true));
    const std::string start = "\"a b\"  0\t1 2 3 4 5 6 7  \r\nnext 1";
    form_->Memo1->SetScenarioText(start);
    form_->Memo1->GoToEditorLine(0);
    form_->Workbench1->trigger();
    Workbench* bench = form_->Bench1;
    SheetView* view = bench->View();
    QTRY_VERIFY(view->Grid().has_value());
    // A full line starts at its first slot.
    QCOMPARE(bench->Strip()->Current(), 0);
    ClickCell(view, 5);
    ClickCell(view, 6);
    ClickCell(view, 7);
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("\"a b\"  5\t6 7 3 4 5 6 7  \r\nnext 1"));
    QCOMPARE(bench->Strip()->Current(), 3);
    QCOMPARE(bench->Strip()->SlotIndex(2), QString("7"));
    QVERIFY(!bench->Strip()->SlotFrame(2).isNull());
    // One undo step each.
    form_->Memo1->undo();
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("\"a b\"  5\t6 2 3 4 5 6 7  \r\nnext 1"));
    form_->Memo1->undo();
    form_->Memo1->undo();
    QCOMPARE(form_->Memo1->ScenarioText(), start);

    // A line with fewer indices grows by the next one; Enter on the
    // selected cell writes it too.
    form_->Memo1->GoToEditorLine(1);
    QCOMPARE(bench->Strip()->Current(), 1);
    ClickCell(view, 4);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);  // from cell 4 to cell 4 (last row)
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);    // to cell 0
    QCOMPARE(view->Selected(), std::optional<std::int64_t>(0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(form_->Memo1->ScenarioText(),
             std::string("\"a b\"  0\t1 2 3 4 5 6 7  \r\nnext 1 4 0"));
  }

  // Thumbnails kept from one click to the next are those the line's frames
  // give now: after clicks, after new counts, after the sheet is opened again.
  void keptThumbnailsAreTheFramesOfNow() {
    OpenSheet(TestSheet(true));
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7");
    form_->Memo1->GoToEditorLine(0);
    form_->Workbench1->trigger();
    Workbench* bench = form_->Bench1;
    QTRY_VERIFY(bench->View()->Grid().has_value());
    const auto expect_fresh = [&] {
      const CheckGrid& grid = form_->Memo1->Gutter()->Grid();
      QVERIFY(grid.bounds.has_value());
      for (int slot = 0; slot < LineStrip::kSlots; ++slot) {
        const int frame = bench->Strip()->SlotIndex(slot).toInt();
        QCOMPARE(bench->Strip()->SlotFrame(slot),
                 ComposeLineFrame(form_->Sheet(), *grid.bounds, frame));
      }
    };
    for (const int frame : {7, 6, 5}) ClickCell(bench->View(), frame);
    expect_fresh();
    form_->EditCountH->setText("8");  // cells of 8 x 16: every thumbnail changes
    expect_fresh();
    form_->EditCountH->setText("4");
    QImage other = TestSheet(false);
    other.fill(qRgb(10, 200, 30));
    OpenSheet(other);  // the same size and grid, other pixels
    expect_fresh();
  }

  // A click paints again only what changed; the screen shows what a full
  // painting shows.
  void aClickLeavesTheScreenAsAFullPainting() {
    OpenSheet(TestSheet(true));
    form_->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7");
    form_->Memo1->GoToEditorLine(0);
    form_->Workbench1->trigger();
    Workbench* bench = form_->Bench1;
    QVERIFY(QTest::qWaitForWindowExposed(bench));
    QTRY_VERIFY(bench->View()->Grid().has_value());
    for (const int frame : {2, 5, 1}) {
      ClickCell(bench->View(), frame);
      QApplication::processEvents();
    }
    for (QWidget* widget :
         {static_cast<QWidget*>(bench->View()), static_cast<QWidget*>(bench->Strip())}) {
      const QImage full = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect at(widget->mapTo(bench, QPoint(0, 0)), widget->size());
      const QImage shown = bench->screen()
                               ->grabWindow(bench->winId(), at.x(), at.y(), at.width(), at.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      if (shown.size() != full.size()) QSKIP("this platform cannot grab the window's pixels");
      QCOMPARE(shown, full);
    }
  }

  void anEmptyLineIsBegunAsANewLine() {
    OpenSheet(TestSheet(true));
    form_->Memo1->SetScenarioText("a 0 1 2 3 4 5 6 7\r\n");
    form_->Memo1->moveCursor(QTextCursor::End);
    form_->Workbench1->trigger();
    Workbench* bench = form_->Bench1;
    QCOMPARE(bench->Strip()->Current(), 0);
    for (const int frame : {3, 2, 1, 0, 7, 6, 5, 4}) ClickCell(bench->View(), frame);
    QCOMPARE(form_->Memo1->ScenarioText(),
             std::string("a 0 1 2 3 4 5 6 7\r\nline2 3 2 1 0 7 6 5 4"));
    QCOMPARE(bench->Lines()->count(), 2);
    QVERIFY(bench->Lines()->item(1)->text().startsWith("line 2: \"line2\", frames 3 2 1 0"));
    QCOMPARE(form_->Player1->Line().line_index, 1);
    QVERIFY(form_->Player1->Line().Playable());
  }

  void lineListFollowsAndMovesTheCaret() {
    OpenSheet(TestSheet(true));
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\nhalf 1 2\nbad 0 0 0 0 0 0 0 99");
    form_->Workbench1->trigger();
    LineList* lines = form_->Bench1->Lines();
    QCOMPARE(lines->count(), 3);
    QVERIFY(lines->item(2)->text().startsWith("line 3: "));
    QVERIFY(lines->item(2)->text().contains("99"));
    lines->setCurrentRow(2);
    QCOMPARE(form_->Memo1->textCursor().blockNumber(), 2);
    QTest::keyClick(form_->Memo1, Qt::Key_End);
    QTest::keyClick(form_->Memo1, Qt::Key_Backspace);
    QTest::keyClick(form_->Memo1, Qt::Key_Backspace);
    QVERIFY(!lines->item(2)->text().contains("99"));
  }

  void viewFitsZoomsAndPans() {
    OpenSheet(TestSheet(true));
    form_->Workbench1->trigger();
    SheetView* view = form_->Bench1->View();
    view->resize(400, 300);
    view->Fit();
    // 64 × 32 fits six times whole into 400 × 300.
    QCOMPARE(view->ZoomText(), QString::fromUtf8("Fit · 600 %"));
    view->ZoomIn();
    QCOMPARE(view->ZoomText(), QString::fromUtf8("8 ×"));
    view->ZoomIn();
    view->ZoomIn();
    QCOMPARE(view->ZoomText(), QString::fromUtf8("16 ×"));
    // Zooming keeps the middle in the middle: the sheet's middle (32, 16).
    QCOMPARE(view->Origin(), QPointF(200 - 32 * 16, 150 - 16 * 16));
    const QPointF before = view->Origin();
    view->PanBy(QPoint(-20, -10));
    QCOMPARE(view->Origin(), before + QPointF(-20, -10));
    for (int i = 0; i < 10 && !view->Fitted(); ++i) view->ZoomOut();
    QVERIFY(view->Fitted());
    // A sheet larger than the view fits below 100 %.
    view->setMinimumSize(1, 1);
    view->resize(32, 400);
    view->Fit();
    QCOMPARE(view->ZoomText(), QString::fromUtf8("Fit · 50 %"));
    // The cell under the pointer is the hovered one.
    view->resize(400, 300);
    view->Fit();
    const QPoint middle = view->CellRect(6).center().toPoint();
    QMouseEvent move(QEvent::MouseMove, QPointF(middle), view->mapToGlobal(QPointF(middle)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QCOMPARE(view->Hovered(), std::optional<std::int64_t>(6));
    QCOMPARE(view->FrameAt(middle), std::optional<std::int64_t>(6));
  }

 private:
  static void ClickCell(SheetView* view, std::int64_t frame) {
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      view->CellRect(frame).center().toPoint());
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::WorkbenchTest)
#include "workbench_test.moc"
