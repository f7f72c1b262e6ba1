/*
 * Keeps the sheet view, the slot strip, the player and the line list in step with the editor's
 * caret line, and turns picked cells into edits of that line. Follow is the common refresh path:
 * it passes the check grid to the view first, then the caret's line to the strip, the player and
 * the list. What they were last given is remembered, so a refresh redoes only what differs, and
 * clearing one of those memories forces its part to be redone. Keys arrive through an event filter
 * on the whole application, which has to pick out this window's own.
 */
#include "app/workbench/workbench.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <string>
#include <vector>

#include "app/editor/check_gutter.h"
#include "app/editor/scenario_editor.h"
#include "app/player/line_frames.h"
#include "app/player/line_player.h"
#include "app/player/player_line.h"
#include "app/workbench/line_list.h"
#include "app/workbench/line_strip.h"
#include "app/workbench/sheet_view.h"
#include "core/base_pattern_sheet.h"
#include "core/frame_index_edit.h"
#include "core/scenario_lines.h"

namespace velmora {
namespace {

constexpr double kFirstShare = 0.8;  // of the screen, when first shown

// The parent owns the button; its object name lets findChild reach the ones the window keeps no
// pointer to.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(tip);
  return button;
}

// Whether two grids cut the same cells.
bool SameCells(const CellGrid& a, const CellGrid& b) {
  return a.cell_width == b.cell_width && a.cell_height == b.cell_height && a.across == b.across &&
         a.spacing == b.spacing;
}

// Whether two check grids judge every line alike.
bool SameCheck(const CheckGrid& a, const CheckGrid& b) {
  if (a.bounds.has_value() != b.bounds.has_value() || a.unchecked_why != b.unchecked_why ||
      a.empty_cells != b.empty_cells) {
    return false;
  }
  // Here both have bounds or neither has, so b.bounds may be read once a.bounds is known to be
  // set.
  return !a.bounds ||
         (SameCells(a.bounds->grid, b.bounds->grid) && a.bounds->down == b.bounds->down &&
          a.bounds->width == b.bounds->width && a.bounds->height == b.bounds->height);
}

bool SameGrid(const std::optional<CellGrid>& a, const std::optional<CellGrid>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->cell_width == b->cell_width && a->cell_height == b->cell_height &&
                a->across == b->across);
}

}  // namespace

Workbench::Workbench(ScenarioEditor& editor, const BasePatternSheet& sheet, QWidget* owner)
    : QWidget(nullptr, Qt::Window),
      owner_(owner),
      editor_(editor),
      sheet_(sheet),
      view_(new SheetView(this)),
      strip_(new LineStrip(this)),
      player_(new LinePlayer(this)),
      lines_(new LineList(this)),
      grid_row_(new QHBoxLayout),
      zoom_text_(new QLabel(this)),
      as_it_is_(MakeButton(this, "PreviewAsItIs", QStringLiteral("Preview copy as it is"),
                           QStringLiteral("Show the sheet as the main window's preview shows "
                                          "it: transparency on white"))) {
  setObjectName(QStringLiteral("Workbench"));
  setWindowTitle(QStringLiteral("Workbench"));

  auto* fit = MakeButton(this, "Fit", QStringLiteral("Fit"), QStringLiteral("Fit the sheet"));
  auto* zoom_out = MakeButton(this, "ZoomOut", QStringLiteral("−"), QStringLiteral("Zoom out"));
  auto* zoom_in = MakeButton(this, "ZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in"));
  zoom_text_->setObjectName(QStringLiteral("ZoomText"));
  // Reserves room for a long text, so the buttons beside the label stay put as the zoom changes.
  zoom_text_->setMinimumWidth(zoom_text_->fontMetrics().horizontalAdvance("Fit · 100 %") + 8);
  as_it_is_->setCheckable(true);
  for (QWidget* control : std::initializer_list<QWidget*>{fit, zoom_out, zoom_in, as_it_is_}) {
    // A click on a button leaves the focus where it was, so Tab still chooses slots if the view or
    // the strip had it.
    control->setFocusPolicy(Qt::NoFocus);
  }

  auto* top = new QHBoxLayout;
  // The row starts out empty and without a parent; adding it here gives it its owner and its place
  // left of the stretch.
  top->addLayout(grid_row_);
  top->addStretch(1);
  top->addWidget(fit);
  top->addWidget(zoom_out);
  top->addWidget(zoom_in);
  top->addWidget(zoom_text_);
  top->addWidget(as_it_is_);

  auto* middle = new QSplitter(Qt::Horizontal, this);
  middle->addWidget(view_);
  middle->addWidget(lines_);
  middle->setStretchFactor(0, 4);
  middle->setStretchFactor(1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(strip_, 3);
  bottom->addWidget(player_, 2);

  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(middle, 1);
  column->addLayout(bottom);

  connect(fit, &QToolButton::clicked, view_, &SheetView::Fit);
  connect(zoom_out, &QToolButton::clicked, view_, &SheetView::ZoomOut);
  connect(zoom_in, &QToolButton::clicked, view_, &SheetView::ZoomIn);
  connect(view_, &SheetView::ZoomChanged, this, [this] { zoom_text_->setText(view_->ZoomText()); });
  connect(as_it_is_, &QToolButton::toggled, view_, &SheetView::SetPreviewAsItIs);
  connect(view_, &SheetView::CellPicked, this, &Workbench::SetSlotFrame);
  connect(lines_, &LineList::LineChosen, this,
          [this](int index) { editor_.GoToEditorLine(index); });

  // Comes after the connections, so a ZoomChanged emitted while the sheet is shown already reaches
  // the label.
  view_->ShowSheet(&sheet_);
  // On the application the filter sees a key before the focused widget does, whichever child that
  // is.
  qApp->installEventFilter(this);
}

// Runs before the base class destroys the child widgets, so no key reaches the filter while the
// window comes apart.
Workbench::~Workbench() { qApp->removeEventFilter(this); }

void Workbench::Open() {
  show();
  raise();
  activateWindow();
  // The keys go to the workbench from the start, never to the main window.
  if (focusWidget() == nullptr) view_->setFocus(Qt::OtherFocusReason);
  // show() sends no showEvent to a window that is already visible, so this call is the one that
  // refreshes it then.
  Follow();
}

void Workbench::showEvent(QShowEvent* event) {
  // Only the first show sets the geometry; later ones keep the size and place the window has by
  // then.
  if (!sized_) {
    sized_ = true;
    if (const QScreen* screen = owner_ != nullptr ? owner_->screen() : this->screen()) {
      const QRect room = screen->availableGeometry();
      // A free area of 1920 x 1040 gives a window of 1536 x 832, set 192 to the right of and 104
      // below the area's corner. That corner need not be (0, 0), as on a second screen, so it is
      // added in.
      const QSize size(int(room.width() * kFirstShare), int(room.height() * kFirstShare));
      setGeometry(QRect(room.topLeft() + QPoint((room.width() - size.width()) / 2,
                                                (room.height() - size.height()) / 2),
                        size));
    }
  }
  QWidget::showEvent(event);
  player_line_.reset();  // the player starts its timer as it is given the line
  Follow();
}

// Everything derived from the old sheet is forgotten before Follow runs. While the window is
// hidden Follow returns at once, but the emptied memories stay, so the next show composes from the
// new sheet.
void Workbench::SheetChanged() {
  composed_ = {};
  player_line_.reset();
  view_->ShowSheet(&sheet_);
  followed_revision_ = -1;
  Follow();
}

void Workbench::Follow() {
  if (!isVisible()) return;
  // Goes first: a new grid sets followed_revision_ to -1, which FollowLine then reads to build the
  // list again.
  FollowSheetGrid();
  FollowLine();
}

void Workbench::FollowSheetGrid() {
  const CheckGrid& grid = editor_.Gutter()->Grid();
  const std::optional<CellGrid> cells =
      grid.bounds ? std::optional<CellGrid>(grid.bounds->grid) : std::nullopt;
  if (!SameGrid(cells, view_->Grid())) {
    view_->ShowGrid(cells);
    followed_revision_ = -1;  // every line is judged again
  }
}

// Reads the caret's row once and brings the strip, the player and the list up to it, each behind
// its own test for what changed.
void Workbench::FollowLine() {
  const ScenarioEditor::Row row = editor_.CaretRow();
  const int line_index = editor_.EditorLineIndex(row);
  const std::vector<std::string> tokens = SplitTokens(editor_.RowText(row));
  const CheckGrid& grid = editor_.Gutter()->Grid();

  // A slot whose frame is the one it showed, on the same grid, keeps its
  // thumbnail: a click composes only the slot it sets.
  if (!grid.bounds || !composed_grid_ || !SameCells(*composed_grid_, grid.bounds->grid)) {
    // Pictures cut by another grid are stale even where the frame numbers agree, so all slots are
    // emptied.
    composed_ = {};
    composed_grid_ = grid.bounds ? std::optional<CellGrid>(grid.bounds->grid) : std::nullopt;
  }
  std::array<LineStrip::Slot, LineStrip::kSlots> shown;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::optional<std::int32_t> frame;
    // The first token is not an index, so slot i shows token i + 1. Slots past the last token stay
    // blank.
    if (i + 1 < tokens.size()) {
      shown[i].index = QString::fromStdString(tokens[i + 1]);
      frame = ParseIntegerText(tokens[i + 1]);
      // Such a token keeps its text in the slot but gets no picture. A frame that survives this
      // test implies that the bounds are set, which the composing below relies on.
      if (!frame || !grid.bounds || !FrameInside(*grid.bounds, *frame)) frame.reset();
    }
    ComposedSlot& composed = composed_[i];
    if (frame && composed.frame != frame) {
      composed.picture = ComposeLineFrame(sheet_, *grid.bounds, *frame);
    }
    // Stored even when empty: a slot that loses its frame and later gets it back is composed
    // again.
    composed.frame = frame;
    if (frame) shown[i].frame = composed.picture;
  }
  strip_->ShowSlots(shown);
  if (line_index != followed_line_) {
    // On another line the next index to write is the first one missing.
    followed_line_ = line_index;
    // Slots count from 0, so the number of indices is also the first free slot: three indices make
    // slot 3 current, while a full line starts over at slot 0.
    const int indices = tokens.empty() ? 0 : static_cast<int>(tokens.size()) - 1;
    strip_->SetCurrent(indices < LineStrip::kSlots ? indices : 0);
  }
  // The player composes its frame anew for each line it is given: only a
  // line that reads differently is given again.
  const int revision = editor_.document()->revision();
  const int caret_line = ScenarioEditor::IsEditorLine(row) ? line_index : -1;
  if (!player_line_ || player_line_->line_index != caret_line ||
      player_line_->revision != revision || !SameCheck(player_line_->grid, grid)) {
    // Keeps a copy of the grid, since the reference from the gutter could not show later what the
    // grid was at this moment.
    player_line_ = PlayerShown{caret_line, revision, grid};
    player_->ShowLine(LineAtCaret(editor_, sheet_));
  }

  // The list is rebuilt when the text changed or the revision was set to -1; otherwise only the
  // caret's mark moves.
  if (revision != followed_revision_) {
    followed_revision_ = revision;
    lines_->ShowLines(editor_, grid);
  } else {
    lines_->MarkCaretLine(ScenarioEditor::IsEditorLine(row) ? line_index : -1);
  }
}

void Workbench::SetSlotFrame(std::int64_t frame) {
  const ScenarioEditor::Row row = editor_.CaretRow();
  const LineEdit edit =
      SetFrameIndex(editor_.RowText(row), strip_->Current(), std::to_string(frame),
                    NewLineName(static_cast<std::size_t>(editor_.EditorLineIndex(row))));
  editor_.EditRow(row, edit);
  // Recorded before Follow, which would otherwise take a changed line index for a move to another
  // line and choose the slot itself. The row is asked for again because the edit may have altered
  // it.
  followed_line_ = editor_.EditorLineIndex(editor_.CaretRow());
  // Counts on from the slot the edit reports, not from the strip's current one; after the last
  // slot comes slot 0.
  strip_->SetCurrent((edit.slot + 1) % LineStrip::kSlots);
  Follow();
}

// Returns true for a key it has used up; on false the key goes on to the Tab handling and then to
// the focused widget.
bool Workbench::PlaybackKey(QKeyEvent* key) {
  // Keys on the number pad carry this modifier, and without removing it they would not count as
  // plain.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (key->key()) {
    case Qt::Key_Space:
      if (!plain) return false;
      // Repeats are swallowed without effect. The press only arms panning; whether to play or
      // pause is decided at the release.
      if (!key->isAutoRepeat()) {
        space_down_ = true;
        view_->SetPanKeyHeld(true);
      }
      return true;
    case Qt::Key_Left:
      if (!plain) return false;
      player_->StepBack();
      return true;
    case Qt::Key_Right:
      if (!plain) return false;
      player_->StepForward();
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      // + sits on a shifted key on many keyboards.
      if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier) return false;
      if (key->key() == Qt::Key_Plus) {
        player_->Faster();
      } else {
        player_->Slower();
      }
      return true;
    default:
      return false;
  }
}

bool Workbench::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The order matters: the cast is valid only once the object is known to be a widget. Keys for
  // other windows, dialogs and menus pass through untouched.
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
      static_cast<QWidget*>(watched)->window() != this || !isActiveWindow()) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyRelease) {
    // A release whose press was not taken here, such as Ctrl+Space, is left to the focused widget.
    if (key->key() != Qt::Key_Space || !space_down_) return false;
    // A held key can send repeated releases too; only the final one ends the hold.
    if (key->isAutoRepeat()) return true;
    // A tap plays or pauses; held while dragging, Space pans instead.
    space_down_ = false;
    // Asked while the view still counts the key as held.
    const bool panned = view_->PannedWithKey();
    view_->SetPanKeyHeld(false);
    if (!panned) player_->SetPlaying(!player_->Playing());
    return true;
  }
  if (PlaybackKey(key)) return true;
  // Tab and Shift+Tab choose the current slot while the view or the strip has the focus.
  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (tab && (watched == view_ || watched == strip_)) {
    // Adding one less than the slot count steps back without going negative: with eight slots, 3
    // becomes (3 + 7) % 8 = 2, and 0 becomes 7.
    const int step = key->key() == Qt::Key_Tab ? 1 : LineStrip::kSlots - 1;
    strip_->SetCurrent((strip_->Current() + step) % LineStrip::kSlots);
    return true;
  }
  // Elsewhere Tab moves the focus as usual, and other keys reach their widget.
  return false;
}

}  // namespace velmora
