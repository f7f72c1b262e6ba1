#pragma once
// The main window Form1: the count edits with the cell hint, the scenario
// editor with its check gutter, the preview of the base pattern sheet with
// its grid, the File menu with its five commands, the View menu and the
// workbench it opens, with the line player inside it.
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/work_progress.h"
#include "app/editor/scenario_editor.h"
#include "app/player/line_player.h"
#include "app/preview/preview_area.h"
#include "app/preview/preview_picture.h"
#include "app/startup/start_arguments.h"
#include "app/window/hint_line.h"
#include "app/window/open_file_watch.h"
#include "app/workbench/grid_row.h"
#include "app/workbench/workbench.h"
#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QMenu;

namespace velmora {

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // The window asks the user through `dialogs`, which must outlive it.
  explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // The controls, named as in the design.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  ScenarioEditor* Memo1;
  PreviewArea* ScrollBox1;
  PreviewPicture* Image1;
  QLineEdit* EditCountH;
  QLineEdit* EditCountV;
  HintLine* HintLine1;

  QMenu* File1;
  QAction* Open1;
  QAction* OpenScenario1;
  QAction* SaveScenario1;
  QAction* N1;
  QAction* Export1;
  QAction* N2;
  QAction* Quit1;

  QMenu* View1;
  QAction* Grid1;
  QAction* N3;
  QAction* ZoomIn1;
  QAction* ZoomOut1;
  QAction* ActualSize1;
  QAction* N4;
  QAction* PlayLine1;
  QAction* Workbench1;

  // The workbench, a window of its own that View > Workbench shows, and the
  // line player inside it.
  Workbench* Bench1 = nullptr;
  // The workbench's row of margin, gap, cell size, Detect and exact colours.
  GridRow* GridRow1 = nullptr;
  LinePlayer* Player1 = nullptr;

  const BasePatternSheet& Sheet() const { return *sheet_; }
  // The last confirmed full paths of the open and the save dialog.
  const QString& OpenDialogFileName() const { return open_file_name_; }
  const QString& SaveDialogFileName() const { return save_file_name_; }
  const QString& ApplicationTitleText() const { return title_; }

  void Open1Click();
  void OpenScenario1Click();
  void SaveScenario1Click();
  void Export1Click();
  void Quit1Click();

  void Grid1Click();
  void ZoomIn1Click();
  void ZoomOut1Click();
  void ActualSize1Click();
  void PlayLine1Click();
  void Workbench1Click();

  // Open and Open Scenario without their dialog, for a file already chosen
  // (on the command line or by a drop); a failure goes to the error box.
  void OpenSheetFile(const QString& path);
  void OpenScenarioFile(const QString& path);
  // The counts and files of the command line.
  void StartWith(const StartRequest& request);

  // The margin before the first cell and the gap between cells (0 unless
  // set), used by the grid, the check, the player and the export alike.
  void SetCellSpacing(const CellSpacing& spacing);
  const CellSpacing& Spacing() const { return spacing_; }
  // Whether the export copies palette and low-depth grey sheets in their
  // decoded colours; kept for the run.
  void SetExactColours(bool exact);
  bool ExactColours() const { return exact_colours_; }
  // Whether the scenario text differs from when it was last opened, saved
  // or started empty.
  bool ScenarioChanged() const;
  // How long Open and Export work before their progress dialog shows.
  void SetProgressDelay(std::chrono::milliseconds after) { progress_after_ = after; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Before changed scenario text would be lost: asks whether to save it.
  // Returns whether to go on (saved or discarded), false for Cancel or a
  // save that did not happen.
  bool MaySetScenarioAside();
  // Save Scenario's dialog and writing; returns whether the text was saved.
  bool SaveScenario();
  void CreateControls();
  void CreateMenu();
  void FormCreate();
  void TakeSheet(const QString& path);
  void TakeScenario(const QString& path);
  // Either may be empty.
  void OpenFiles(const QString& sheet, const QString& scenario);
  void CountsChanged();
  // The player, while shown, plays the line under the caret.
  void FollowCaret();
  // A watched file changed on disk: the sheet is opened again as Open does
  // (counts, zoom and scroll kept), the scenario when the editor holds no
  // unsaved changes (otherwise the user is asked). A failure keeps what is
  // shown and says why in the hint line.
  void ReloadChanged(OpenFileWatch::Role role);
  void ReloadSheet(const QString& path);
  void ReloadScenario(const QString& path);
  // The scenario text now in the editor is the file at `path`, as read or written.
  void HoldScenarioFile(const QString& path, const std::string& text);
  // Runs long work (a load, the export) under a progress dialog titled
  // `text`; the file watch waits until it is over.
  void RunWithProgress(const QString& text, const std::function<void(Progress&)>& work);

  Dialogs& dialogs_;
  QString title_;
  std::unique_ptr<BasePatternSheet> sheet_;
  QString open_file_name_;
  QString save_file_name_;
  CellSpacing spacing_;
  bool exact_colours_ = false;
  OpenFileWatch* file_watch_ = nullptr;
  // The scenario file's text as last read or written here: a change on disk
  // that gives the same text (our own save) is no change.
  std::string scenario_on_disk_;
  bool asking_about_reload_ = false;
  bool working_ = false;  // within RunWithProgress
  std::chrono::milliseconds progress_after_ = WorkProgress::kShowAfter;
};

}  // namespace velmora
