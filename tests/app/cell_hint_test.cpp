// The hint beside the count edits: its texts for every kind of count, the
// key colour or kept alpha, that it fits its place, and that it follows the
// edits as the user types.
#include "app/window/cell_hint.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {

// QObject has to stay the first base, as moc requires. ShownForm supplies the form, the answered
// dialogs and the folder used below.
class CellHintTest : public QObject, testing::ShownForm {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, so no sheet or count carries over. If it fails,
  // QtTest skips that test's body.
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void hintTexts_data() {
    // The counts are strings because they are typed into the edits as text, which lets rows hold
    // hexadecimal or invalid input.
    QTest::addColumn<QSize>("sheet");  // empty: none opened
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("v");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("key");
    QTest::newRow("no sheet") << QSize() << false << "4"
                              << "2"
                              << "no sheet" << false << "";
    QTest::newRow("even") << QSize(128, 96) << true << "4"
                          << "2"
                          << "cells 32 × 48 px" << false << "alpha kept";
    // $10 is 16, and 128 / 16 = 8.
    QTest::newRow("hexadecimal count") << QSize(128, 96) << false << "$10"
                                       << "2"
                                       << "cells 8 × 48 px" << false << "#FF00FF";
    // The counts divide the sheet evenly, yet the hint warns: 128 / 32 = 4 and 96 / 32 = 3 leave
    // cells too small to be meant.
    QTest::newRow("pixel sizes typed as counts")
        << QSize(128, 96) << true << "32"
        << "32"
        << "cells of 4 × 3 px: H and V count cells, not pixels" << true << "alpha kept";
    // The counter-case to the row above: higher counts, but 2048 / 256 = 8 pixels a cell, so no
    // warning.
    QTest::newRow("many small cells that are no mistake") << QSize(2048, 2048) << false << "256"
                                                          << "256"
                                                          << "cells 8 × 8 px" << false << "#FF00FF";
    // 127 = 4 × 31 + 3 and 97 = 2 × 48 + 1, so both leftovers are named in one sentence.
    QTest::newRow("uneven both ways")
        << QSize(127, 97) << false << "4"
        << "2"
        << "cells 31 × 48 px: 3 px on the right and 1 px at the bottom belong to no cell" << true
        << "#FF00FF";
    // 100 = 3 × 33 + 1: a single pixel also takes the singular "belongs".
    QTest::newRow("one pixel on the right")
        << QSize(100, 60) << false << "3"
        << "2"
        << "cells 33 × 30 px: 1 px on the right belongs to no cell" << true << "#FF00FF";
    QTest::newRow("rows at the bottom")
        << QSize(100, 62) << false << "4"
        << "3"
        << "cells 25 × 20 px: 2 px at the bottom belong to no cell" << true << "#FF00FF";
    // The upper limits are the sheet's own width and height, where a cell would be one pixel. An
    // invalid count gives this text without the warning flag.
    QTest::newRow("zero") << QSize(128, 96) << false << "0"
                          << "2"
                          << "H and V count cells: whole numbers from 1 to 128 and 96" << false
                          << "#FF00FF";
    QTest::newRow("not integer text")
        << QSize(128, 96) << false << "4"
        << "two"
        << "H and V count cells: whole numbers from 1 to 128 and 96" << false << "#FF00FF";
    // One above the limit of 128.
    QTest::newRow("more cells than pixels")
        << QSize(128, 96) << false << "129"
        << "1"
        << "H and V count cells: whole numbers from 1 to 128 and 96" << false << "#FF00FF";
  }
  void hintTexts() {
    QFETCH(QSize, sheet);
    QFETCH(bool, alpha);
    QFETCH(QString, h);
    QFETCH(QString, v);
    QFETCH(QString, text);
    QFETCH(bool, warning);
    QFETCH(QString, key);
    // A default QSize is -1 × -1, which counts as empty.
    if (!sheet.isEmpty()) {
      const QImage picture =
          testing::PlaceSheet(sheet, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      form_->OpenSheetFile(testing::SaveSheet(folder_.path(), "sheet.png", picture));
      // A failed opening is caught here instead of surfacing below as a puzzling hint mismatch.
      QVERIFY(dialogs_->errors.empty());
    }
    form_->EditCountH->setText(h);
    form_->EditCountV->setText(v);
    // Read straight after setText, with no event loop run in between, so the hint has to be up to
    // date by the time setText returns.
    const HintLine& line = *form_->HintLine1;
    QCOMPARE(line.Hint().text, text);
    QCOMPARE(line.Hint().warning, warning);
    QCOMPARE(line.KeyText(), key);
    // Shown whole, in at most two lines, the key part beside it.
    QVERIFY(line.ShownLines().size() <= 2);
    // Joining the lines with a space must give back the full text, which proves that nothing was
    // cut off or shortened.
    QCOMPARE(line.ShownLines().join(' '), text);
  }

  void keyPartExplainsItself() {
    form_->OpenSheetFile(
        testing::SaveSheet(folder_.path(), "key.png", testing::PlaceSheet(QSize(64, 32))));
    const HintLine& line = *form_->HintLine1;
    // Three pixels in from the right edge lies on the key part; x = 2 further down lies on the
    // hint text.
    const QPoint on_key(line.width() - 3, line.height() / 2);
    QCOMPARE(line.ToolTipAt(on_key),
             QString("The key colour, taken from the sheet's top-left pixel: pixels of exactly "
                     "this colour (#FF00FF) become transparent in dance.png"));
    QCOMPARE(line.ToolTipAt(QPoint(2, line.height() / 2)), line.Hint().text);
    // The swatch shows the key colour itself.
    const QImage shown = form_->HintLine1->grab().toImage();
    // One exact match anywhere in the right half of the middle row is enough, so the swatch's
    // position is not fixed.
    bool swatch = false;
    for (int x = line.width() / 2; x < line.width(); ++x) {
      swatch |= shown.pixel(x, line.height() / 2) == qRgb(255, 0, 255);
    }
    QVERIFY(swatch);

    // The same form and the same point: the tooltip has to change with the sheet that is open.
    form_->OpenSheetFile(testing::SaveSheet(
        folder_.path(), "alpha.png", testing::PlaceSheet(QSize(64, 32), QImage::Format_ARGB32)));
    QCOMPARE(line.ToolTipAt(on_key),
             QString("The sheet has an alpha channel: dance.png keeps each pixel's alpha"));
  }

  void warningIsShownInItsColour() {
    form_->OpenSheetFile(
        testing::SaveSheet(folder_.path(), "sheet.png", testing::PlaceSheet(QSize(100, 60))));
    form_->EditCountH->setText("3");
    form_->EditCountV->setText("2");
    // Grabs the line afresh on each call. Only the left half is searched, which keeps the key part
    // at the right out of it, and one pixel of exactly the warning colour suffices, since the
    // smoothed edges of letters are blends.
    auto has_warning_colour = [&] {
      const QImage shown = form_->HintLine1->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width() / 2; ++x) {
          if (QColor(shown.pixel(x, y)) == HintLine::WarningColour()) return true;
        }
      }
      return false;
    };
    QVERIFY(has_warning_colour());
    form_->EditCountH->setText("4");  // 25 px cells: even
    QVERIFY(!form_->HintLine1->Hint().warning);
    // The flag alone would not show that the line was painted again.
    QVERIFY(!has_warning_colour());
  }

  // What the export will use beyond the counts shows too: a margin or gap
  // other than 0, and the reduction of a palette sheet's colours unless
  // exact colours are asked for.
  void hintNamesSpacingAndReducedColours() {
    // Seventeen colours, so that the file is an 8-bit palette one.
    QImage picture(16, 8, QImage::Format_Indexed8);
    QList<QRgb> colours{qRgb(255, 0, 255)};
    // Adds 16 entries to the key colour; 16 in all would still fit a 4-bit palette. The blue value
    // differs in each, so no two are alike.
    for (int i = 1; i < 17; ++i) colours << qRgb(30, 160, 90 + i);
    picture.setColorTable(colours);
    picture.fill(1);
    form_->OpenSheetFile(testing::SaveSheet(folder_.path(), "palette.png", picture));
    QVERIFY(dialogs_->errors.empty());
    form_->EditCountH->setText("2");
    form_->EditCountV->setText("1");
    const QString reduced =
        QStringLiteral("palette sheet: the export reduces its colours to 256 halftone colours");
    QCOMPARE(form_->HintLine1->Hint().text, QStringLiteral("cells 8 × 8 px; ") + reduced);
    // The order is offset x, offset y, gap x, gap y. Across: 16 - 1 - 2 = 13 pixels for two cells,
    // so 6 each and 1 left over.
    form_->SetCellSpacing({1, 0, 2, 0});
    QCOMPARE(form_->HintLine1->Hint().text,
             QStringLiteral("cells 6 × 8 px (offset 1, 0, gap 2, 0): 1 px on the right belongs to "
                            "no cell; ") +
                 reduced);
    // Only the part about reduced colours goes; the spacing stays.
    form_->SetExactColours(true);
    QCOMPARE(form_->HintLine1->Hint().text,
             QStringLiteral("cells 6 × 8 px (offset 1, 0, gap 2, 0): 1 px on the right belongs to "
                            "no cell"));
    // A gap of 20 is wider than the 16-pixel sheet, so two cells cannot fit.
    form_->SetCellSpacing({0, 0, 20, 0});
    QVERIFY(form_->HintLine1->Hint().warning);
    QVERIFY(form_->HintLine1->Hint().text.startsWith("gap x is 20"));
  }

  void hintStandsInTheTopRow() {
    const QRect place = form_->HintLine1->geometry();
    // QRect's right() and bottom() name the last pixel inside, here 549 and 30, so the strict
    // comparisons below mean that nothing overlaps.
    QCOMPARE(place, QRect(249, 2, 301, 29));
    QVERIFY(place.left() > form_->EditCountV->geometry().right());
    QVERIFY(place.bottom() < form_->Memo1->geometry().top());
    QCOMPARE(place.right(), form_->Memo1->geometry().right());
    QCOMPARE(form_->HintLine1->focusPolicy(), Qt::NoFocus);
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::CellHintTest)
#include "cell_hint_test.moc"
