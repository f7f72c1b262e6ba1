// The preview with its cell grid: the overlay's layout, the cell under the
// pointer at several zoom factors, picture pixels on whole device pixels at
// several device pixel ratios, zoom, picking a cell by double click, and
// the View menu.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/preview/grid_overlay.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

using Rects = QList<QRect>;
// Lets Rects serve as a column type for QTest::addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the velmora namespace.
Q_DECLARE_METATYPE(Rects)

namespace velmora {
namespace {

// Labels as "text@x,y" (the top-left corner of their backing).
QStringList LabelPlaces(const GridOverlayLayout& layout) {
  QStringList places;
  for (const OverlayLabel& label : layout.labels) {
    places << QStringLiteral("%1@%2,%3").arg(label.text).arg(label.box.x()).arg(label.box.y());
  }
  return places;
}

// The layout decides by these metrics whether a label fits its cell, so all layouts in these tests
// are measured with the same font.
QFontMetrics LabelMetrics() { return QFontMetrics(OverlayLabelFont(QFont(), 1)); }

// Lays out the overlay with the whole zoomed picture exposed. Count texts that give no grid return
// an empty layout before LayOutGridOverlay is reached, which is what the "draw nothing" rows
// compare with.
GridOverlayLayout WholeLayout(QSize picture, const char* h, const char* v, int zoom) {
  const std::optional<CellGrid> grid = CellGridOfTexts(h, v, picture.width(), picture.height());
  if (!grid) return {};
  return LayOutGridOverlay(*grid, picture, zoom, QRect(QPoint(0, 0), picture * zoom),
                           LabelMetrics());
}

// One-pixel-wide vertical lines from the top edge. The height is the length of the lines, which
// ends at the grid's closing line and so can be less than the picture's height.
Rects Columns(std::initializer_list<int> xs, int height) {
  Rects lines;
  for (int x : xs) lines << QRect(x, 0, 1, height);
  return lines;
}
// The same for horizontal lines from the left edge, with the width as their length.
Rects Rows(std::initializer_list<int> ys, int width) {
  Rects lines;
  for (int y : ys) lines << QRect(0, y, width, 1);
  return lines;
}

// The environment variable that makes a run of this program the child that
// checks one device pixel ratio.
constexpr char kChildRatio[] = "VELMORA_TEST_CHILD_RATIO";

}  // namespace

// The form is built anew for every test function and data row, so zoom, counts and grid visibility
// start from their defaults each time. Most tests go through OpenSheet, whose picture gives pixels
// colours by their place, so that a wrong pixel can be told from the right one.
class PreviewTest : public QObject, testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void overlayLayout_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("v");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<Rects>("borders");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<Rects>("no_cell");
    // Cells are 128 / 4 = 32 by 96 / 2 = 48. The closing lines would fall on x = 128 and y = 96,
    // just outside the picture, so they are pulled back to 127 and 95.
    QTest::newRow("even: the closing lines lie on the last pixels")
        << QSize(128, 96) << "4"
        << "2" << 1 << Columns({0, 32, 64, 96, 127}, 96) + Rows({0, 48, 95}, 128)
        << QStringList{"0@1,1",  "1@33,1",  "2@65,1",  "3@97,1",
                       "4@1,49", "5@33,49", "6@65,49", "7@97,49"}
        << Rects{};
    // 100 / 3 gives 33, so the grid ends at 3 × 33 = 99. Column 99 is left over: it carries the
    // closing line and is shaded as well. The rows fit evenly, so their last line moves back to
    // 59.
    QTest::newRow("uneven: the column right of the grid belongs to no cell")
        << QSize(100, 60) << "3"
        << "2" << 1 << Columns({0, 33, 66, 99}, 60) + Rows({0, 30, 59}, 100)
        << QStringList{"0@1,1", "1@34,1", "2@67,1", "3@1,31", "4@34,31", "5@67,31"}
        << Rects{QRect(99, 0, 1, 60)};
    // Cells are 127 / 4 = 31 by 97 / 2 = 48 picture pixels, doubled by the zoom to 62 by 96. The
    // grid ends at 248 of 254 and 192 of 194, leaving strips of 6 and 2. The lower strip stops at
    // 248 because the right one already covers the corner. "$2" counts as 2.
    QTest::newRow("uneven both ways at zoom 2")
        << QSize(127, 97) << "4"
        << "$2" << 2 << Columns({0, 62, 124, 186, 248}, 193) + Rows({0, 96, 192}, 249)
        << QStringList{"0@1,1",  "1@63,1",  "2@125,1",  "3@187,1",
                       "4@1,97", "5@63,97", "6@125,97", "7@187,97"}
        << Rects{QRect(248, 0, 6, 194), QRect(0, 192, 248, 2)};
    // 101 columns in 100 pixels would leave each less than a pixel wide.
    QTest::newRow("counts that give no cell draw nothing")
        << QSize(100, 60) << "101"
        << "2" << 1 << Rects{} << QStringList{} << Rects{};
    // The blank after the 3 is enough to make the text no count at all.
    QTest::newRow("integer text only") << QSize(100, 60) << "3 "
                                       << "2" << 1 << Rects{} << QStringList{} << Rects{};
  }
  void overlayLayout() {
    QFETCH(QSize, picture);
    QFETCH(QString, h);
    QFETCH(QString, v);
    QFETCH(int, zoom);
    QFETCH(Rects, borders);
    QFETCH(QStringList, labels);
    QFETCH(Rects, no_cell);
    const GridOverlayLayout layout =
        WholeLayout(picture, h.toLatin1().constData(), v.toLatin1().constData(), zoom);
    // The order is compared too: all vertical lines from left to right, then all horizontal ones
    // from top to bottom.
    QCOMPARE(Rects(layout.borders.begin(), layout.borders.end()), borders);
    QCOMPARE(LabelPlaces(layout), labels);
    QCOMPARE(Rects(layout.no_cell.begin(), layout.no_cell.end()), no_cell);
  }

  // A margin and gaps belong to no cell: shaded, with each cell's closing
  // line on the first pixel after it.
  void overlayWithMarginAndGaps() {
    const QSize picture(15, 10);
    const std::optional<CellGrid> grid = CutIntoCells({3, 2}, 15, 10, {1, 1, 2, 2});
    QVERIFY(grid.has_value());
    QCOMPARE(grid->cell_width, 3);
    const GridOverlayLayout layout =
        LayOutGridOverlay(*grid, picture, 1, QRect(QPoint(0, 0), picture), LabelMetrics());
    Rects borders;
    // The cells are 3 wide and start at 1, 6 and 11, a gap of 2 apart. Each has a line on its
    // first pixel and one just after its last, so the first cell gives 1 and 4.
    for (const int x : {1, 4, 6, 9, 11, 14}) borders << QRect(x, 1, 1, 9);
    // The lines start after the margin at x = 1 and run 14 pixels, up to and including the last
    // closing line at x = 14.
    for (const int y : {1, 4, 6, 9}) borders << QRect(1, y, 14, 1);
    QCOMPARE(Rects(layout.borders.begin(), layout.borders.end()), borders);
    // The vertical strips come first and take the full height: left margin, two gaps, right
    // margin. The horizontal strips follow and span only x = 1 to 13, between the margins.
    QCOMPARE(Rects(layout.no_cell.begin(), layout.no_cell.end()),
             (Rects{QRect(0, 0, 1, 10), QRect(4, 0, 2, 10), QRect(9, 0, 2, 10), QRect(14, 0, 1, 10),
                    QRect(1, 0, 13, 1), QRect(1, 4, 13, 2), QRect(1, 9, 13, 1)}));
    QVERIFY(layout.empty_cells.empty());
  }

  // Rows of cells below the V grid rows are whole cells the export copies;
  // a label is left out until the zoom gives it room.
  void labelsNeedRoomAndCountPastV() {
    const GridOverlayLayout small = WholeLayout(QSize(10, 100), "1", "40", 1);
    QVERIFY(small.labels.empty());
    QCOMPARE(small.borders.size(), std::size_t{2 + 51});  // 2 columns, rows 0 to 50
    QVERIFY(small.no_cell.empty());
    // At zoom 8 the cells of 10 × 2 pixels become 80 × 16, enough for a label in each of the 50
    // rows. The last one starts at 49 × 16 = 784, and its label a pixel further in, at 785.
    const GridOverlayLayout zoomed = WholeLayout(QSize(10, 100), "1", "40", 8);
    QCOMPARE(zoomed.labels.size(), std::size_t{50});
    QCOMPARE(LabelPlaces(zoomed).last(), QString("49@1,785"));
  }

  // Only what is exposed is laid out: a view of a huge sheet of small cells
  // costs what the view shows.
  void overlayCoversOnlyTheView() {
    const QSize picture(8192, 8192);
    // 8192 / 256 makes cells of 32 × 32 pixels, which the numbers below build on.
    const CellGrid grid = *CellGridOfTexts("256", "256", picture.width(), picture.height());
    const QRect view(1000, 200, 540, 280);
    const GridOverlayLayout layout = LayOutGridOverlay(grid, picture, 1, view, LabelMetrics());
    QCOMPARE(layout.borders.size(), std::size_t{17 + 8});  // x = 1024..1536, y = 224..448
    for (const QRect& line : layout.borders) QVERIFY(view.intersects(line));
    // The view touches columns 31 to 48 and rows 6 to 14, 18 by 9 cells, so the bound leaves one
    // row to spare while ruling out a layout of the whole sheet.
    QVERIFY(layout.labels.size() <= 18 * 10);
    for (const OverlayLabel& label : layout.labels) QVERIFY(view.intersects(label.box));
    const QStringList places = LabelPlaces(layout);
    QVERIFY(places.contains(QString("1824@1025,225")));  // row 7, column 32
    // Five digits need more than a cell of 32 device pixels.
    const GridOverlayLayout lower =
        LayOutGridOverlay(grid, picture, 1, view.translated(0, 4000), LabelMetrics());
    // The view now starts at y = 4200, in row 131, where the indices begin at 131 × 256 = 33536.
    QVERIFY(lower.labels.empty());
    // 4000 is 125 whole cells of 32, so the lines fall on the same places within the view and
    // their number must not change.
    QCOMPARE(lower.borders.size(), layout.borders.size());
  }

  void cellUnderThePointer_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("cell");
    // With cells of 33 × 30, pixel (70, 41) lies in column 70 / 33 = 2 and row 41 / 30 = 1, which
    // is frame 1 × 3 + 2 = 5.
    QTest::newRow("zoom 1") << 1 << QPoint(70, 41) << "frame 5: column 2, row 1";
    // The last pixel of the first cell; the next row of data moves one pixel right and down and
    // must land in frame 4.
    QTest::newRow("zoom 3, first cell") << 3 << QPoint(32, 29) << "frame 0: column 0, row 0";
    QTest::newRow("zoom 3, next row and column")
        << 3 << QPoint(33, 30) << "frame 4: column 1, row 1";
    QTest::newRow("zoom 16, last pixel of the grid") << 16 << QPoint(98, 59) << "frame 5";
    // The three columns end at 99, so x = 99 is still in the picture but in no cell.
    QTest::newRow("zoom 16, right of the grid") << 16 << QPoint(99, 10) << "no cell: right";
  }
  void cellUnderThePointer() {
    QFETCH(int, zoom);
    QFETCH(QPoint, pixel);
    QFETCH(QString, cell);
    OpenSheet(QSize(100, 60), "3", "2");
    form_->Image1->SetZoom(zoom);
    // Every device pixel of the picture pixel's square tells the same.
    for (QPoint corner : {QPoint(0, 0), QPoint(zoom - 1, zoom - 1)}) {
      // The added half aims at the middle of the device pixel, so no rounding at its edge can
      // decide the result.
      const QPointF at = QPointF(pixel * zoom + corner) + QPointF(0.5, 0.5);
      QCOMPARE(form_->Image1->PixelAt(at), std::optional<QPoint>(pixel));
      const QString report = form_->Image1->ReportAt(at);
      QVERIFY2(report.startsWith(cell), qPrintable(report));
      // The colour depends on the pixel's place, so the RGBA values in the report prove that the
      // right pixel was read and not just the right coordinates printed.
      const QRgb colour = testing::PlaceColour(pixel.x(), pixel.y());
      QVERIFY2(report.contains(QString("pixel %1, %2: RGBA %3, %4, %5, 255, not the key colour")
                                   .arg(pixel.x())
                                   .arg(pixel.y())
                                   .arg(qRed(colour))
                                   .arg(qGreen(colour))
                                   .arg(qBlue(colour))),
               qPrintable(report));
    }
    // The device pixel after the square belongs to the next picture pixel.
    const QPointF next = QPointF(pixel * zoom + QPoint(zoom, 0)) + QPointF(0.5, 0.5);
    // Only x = 99 has no right neighbour in the 100 pixels; there the pointer is off the picture
    // and no pixel is found.
    QCOMPARE(form_->Image1->PixelAt(next),
             pixel.x() + 1 < 100 ? std::optional<QPoint>(pixel + QPoint(1, 0)) : std::nullopt);
  }

  void reportTellsCellAndKeyColour() {
    OpenSheet(QSize(100, 60), "3", "2");
    // The pixel ranges include both ends, so 0–32 is 33 pixels. The top-left pixel of the test
    // sheet has alpha 0 and is the one reported as the key colour.
    QCOMPARE(form_->Image1->ReportAt(QPointF(0.5, 0.5)),
             QString("frame 0: column 0, row 0\ncell x 0–32, y 0–29 (33 × 30 px)\n"
                     "pixel 0, 0: RGBA 255, 0, 255, 0, the key colour"));
    // A count of 0 gives no grid, yet the pixel under the pointer is still reported.
    form_->EditCountV->setText("0");
    QVERIFY(form_->Image1->ReportAt(QPointF(1.5, 0.5))
                .startsWith("no cells: H and V give none\npixel 1, 0: RGBA 1, 0, 0, 255"));
  }

  void tooltipFollowsThePointer() {
    OpenSheet(QSize(100, 60), "3", "2");
    // At zoom 1 the widget position is the picture pixel, so this is the point that the first row
    // of cellUnderThePointer works out as frame 5.
    QTest::mouseMove(form_->Image1, QPoint(70, 41));
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().startsWith("frame 5: column 2, row 1"), qPrintable(QToolTip::text()));
  }

  // The device pixel rule, each ratio in a run of its own (the ratio is
  // fixed when the program starts).
  void pictureMeetsDevicePixels_data() {
    QTest::addColumn<QString>("ratio");
    QTest::newRow("1") << "1";
    QTest::newRow("1.5") << "1.5";
    QTest::newRow("2") << "2";
  }
  void pictureMeetsDevicePixels() {
    QFETCH(QString, ratio);
    // The test starts its own program again, telling it to run only childChecksDevicePixels, and
    // judges it by exit code and output.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt reads this variable when the application object is created, so it has to be in the
    // child's environment from the start.
    environment.insert("QT_SCALE_FACTOR", ratio);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert(kChildRatio, ratio);
    child.setProcessEnvironment(environment);
    // Error output is merged in, so that a failure message here shows all that the child wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"childChecksDevicePixels"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // The exit code is 0 for a skipped test too. Only this line proves that the child got its
    // ratio and made the checks; it has to match Qt Test's wording, spaces and class name.
    QVERIFY2(output.contains("PASS   : velmora::PreviewTest::childChecksDevicePixels()"),
             output.constData());
  }

  // The child's part: the whole window grabbed at the display's own ratio;
  // every picture pixel is a square of zoom × zoom device pixels, starting
  // on a device pixel boundary, whatever the ratio.
  void childChecksDevicePixels() {
    // In an ordinary run of the program the variable is not set, and the test skips itself.
    const QByteArray wanted = qgetenv(kChildRatio);
    if (wanted.isEmpty()) QSKIP("run by pictureMeetsDevicePixels with a ratio");
    const qreal ratio = wanted.toDouble();
    // Makes sure the scale factor took effect; otherwise the checks would pass at a ratio of 1 and
    // say nothing about the wanted one.
    QCOMPARE(form_->devicePixelRatioF(), ratio);
    // Odd sizes do not divide evenly at a ratio of 1.5: 37 device pixels are about 24.67 logical
    // ones, so a picture sized in whole logical pixels would be stretched.
    const QSize size(37, 23);
    OpenSheet(size, "1", "1");
    // The grid starts visible, so triggering the action once hides it; its lines and labels would
    // cover picture pixels.
    form_->Grid1->trigger();  // the picture alone
    for (int zoom : {1, 3}) {
      form_->Image1->SetZoom(zoom);
      // Lets pending layout and resize events run, so that the position taken below is the one in
      // the grabbed picture.
      QCoreApplication::processEvents();
      const QImage shot = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(shot.devicePixelRatio(), ratio);
      // At 1.5 the widget's corner can fall between device pixels: a logical 25 is 37.5. The
      // picture is expected from the rounded place, here 38.
      const QPointF corner = QPointF(form_->Image1->mapTo(form_.get(), QPoint(0, 0))) * ratio;
      const QPoint origin(qRound(corner.x()), qRound(corner.y()));
      for (int y = 0; y < size.height() * zoom; ++y) {
        for (int x = 0; x < size.width() * zoom; ++x) {
          const QRgb shown = shot.pixel(origin + QPoint(x, y));
          // Whole-number division maps each square to its pixel: at zoom 3, device pixels 3, 4 and
          // 5 all belong to picture pixel 1.
          const QRgb expected = testing::PlaceColour(x / zoom, y / zoom);
          if (shown != expected) {
            QFAIL(qPrintable(QString("zoom %1: device pixel %2,%3 shows %4, not %5")
                                 .arg(zoom)
                                 .arg(x)
                                 .arg(y)
                                 .arg(shown, 8, 16)
                                 .arg(expected, 8, 16)));
          }
        }
      }
      // The widget holds the whole picture, and the pointer finds each pixel.
      QVERIFY(form_->Image1->width() * ratio >= size.width() * zoom);
      QVERIFY(form_->Image1->height() * ratio >= size.height() * zoom);
      // Goes the way back from device pixels to a widget position. The difference of origin and
      // corner is what rounding shifted the picture within the widget; the half pixel taken off
      // aims at the middle of the last device pixel, and the division makes it logical.
      const QPointF last = (QPointF(origin) - corner +
                            QPointF(size.width() * zoom - 0.5, size.height() * zoom - 0.5)) /
                           ratio;
      QCOMPARE(form_->Image1->PixelAt(last),
               std::optional<QPoint>(QPoint(size.width() - 1, size.height() - 1)));
    }
  }

  void zoomCommandsStepThroughWholeFactors() {
    OpenSheet(QSize(40, 30), "1", "1");
    QList<int> seen;
    // Seven steps reach the top factor of 16; the other two check that zooming in further leaves
    // it there.
    for (int i = 0; i < 9; ++i) {
      form_->ZoomIn1->trigger();
      seen << form_->Image1->Zoom();
    }
    QCOMPARE(seen, (QList<int>{2, 3, 4, 6, 8, 12, 16, 16, 16}));
    QCOMPARE(form_->Image1->size(), QSize(40 * 16, 30 * 16));
    // The picture's middle went to the middle of the view.
    const QPoint centre = form_->ScrollBox1->viewport()->rect().center();
    // The scroll value plus half the view is the picture place shown in the middle, which should
    // be 40 × 16 / 2 = 320 across and 30 × 16 / 2 = 240 down. Two pixels are allowed for rounding.
    QVERIFY(qAbs(form_->ScrollBox1->horizontalScrollBar()->value() + centre.x() - 320) <= 2);
    QVERIFY(qAbs(form_->ScrollBox1->verticalScrollBar()->value() + centre.y() - 240) <= 2);
    form_->ZoomOut1->trigger();
    QCOMPARE(form_->Image1->Zoom(), 12);
    form_->ActualSize1->trigger();
    QCOMPARE(form_->Image1->Zoom(), 1);
    // Already at 1, the lowest factor, so the command must change nothing.
    form_->ZoomOut1->trigger();
    QCOMPARE(form_->Image1->Zoom(), 1);
    QCOMPARE(form_->Image1->size(), QSize(40, 30));
  }

  void viewShortcutsWorkWhileTyping() {
    OpenSheet(QSize(40, 30), "1", "1");
    // The keys below go to the editor, which must hold the focus for this to be a test of typing.
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    auto press = [&](int key) {
      QTest::keyClick(form_->Memo1, Qt::Key(key), Qt::ControlModifier);
      return form_->Image1->Zoom();
    };
    // Both Ctrl+= and Ctrl++ zoom in, so each moves one step: 1 to 2, then 2 to 3.
    QCOMPARE(press(Qt::Key_Equal), 2);
    QCOMPARE(press(Qt::Key_Plus), 3);
    QCOMPARE(press(Qt::Key_Minus), 2);
    QCOMPARE(press(Qt::Key_0), 1);
    QVERIFY(form_->Image1->GridVisible());
    press(Qt::Key_G);
    QVERIFY(!form_->Image1->GridVisible());
    QVERIFY(!form_->Grid1->isChecked());
    QVERIFY(form_->Memo1->toPlainText().isEmpty());  // nothing was typed
  }

  void ctrlWheelZoomsAboutThePointer() {
    OpenSheet(QSize(1200, 800), "1", "1");
    QScrollBar* across = form_->ScrollBox1->horizontalScrollBar();
    QScrollBar* down = form_->ScrollBox1->verticalScrollBar();
    // The scroll range follows the picture's size only once the layout has run; a value set
    // earlier would be cut down to the old range.
    QTRY_VERIFY(across->maximum() > 0);
    across->setValue(100);
    down->setValue(50);
    const QPoint pointer(200, 100);  // in the view: picture pixel (300, 150)
    auto wheel = [&](int delta) {
      // Built by hand to give the exact angle: 120 is one notch of a common wheel. It goes to the
      // viewport, so the pointer's position is counted from the view's corner.
      QWheelEvent event(pointer, form_->ScrollBox1->viewport()->mapToGlobal(pointer), QPoint(),
                        QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                        false);
      QApplication::sendEvent(form_->ScrollBox1->viewport(), &event);
    };
    wheel(120);
    QCOMPARE(form_->Image1->Zoom(), 2);
    // Picture pixel (300, 150) now lies at (600, 300) and has to stay under the pointer at (200,
    // 100), which leaves scroll values of 400 and 200.
    QCOMPARE(across->value(), 300 * 2 - 200);
    QCOMPARE(down->value(), 150 * 2 - 100);
    wheel(-60);  // half a notch does nothing yet
    QCOMPARE(form_->Image1->Zoom(), 2);
    // The two halves add up to a full notch back, so the part turned before must have been kept
    // between events.
    wheel(-60);
    QCOMPARE(form_->Image1->Zoom(), 1);
    QCOMPARE(across->value(), 100);
    QCOMPARE(down->value(), 50);
  }

  void doubleClickWritesTheFrameIndex() {
    OpenSheet(QSize(100, 60), "3", "2");
    form_->Memo1->setPlainText("walk");
    // setPlainText leaves the cursor at the start, and the index is written where the cursor
    // stands.
    form_->Memo1->moveCursor(QTextCursor::End);
    auto pick = [&](QPoint pixel) {
      QTest::mouseDClick(form_->Image1, Qt::LeftButton, Qt::NoModifier, pixel);
    };
    // With cells of 33 × 30, this is frame 0 and the next pick frame 5. Each gets a blank before
    // it, since the text ahead does not end in one.
    pick(QPoint(5, 5));
    pick(QPoint(70, 41));
    QCOMPARE(form_->Memo1->toPlainText(), QString("walk 0 5"));
    QTest::keyClick(form_->Memo1, Qt::Key_Return);
    pick(QPoint(40, 10));  // a line's start needs no blank
    QTest::keyClicks(form_->Memo1, " ");
    pick(QPoint(40, 40));  // nor does a blank
    form_->Grid1->trigger();
    pick(QPoint(10, 40));  // picking works with the grid hidden too
    pick(QPoint(99, 5));   // a pixel of no cell picks nothing
    // The second line comes from (40, 10) in frame 1, (40, 40) in frame 1 × 3 + 1 = 4 and (10, 40)
    // in frame 3; (99, 5) adds neither a number nor a blank.
    QCOMPARE(form_->Memo1->toPlainText(), QString("walk 0 5\n1 4 3"));
  }

  void gridFollowsTheCountEdits() {
    QVERIFY(!form_->Image1->Grid().has_value());  // no sheet
    OpenSheet(QSize(128, 96), "1", "1");
    QCOMPARE(form_->Image1->Grid()->cell_width, 128);
    form_->EditCountH->setFocus();
    // With the old text selected, typing replaces it; otherwise the 4 would join the 1 already
    // there.
    form_->EditCountH->selectAll();
    QTest::keyClicks(form_->EditCountH, "4");
    QCOMPARE(form_->Image1->Grid()->cell_width, 32);
    QTest::keyClicks(form_->EditCountH, "x");
    // The edit now reads "4x", which is no count, so the grid goes at once instead of staying at
    // the last good value.
    QVERIFY(!form_->Image1->Grid().has_value());
  }

  void viewMenu() {
    const QList<QAction*> bar = form_->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[1], form_->View1->menuAction());
    QCOMPARE(form_->View1->title(), QString("&View"));
    const QList<QAction*> items = form_->View1->actions();
    const QStringList captions = {"&Grid",        "", "&Zoom In",   "Z&oom Out",
                                  "&Actual Size", "", "&Play Line", "&Workbench"};
    // Runs in step with the captions, so a new menu item needs an entry at the same place in both
    // lists. The order of two keys for one item counts as well.
    const QList<QList<QKeySequence>> keys = {{QKeySequence("Ctrl+G")},
                                             {},
                                             {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")},
                                             {QKeySequence("Ctrl+-")},
                                             {QKeySequence("Ctrl+0")},
                                             {},
                                             {QKeySequence("F5")},
                                             {QKeySequence("Ctrl+B")}};
    // Has to come before the loop, which uses the menu's indices in both lists.
    QCOMPARE(items.size(), captions.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
      QCOMPARE(items[i]->text(), captions[i]);
      QCOMPARE(items[i]->shortcuts(), keys[i]);
    }
    QVERIFY(form_->Grid1->isCheckable());
    QVERIFY(form_->Grid1->isChecked());
    // Alt+V opens the menu, G turns the grid off.
    QTest::keyClick(form_.get(), Qt::Key_V, Qt::AltModifier);
    // The menu has to be open before the next key is sent to it, as the letter alone works only in
    // an open menu.
    QTRY_VERIFY(form_->View1->isVisible());
    QTest::keyClick(form_->View1, Qt::Key_G);
    QTRY_VERIFY(!form_->Image1->GridVisible());
  }

 private:
  // Saves a test sheet of this size and opens it with the counts already in the edits, so the grid
  // is right from the first moment. The file name is the same each time, so a second call in one
  // test would overwrite the first sheet.
  void OpenSheet(QSize size, const QString& h, const QString& v) {
    const QString path = testing::SaveSheet(folder_.path(), "sheet.png", testing::PlaceSheet(size));
    QVERIFY(!path.isEmpty());
    form_->EditCountH->setText(h);
    form_->EditCountV->setText(v);
    form_->OpenSheetFile(path);
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(form_->Sheet().Width(), size.width());
  }
};

}  // namespace velmora

// The child started by pictureMeetsDevicePixels is this same program and enters through the same
// main.
VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::PreviewTest)
#include "preview_test.moc"
