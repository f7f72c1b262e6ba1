// The workbench's grid row: Detect reads the counts, margin and gap off the
// open sheet into the row and the count edits, or says in the row that there
// is none; a typed cell size fills the counts and typed counts show the size;
// the row's margin, gap and exact colours reach the main window.
#include "app/workbench/grid_row.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "app/workbench/sheet_view.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

// Drives the form through mouse clicks and typed keys, and checks that one grid reads the same in
// the count edits, the row's boxes, the form's Spacing() and the workbench view. A test opens a
// sheet where it needs one, triggers Workbench1, acts on GridRow1 and then compares. Sheets with a
// margin and gaps are painted here, so the expected numbers follow from the arguments. CellSpacing
// is made a metatype because a test table carries it in a column, and the macro has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(velmora::CellSpacing)

namespace velmora {
namespace {

// `across` × `down` opaque cells of `cell` pixels on a clear sheet, `margin`
// pixels round them and `gap` pixels between them; each cell in a colour
// of its own.
QImage SpacedSheet(int across, int down, QSize cell, int margin, int gap) {
  // The margin counts twice and the gap once less than the cells: 4 × 3 cells of 10 × 8 with
  // margin 2 and gap 3 make 4 + 40 + 9 = 53 by 4 + 24 + 6 = 34 pixels.
  QImage picture(2 * margin + across * cell.width() + (across - 1) * gap,
                 2 * margin + down * cell.height() + (down - 1) * gap, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels; without this fill the margin and gaps would not be
  // clear.
  picture.fill(Qt::transparent);
  for (int row = 0; row < down; ++row) {
    for (int column = 0; column < across; ++column) {
      // Red tells the columns apart and green the rows. Both stay within 255 up to column 5 and
      // row 3, which is more than the sheets here use.
      const QRgb colour = qRgba(40 * column + 20, 60 * row + 30, 200, 255);
      const int left = margin + column * (cell.width() + gap);
      const int top = margin + row * (cell.height() + gap);
      for (int y = top; y < top + cell.height(); ++y) {
        for (int x = left; x < left + cell.width(); ++x) picture.setPixel(x, y, colour);
      }
    }
  }
  return picture;
}

// Selecting the old value first lets the digits replace it instead of joining it, and Return ends
// the edit as a user would.
void TypeInto(QSpinBox* box, int value) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, QString::number(value));
  QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

// QObject has to stay the first base, because moc expects it there. QtTest runs init() and
// cleanup() around every test function and every row of a data table, so no test sees another's
// form.
class GridRowTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void detectFillsTheRowAndTheCounts() {
    OpenSheet(SpacedSheet(4, 3, QSize(10, 8), 2, 3));
    form_->Workbench1->trigger();
    GridRow* row = form_->GridRow1;
    QVERIFY(row != nullptr);
    QVERIFY(row->isVisible());
    QTest::mouseClick(row->DetectButton(), Qt::LeftButton);

    QCOMPARE(form_->EditCountH->text(), QStringLiteral("4"));
    QCOMPARE(form_->EditCountV->text(), QStringLiteral("3"));
    QCOMPARE(row->OffsetX()->value(), 2);
    QCOMPARE(row->OffsetY()->value(), 2);
    QCOMPARE(row->GapX()->value(), 3);
    QCOMPARE(row->GapY()->value(), 3);
    QCOMPARE(row->CellWidth()->value(), 10);
    QCOMPARE(row->CellHeight()->value(), 8);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(form_->Spacing(), (CellSpacing{2, 2, 3, 3}));
    // The workbench's view is cut by the detected grid.
    const std::optional<CellGrid> grid = form_->Bench1->View()->Grid();
    QVERIFY(grid.has_value());
    QCOMPARE(grid->cell_width, 10);
    QCOMPARE(grid->cell_height, 8);
    QCOMPARE(grid->spacing, (CellSpacing{2, 2, 3, 3}));
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(dialogs_->errors.empty());
  }

  void detectOnAClearSheetSaysSoInTheRow() {
    QImage clear(24, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    OpenSheet(clear);
    form_->Workbench1->trigger();
    GridRow* row = form_->GridRow1;
    QTest::mouseClick(row->DetectButton(), Qt::LeftButton);

    QVERIFY2(row->Note()->text().contains(QStringLiteral("No grid found")),
             qPrintable(row->Note()->text()));
    QCOMPARE(form_->EditCountH->text(), QStringLiteral("4"));
    QCOMPARE(form_->EditCountV->text(), QStringLiteral("2"));
    QCOMPARE(form_->Spacing(), CellSpacing{});
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(dialogs_->errors.empty());
  }

  void typedCellSizeFillsTheCounts_data() {
    QTest::addColumn<QImage>("sheet");
    QTest::addColumn<CellSpacing>("spacing");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("v");
    const QImage plain = testing::PlaceSheet(QSize(64, 32), QImage::Format_ARGB32);
    const QImage spaced = SpacedSheet(4, 2, QSize(10, 8), 2, 3);
    QTest::newRow("16 x 16 of 64 x 32") << plain << CellSpacing{} << QSize(16, 16) << "4"
                                        << "2";
    // Three cells of 20 fill 60 of 64 pixels and two of 15 fill 30 of 32; the rest is too small
    // for another cell and is left over.
    QTest::newRow("a size that leaves a band") << plain << CellSpacing{} << QSize(20, 15) << "3"
                                               << "2";
    QTest::newRow("margin and gaps") << spaced << CellSpacing{2, 2, 3, 3} << QSize(10, 8) << "4"
                                     << "2";
  }
  void typedCellSizeFillsTheCounts() {
    QFETCH(QImage, sheet);
    QFETCH(CellSpacing, spacing);
    QFETCH(QSize, cell);
    QFETCH(QString, h);
    QFETCH(QString, v);
    OpenSheet(sheet);
    // No row of the table expects 1, so a pass proves that the typed cell size changed both
    // counts.
    form_->EditCountH->setText("1");
    form_->EditCountV->setText("1");
    form_->Workbench1->trigger();
    GridRow* row = form_->GridRow1;
    // Margin and gap go in before the cell size, since the counts depend on them: on the spaced
    // sheet 4 cells of 10, 3 gaps of 3 and 2 margins of 2 fill its 53 pixels.
    TypeInto(row->OffsetX(), int(spacing.offset_x));
    TypeInto(row->OffsetY(), int(spacing.offset_y));
    TypeInto(row->GapX(), int(spacing.gap_x));
    TypeInto(row->GapY(), int(spacing.gap_y));
    QCOMPARE(form_->Spacing(), spacing);
    TypeInto(row->CellWidth(), cell.width());
    TypeInto(row->CellHeight(), cell.height());

    QCOMPARE(form_->EditCountH->text(), h);
    QCOMPARE(form_->EditCountV->text(), v);
  }

  void typedCountsShowTheCellSize() {
    OpenSheet(testing::PlaceSheet(QSize(64, 32), QImage::Format_ARGB32));
    form_->Workbench1->trigger();
    GridRow* row = form_->GridRow1;
    form_->EditCountH->setText("8");
    form_->EditCountV->setText("4");
    QCOMPARE(row->CellWidth()->value(), 8);
    QCOMPARE(row->CellHeight()->value(), 8);
    // 64 pixels do not divide by 3: the size shown is rounded down to 21, with one pixel left
    // over.
    form_->EditCountH->setText("3");
    QCOMPARE(row->CellWidth()->value(), 21);
  }

  void exactColoursReachTheWindow() {
    form_->Workbench1->trigger();
    GridRow* row = form_->GridRow1;
    QVERIFY(!form_->ExactColours());
    QTest::mouseClick(row->ExactColours(), Qt::LeftButton);
    QVERIFY(form_->ExactColours());
    // The link is checked the other way too: a change made on the form has to clear the row's box.
    form_->SetExactColours(false);
    QVERIFY(!row->ExactColours()->isChecked());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::GridRowTest)
#include "grid_row_test.moc"
