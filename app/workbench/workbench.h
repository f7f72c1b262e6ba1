#pragma once
// View > Workbench: a large window in which a line is composed by clicking.
// The whole sheet with its grid (SheetView), the line under the editor's
// caret as eight slots (LineStrip), the line player beside them, and every
// editor line with its verdict (LineList). A click on a cell (or Enter on the
// selected cell) writes its frame index into the current slot of the caret's
// line in the scenario editor and moves on to the next slot. The workbench
// follows the editor, the counts and Open; while it is hidden it does no work.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "app/editor/row_verdict.h"
#include "app/workbench/line_strip.h"
#include "core/cell_grid.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace velmora {

class BasePatternSheet;
class LineList;
class LinePlayer;
class ScenarioEditor;
class SheetView;

class Workbench : public QWidget {
  Q_OBJECT

 public:
  // Works on `editor` and `sheet`, which outlive it. A window of its own
  // beside `owner`'s, not kept above it: the main window can be brought to
  // the front. The caller deletes it.
  Workbench(ScenarioEditor& editor, const BasePatternSheet& sheet, QWidget* owner);
  ~Workbench() override;

  // Shows the workbench (at about 80 % of the screen the first time), brings
  // it to the front and makes it the active window.
  void Open();

  // The sheet was opened again: its picture and size are new.
  void SheetChanged();
  // The caret, the text or the counts changed.
  void Follow();

  // Writes `frame` into the current slot of the caret's line, as a click on
  // its cell does.
  void SetSlotFrame(std::int64_t frame);

  SheetView* View() const { return view_; }
  LineStrip* Strip() const { return strip_; }
  LinePlayer* Player() const { return player_; }
  LineList* Lines() const { return lines_; }
  // Where a grid row (offsets, gaps, detection) takes its place, above the view.
  QHBoxLayout* GridRowPlace() const { return grid_row_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool PlaybackKey(QKeyEvent* key);
  void FollowSheetGrid();
  void FollowLine();

  QWidget* owner_;
  ScenarioEditor& editor_;
  const BasePatternSheet& sheet_;
  SheetView* view_;
  LineStrip* strip_;
  LinePlayer* player_;
  LineList* lines_;
  QHBoxLayout* grid_row_;
  QLabel* zoom_text_;
  QToolButton* as_it_is_;
  bool sized_ = false;
  bool space_down_ = false;
  int followed_line_ = -2;  // the caret's editor line when last followed
  int followed_revision_ = -1;
  // The strip's thumbnails as last composed, slot by slot, on that grid.
  struct ComposedSlot {
    std::optional<std::int32_t> frame;
    QImage picture;
  };
  std::array<ComposedSlot, LineStrip::kSlots> composed_{};
  std::optional<CellGrid> composed_grid_;
  // What the player was last given: the caret's line (-1: none) as the text
  // and the check grid were then.
  struct PlayerShown {
    int line_index;
    int revision;
    CheckGrid grid;
  };
  std::optional<PlayerShown> player_line_;
};

}  // namespace velmora
