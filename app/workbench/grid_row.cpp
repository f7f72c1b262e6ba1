/*
 * Shows margin, gap and cell size as number boxes and reports the user's choices as signals,
 * without changing the grid itself. The receiver is expected to call Show with the resulting
 * state, which fills the boxes with their signals blocked. The cell size is derived: Show works it
 * out from counts and spacing, and CellSizeTyped turns a typed size back into counts. Detect fills
 * the spacing from the sheet's pixels and reports spacing and counts together.
 */
#include "app/workbench/grid_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <exception>
#include <initializer_list>
#include <optional>

#include "core/base_pattern_sheet.h"
#include "core/grid_detection.h"

namespace velmora {
namespace {

constexpr int kMostPixels = 1 << 20;  // above any sheet side the program opens

QSpinBox* MakePixelBox(QWidget* parent, const char* name, int least, const QString& tip) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(least, kMostPixels);
  box->setToolTip(tip);
  return box;
}

void AddLabelled(QHBoxLayout* row, QWidget* parent, const QString& text, QSpinBox* first,
                 QSpinBox* second) {
  auto* label = new QLabel(text, parent);
  // The label's access key moves the focus to its buddy, so Alt+O leads to the first offset box.
  label->setBuddy(first);
  row->addWidget(label);
  row->addWidget(first);
  row->addWidget(second);
}

// Writes a value without sending valueChanged, so that showing a state is not taken for a choice
// by the user. QSpinBox holds the value within its range: 0 in a cell size box becomes 1.
void SetQuietly(QSpinBox* box, std::int64_t value) {
  const QSignalBlocker quiet(box);
  box->setValue(static_cast<int>(value));
}

}  // namespace

GridRow::GridRow(const BasePatternSheet& sheet, QWidget* parent)
    : QWidget(parent),
      sheet_(sheet),
      offset_x_(MakePixelBox(this, "OffsetX", 0, QStringLiteral("Margin left of the first cell"))),
      offset_y_(MakePixelBox(this, "OffsetY", 0, QStringLiteral("Margin above the first cell"))),
      gap_x_(MakePixelBox(this, "GapX", 0, QStringLiteral("Gap between cells side by side"))),
      gap_y_(MakePixelBox(this, "GapY", 0, QStringLiteral("Gap between cells one above another"))),
      cell_width_(MakePixelBox(this, "CellWidth", 1, QStringLiteral("Cell width in pixels"))),
      cell_height_(MakePixelBox(this, "CellHeight", 1, QStringLiteral("Cell height in pixels"))),
      detect_(new QPushButton(QStringLiteral("&Detect"), this)),
      exact_(new QCheckBox(QStringLiteral("E&xact colours"), this)),
      note_(new QLabel(this)) {
  setObjectName(QStringLiteral("GridRow"));
  detect_->setObjectName(QStringLiteral("Detect"));
  detect_->setToolTip(QStringLiteral("Find the counts, margin and gap from the sheet's pixels"));
  exact_->setObjectName(QStringLiteral("ExactColours"));
  exact_->setToolTip(
      QStringLiteral("Export palette and low-depth grey sheets in their decoded colours"));
  note_->setObjectName(QStringLiteral("GridNote"));
  // A size is taken when typed out (Enter or leaving the box), not at each digit.
  cell_width_->setKeyboardTracking(false);
  cell_height_->setKeyboardTracking(false);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  AddLabelled(row, this, QStringLiteral("&Offset"), offset_x_, offset_y_);
  AddLabelled(row, this, QStringLiteral("&Gap"), gap_x_, gap_y_);
  AddLabelled(row, this, QStringLiteral("Ce&ll"), cell_width_, cell_height_);
  row->addWidget(detect_);
  row->addWidget(exact_);
  row->addWidget(note_);

  // These boxes report at each digit, unlike the cell size. Whichever one changes, all four values
  // are sent, as the spacing is handed on as a whole.
  for (QSpinBox* box : {offset_x_, offset_y_, gap_x_, gap_y_}) {
    connect(box, &QSpinBox::valueChanged, this, [this] { emit SpacingChosen(FieldSpacing()); });
  }
  for (QSpinBox* box : {cell_width_, cell_height_}) {
    connect(box, &QSpinBox::valueChanged, this, &GridRow::CellSizeTyped);
  }
  connect(detect_, &QPushButton::clicked, this, &GridRow::Detect);
  connect(exact_, &QCheckBox::toggled, this, &GridRow::ExactColoursChosen);
}

CellSpacing GridRow::FieldSpacing() const {
  return CellSpacing{offset_x_->value(), offset_y_->value(), gap_x_->value(), gap_y_->value()};
}

void GridRow::Show(const QString& h_text, const QString& v_text, const CellSpacing& spacing,
                   bool exact) {
  SetQuietly(offset_x_, spacing.offset_x);
  SetQuietly(offset_y_, spacing.offset_y);
  SetQuietly(gap_x_, spacing.gap_x);
  SetQuietly(gap_y_, spacing.gap_y);
  {
    // setChecked sends toggled when the state changes, which would come out again as
    // ExactColoursChosen.
    const QSignalBlocker quiet(exact_);
    exact_->setChecked(exact);
  }
  // The cell size depends on the sheet's width and height, so without a sheet those two boxes keep
  // their values.
  if (!sheet_.HasPreview()) return;
  const std::optional<CellGrid> grid = CellGridOfTexts(h_text.toStdString(), v_text.toStdString(),
                                                       sheet_.Width(), sheet_.Height(), spacing);
  // Counts that cut no grid leave the last size standing.
  if (grid) ShowCellSize(grid->cell_width, grid->cell_height);
}

void GridRow::ShowCellSize(std::int64_t width, std::int64_t height) {
  SetQuietly(cell_width_, width);
  SetQuietly(cell_height_, height);
}

void GridRow::CellSizeTyped() {
  if (!sheet_.HasPreview()) {
    note_->setText(QStringLiteral("Open a sheet to cut it by cell size."));
    return;
  }
  // Uses the spacing now in the boxes. If no cell fits, only the note changes, and the counts in
  // use stay as they are.
  const std::optional<CellCounts> counts = CountsForCellSize(
      cell_width_->value(), cell_height_->value(), sheet_.Width(), sheet_.Height(), FieldSpacing());
  if (!counts) {
    note_->setText(QStringLiteral("No cell of %1 × %2 fits the sheet.")
                       .arg(cell_width_->value())
                       .arg(cell_height_->value()));
    return;
  }
  note_->clear();
  // Sent as text because that is what the count edits hold.
  emit CountsChosen(QString::number(counts->across), QString::number(counts->down));
}

void GridRow::Detect() {
  if (!sheet_.HasPreview()) {
    note_->setText(QStringLiteral("Open a sheet to detect its grid."));
    return;
  }
  std::optional<DetectedGrid> found;
  // This runs straight from a button click, so a failure is turned into a note here and does not
  // reach Qt's event loop.
  try {
    found = DetectGrid(sheet_);
  } catch (const std::exception& failure) {
    note_->setText(QString::fromStdString(failure.what()));
    return;
  }
  if (!found) {
    note_->setText(QStringLiteral("No grid found: nothing on the sheet is visible."));
    return;
  }
  // The boxes are filled quietly and one signal follows. With their own signals they would report
  // up to four times, the first ones mixing new and old values.
  SetQuietly(offset_x_, found->spacing.offset_x);
  SetQuietly(offset_y_, found->spacing.offset_y);
  SetQuietly(gap_x_, found->spacing.gap_x);
  SetQuietly(gap_y_, found->spacing.gap_y);
  // For a moment the new spacing meets the old counts; the CountsChosen that follows completes the
  // pair.
  emit SpacingChosen(found->spacing);
  emit CountsChosen(QString::number(found->counts.across), QString::number(found->counts.down));
  note_->setText(QStringLiteral("Found %1 × %2 cells of %3 × %4 pixels.")
                     .arg(found->counts.across)
                     .arg(found->counts.down)
                     .arg(found->cell_width)
                     .arg(found->cell_height));
}

}  // namespace velmora
