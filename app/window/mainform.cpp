/*
 * Builds the main window, wires its parts together and runs its commands. A change of the counts,
 * the spacing, the exact-colour choice or the sheet ends in CountsChanged, which hands the new
 * state to the preview, hint line, gutter, grid row and player. Menu commands that open, save or
 * export run inside RunCommand; sheet loads and the export also pass through RunWithProgress,
 * which admits one at a time. Files opened or saved here are given to the file watch, whose
 * Changed signal comes back through ReloadChanged. The constructor must make the controls before
 * FormCreate, which uses them.
 */
#include "app/window/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/editor/check_gutter.h"
#include "app/player/player_line.h"
#include "app/startup/application_title.h"
#include "app/window/command_guard.h"
#include "app/window/file_drop.h"
#include "app/window/menu_table.h"
#include "app/window/stray_alt_keys.h"
#include "app/window/wait_cursor.h"
#include "base/failure.h"
#include "core/cell_grid.h"
#include "core/dance_export.h"
#include "core/done_details.h"
#include "core/empty_cells.h"
#include "core/error_text.h"
#include "core/mend_text.h"
#include "core/scenario_file.h"

namespace velmora {
namespace {

// The client area has to hold the fixed geometry in CreateControls: the widest row ends at 8 + 542
// = 550 and the preview at 192 + 281 = 473. A control placed beyond 560 by 485 is cut off.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 485;
constexpr int kWindowFontPixels = 11;
constexpr int kCountLabelFontPixels = 13;

// Tahoma where the system has it, else the system's own sans font.
QFont WindowFont(int pixel_size) {
  const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                             ? QStringLiteral("Tahoma")
                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont font(family);
  // A size in pixels, not points, keeps the text in proportion to the controls, which are placed
  // by fixed pixel positions.
  font.setPixelSize(pixel_size);
  return font;
}

// File names and count texts cross to the core as UTF-8 bytes.
std::string Bytes(const QString& text) { return text.toStdString(); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  return label;
}

QLineEdit* MakeCountEdit(QWidget* parent, const char* name, int left) {
  // QLineEdit selects its text whenever it gets the focus from the keyboard.
  auto* edit = new QLineEdit(QStringLiteral("1"), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, 6, 41, 21);
  return edit;
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      title_(RunningApplicationTitle()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Velmora Support Tool"));
  setFont(WindowFont(kWindowFontPixels));
  CreateControls();
  CreateMenu();
  // Last, because it hands Memo1 to the workbench, gives Image1 its sheet and reads the count
  // edits.
  FormCreate();
}

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // no resizing, no maximising

  Label1 = MakeLabel(client, "Label1", QStringLiteral("Base pattern size"), 8, 8);
  Label2 = MakeLabel(client, "Label2", QStringLiteral("H"), 113, 11);
  Label3 = MakeLabel(client, "Label3", QStringLiteral("V"), 183, 11);
  for (QLabel* count_label : {Label2, Label3})
    count_label->setFont(WindowFont(kCountLabelFontPixels));
  // adjustSize measures with the current font, so it comes after the larger font is set. No layout
  // manages these labels, so nothing else would size them.
  for (QLabel* label : {Label1, Label2, Label3}) label->adjustSize();

  Memo1 = new ScenarioEditor(client);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 33, 542, 153);

  ScrollBox1 = new PreviewArea(client);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(8, 192, 542, 281);
  // The scroll area stays out of the tab order, and a click on it leaves the keyboard focus where
  // it was.
  ScrollBox1->setFocusPolicy(Qt::NoFocus);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1 = new PreviewPicture;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->SetPicture(Image1);

  EditCountH = MakeCountEdit(client, "EditCountH", 127);
  EditCountV = MakeCountEdit(client, "EditCountV", 200);

  // In the free space of the top row, up to the editor's right edge, high
  // enough for two lines and centred on the count edits.
  HintLine1 = new HintLine(client);
  HintLine1->setObjectName(QStringLiteral("HintLine1"));
  HintLine1->setGeometry(249, 2, 301, 29);

  // The count edits stand above the editor yet follow it in the tab order.
  setTabOrder(Memo1, EditCountH);
  setTabOrder(EditCountH, EditCountV);
  setTabOrder(EditCountV, Memo1);
  Memo1->setFocus(Qt::OtherFocusReason);

  auto* stray_alt = new StrayAltKeys(this);
  for (QWidget* target : std::initializer_list<QWidget*>{Memo1, EditCountH, EditCountV}) {
    stray_alt->Watch(target);
  }

  // Both signals are needed: the Delete key changes the line under the caret without moving the
  // caret, and an arrow key moves the caret without changing text.
  connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TForm1::FollowCaret);
  connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::FollowCaret);

  // textChanged is sent for setText as well as for typing, so counts set by the grid row or the
  // command line take this path too. Setting the text that is already there sends nothing.
  connect(EditCountH, &QLineEdit::textChanged, this, &TForm1::CountsChanged);
  connect(EditCountV, &QLineEdit::textChanged, this, &TForm1::CountsChanged);
  connect(Image1, &PreviewPicture::CellPicked, this,
          [this](std::int64_t frame) { Memo1->InsertToken(QString::number(frame)); });

  auto* drops = new FileDropTarget(
      [this](const DroppedFiles& files) { OpenFiles(files.sheet, files.scenario); }, this);
  // Drags over the text reach the editor's viewport, a widget of its own, so it is watched beside
  // Memo1.
  for (QWidget* target :
       std::initializer_list<QWidget*>{this, Memo1, Memo1->viewport(), EditCountH, EditCountV}) {
    drops->Watch(target);
  }
}

void TForm1::CreateMenu() {
  // Turns a member function into a menu command. The handler is copied into the inner lambda
  // because the parameter is gone by the time the command runs.
  auto run = [this](void (TForm1::*handler)()) { return [this, handler] { (this->*handler)(); }; };
  // A row holds caption, object name, the member that receives the pointer, command, shortcuts and
  // the checkable flag; separator rows stop after the member. Zoom In has two shortcuts because on
  // many keyboards plus is typed with Shift on the = key, and Ctrl+= spares the Shift.
  BuildMenuBar(
      menuBar(),
      {{"File",
        "File1",
        &File1,
        {{"Open",
          "Open1",
          &Open1,
          run(&TForm1::Open1Click),
          {QKeySequence(QStringLiteral("Ctrl+O"))}},
         {"Open Scenario",
          "OpenScenario1",
          &OpenScenario1,
          run(&TForm1::OpenScenario1Click),
          {QKeySequence(QStringLiteral("Ctrl+Shift+O"))}},
         {"Save Scenario",
          "SaveScenario1",
          &SaveScenario1,
          run(&TForm1::SaveScenario1Click),
          {QKeySequence(QStringLiteral("Ctrl+S"))}},
         {"-", "N1", &N1},
         {"Export",
          "Export1",
          &Export1,
          run(&TForm1::Export1Click),
          {QKeySequence(QStringLiteral("Ctrl+E"))}},
         {"-", "N2", &N2},
         {"Quit",
          "Quit1",
          &Quit1,
          run(&TForm1::Quit1Click),
          {QKeySequence(QStringLiteral("Ctrl+Q"))}}}},
       {"View",
        "View1",
        &View1,
        {{"Grid",
          "Grid1",
          &Grid1,
          run(&TForm1::Grid1Click),
          {QKeySequence(QStringLiteral("Ctrl+G"))},
          true},
         {"-", "N3", &N3},
         {"Zoom In",
          "ZoomIn1",
          &ZoomIn1,
          run(&TForm1::ZoomIn1Click),
          {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}},
         {"Zoom Out",
          "ZoomOut1",
          &ZoomOut1,
          run(&TForm1::ZoomOut1Click),
          {QKeySequence(QStringLiteral("Ctrl+-"))}},
         {"Actual Size",
          "ActualSize1",
          &ActualSize1,
          run(&TForm1::ActualSize1Click),
          {QKeySequence(QStringLiteral("Ctrl+0"))}},
         {"-", "N4", &N4},
         {"Play Line",
          "PlayLine1",
          &PlayLine1,
          run(&TForm1::PlayLine1Click),
          {QKeySequence(Qt::Key_F5)}},
         {"Workbench",
          "Workbench1",
          &Workbench1,
          run(&TForm1::Workbench1Click),
          {QKeySequence(QStringLiteral("Ctrl+B"))}}}}});
}

void TForm1::FormCreate() {
  // The sheet comes first because the workbench, the grid row and the preview are all given this
  // one object. Later loads fill it anew and never replace it, so what they were given stays
  // valid.
  sheet_ = std::make_unique<BasePatternSheet>();
  Bench1 = new Workbench(*Memo1, *sheet_, this);
  Player1 = Bench1->Player();
  GridRow1 = new GridRow(*sheet_, Bench1);
  Bench1->GridRowPlace()->addWidget(GridRow1);
  // Setting two texts can run CountsChanged twice: going from 1 by 1 to 4 by 3 it sees 4 by 1
  // first and then 4 by 3. The last run has both new counts.
  connect(GridRow1, &GridRow::CountsChosen, this, [this](const QString& h, const QString& v) {
    EditCountH->setText(h);
    EditCountV->setText(v);
  });
  // The answer to this signal comes back to the row through CountsChanged and GridRow::Show, which
  // sets the boxes with their signals blocked; otherwise the two would call each other in a
  // circle.
  connect(GridRow1, &GridRow::SpacingChosen, this, &TForm1::SetCellSpacing);
  connect(GridRow1, &GridRow::ExactColoursChosen, this, &TForm1::SetExactColours);
  Image1->ShowSheet(sheet_.get());
  // Called by hand, because the edits got their starting "1" before their signals were connected.
  CountsChanged();
  file_watch_ = new OpenFileWatch(this);
  connect(file_watch_, &OpenFileWatch::Changed, this, &TForm1::ReloadChanged);
}

// The preview widget outlives the sheet by a moment (child widgets go
// last): it must not paint from it meanwhile. The workbench, a window of its
// own, goes first.
TForm1::~TForm1() {
  Image1->ShowSheet(nullptr);
  // Deleted here, while the sheet and the editor it was given still exist. GridRow1 goes with it,
  // and Qt takes a deleted child off its parent's list, so the base class does not delete it
  // again.
  delete Bench1;
}

// Works out everything anew from the edits' current texts, so it can be called at any time after
// FormCreate has made the sheet, and calling it twice does no more than calling it once.
void TForm1::CountsChanged() {
  // The size is asked for only when the sheet has a preview. Without one, or with counts that cut
  // no grid, the preview is given no grid.
  const std::optional<CellGrid> grid =
      sheet_->HasPreview() ? CellGridOfTexts(Bytes(EditCountH->text()), Bytes(EditCountV->text()),
                                             sheet_->Width(), sheet_->Height(), spacing_)
                           : std::nullopt;
  Image1->ShowGrid(grid);
  HintLine1->ShowHint(
      HintForCounts(*sheet_, EditCountH->text(), EditCountV->text(), spacing_, exact_colours_));
  Memo1->Gutter()->SetGrid(CheckGridOf(*sheet_, EditCountH->text(), EditCountV->text(), spacing_));
  // Null until FormCreate has made the row, while the count signals are connected before that.
  if (GridRow1 != nullptr) {
    GridRow1->Show(EditCountH->text(), EditCountV->text(), spacing_, exact_colours_);
  }
  // The player depends on the grid as well as on the line, so it is brought up to date though the
  // caret has not moved.
  FollowCaret();
}

void TForm1::FollowCaret() {
  // The editor's signals are connected before the workbench exists; until then there is nothing to
  // follow.
  if (Bench1 != nullptr) Bench1->Follow();
}

// Passes on whatever `work` throws, and throws Abort itself when other work is running, so callers
// must be ready to catch.
void TForm1::RunWithProgress(const QString& text, const std::function<void(Progress&)>& work) {
  // One long work at a time: the dialog's modality keeps commands out, and
  // this keeps out whatever would slip past it (a drop, say).
  if (working_) throw Abort();
  // The destructor clears the flag on return and on an exception alike. Left set, it would refuse
  // each later load and put off reloads without end. Being declared before the progress object, it
  // is destroyed after it, so the flag still stands while the progress dialog goes away.
  struct Working {
    bool& flag;
    explicit Working(bool& f) : flag(f) { flag = true; }
    ~Working() { flag = false; }
  } working(working_);
  WorkProgress progress(this, text, progress_after_);
  work(progress);
}

void TForm1::TakeSheet(const QString& path) {
  // Set before the load, so the path is remembered even if loading fails. Both open dialogs are
  // given this same path.
  open_file_name_ = path;
  WaitCursor wait;
  RepaintNow(this);
  // If loading throws, the lines after this are skipped, and the file watch stays on the earlier
  // sheet instead of turning to a file that could not be opened.
  RunWithProgress(QStringLiteral("Opening…"), [&](Progress& progress) {
    sheet_->LoadSheet(Bytes(path), PreviewUse::kShown, &progress);
  });
  // The pointer is the same as before but its content is new, so the preview and the workbench
  // have to be told. CountsChanged then cuts the new width and height with the counts already in
  // the edits.
  Image1->ShowSheet(sheet_.get());
  Bench1->SheetChanged();
  CountsChanged();
  file_watch_->Watch(OpenFileWatch::Role::kSheet, path);
}

void TForm1::TakeScenario(const QString& path) {
  open_file_name_ = path;
  WaitCursor wait;
  RepaintNow(this);
  // Every byte is kept: those that are not UTF-8 as stand-ins.
  const std::string text = LoadScenarioFile(Bytes(path));
  Memo1->SetScenarioText(text);
  // Follows the change of text, so that ScenarioChanged answers false for text just read. The file
  // is read before the editor is touched, so a failed read leaves the old text and its mark alone.
  Memo1->document()->setModified(false);
  HoldScenarioFile(path, text);
}

void TForm1::HoldScenarioFile(const QString& path, const std::string& text) {
  // This text is what ReloadScenario compares with. After a save from here the watch reports a
  // change about 200 ms later, finds the same text on disk and does nothing.
  scenario_on_disk_ = text;
  file_watch_->Watch(OpenFileWatch::Role::kScenario, path);
}

void TForm1::ReloadChanged(OpenFileWatch::Role role) {
  if (working_) {
    // Not under the sheet being loaded or exported: a moment later.
    QTimer::singleShot(OpenFileWatch::kSettleMs, this, [this, role] { ReloadChanged(role); });
    return;
  }
  // Asked for now and not carried along from the signal: after a delay another file may have been
  // opened in this role.
  const QString path = file_watch_->PathOf(role);
  // This runs from a signal or a timer, outside RunCommand, and an exception must not escape into
  // Qt's event loop.
  try {
    if (role == OpenFileWatch::Role::kSheet) {
      ReloadSheet(path);
    } else {
      ReloadScenario(path);
    }
  } catch (const std::exception& error) {
    CellHint hint;
    // One arg call with both texts fills the places in a single pass, so a file name that contains
    // "%2" is left as it is.
    hint.text = QStringLiteral("%1 changed on disk and could not be read again: %2")
                    .arg(QFileInfo(path).fileName(), QString::fromStdString(ErrorBoxText(error)));
    hint.warning = true;
    HintLine1->ShowHint(hint);
  }
}

void TForm1::ReloadSheet(const QString& path) {
  // All or nothing: a failure leaves the sheet shown as it is. The counts,
  // the zoom and the scroll stay as they are, as they do for Open.
  RunWithProgress(QStringLiteral("Opening…"), [&](Progress& progress) {
    sheet_->LoadSheet(Bytes(path), PreviewUse::kShown, &progress);
  });
  // The same steps as after Open, except that the path is already watched and the remembered
  // dialog path stays as it was.
  Image1->ShowSheet(sheet_.get());
  Bench1->SheetChanged();
  CountsChanged();
}

void TForm1::ReloadScenario(const QString& path) {
  // A question already open answers for this change too.
  if (asking_about_reload_) return;
  std::string text = LoadScenarioFile(Bytes(path));
  // Say A was read and the file becomes B while the editor holds unsaved changes. The user is
  // asked, and on No B is remembered, so a later touch that leaves B stops here, while a change to
  // C asks again.
  if (text == scenario_on_disk_) return;  // written from here, or touched only
  if (ScenarioChanged()) {
    // Further changes may be reported while the question is open; the flag makes them return early
    // instead of opening a second box.
    asking_about_reload_ = true;
    const bool reload = dialogs_.AskYesNo(
        this, title_,
        QStringLiteral("%1 changed on disk. Open it again and lose the changes made here?")
            .arg(QFileInfo(path).fileName()));
    asking_about_reload_ = false;
    if (!reload) {
      // Kept: the edit is asked about again only at the file's next change.
      scenario_on_disk_ = text;
      return;
    }
    text = LoadScenarioFile(Bytes(path));  // as it is now, after the question
  }
  Memo1->SetScenarioText(text);
  Memo1->document()->setModified(false);
  scenario_on_disk_ = text;
}

void TForm1::Open1Click() {
  RunCommand(dialogs_, title_, [this] {
    // No path comes back when the dialog is cancelled, and the sheet stays. Sheets are not edited
    // here, so there is no question about unsaved changes.
    const auto path = dialogs_.OpenFile(this, open_file_name_, QStringLiteral("png"));
    if (path) TakeSheet(*path);
  });
}

void TForm1::OpenScenario1Click() {
  RunCommand(dialogs_, title_, [this] {
    // Asked before the file dialog opens. Cancelling that dialog afterwards still leaves the text
    // in the editor, even if the answer was to discard it.
    if (!MaySetScenarioAside()) return;
    const auto path = dialogs_.OpenFile(this, open_file_name_, QStringLiteral("txt"));
    if (path) TakeScenario(*path);
  });
}

void TForm1::OpenSheetFile(const QString& path) {
  RunCommand(dialogs_, title_, [&] { TakeSheet(path); });
}

void TForm1::OpenScenarioFile(const QString& path) {
  RunCommand(dialogs_, title_, [&] {
    if (MaySetScenarioAside()) TakeScenario(path);
  });
}

// Each file runs as a command of its own, so a sheet that fails to open does not keep the scenario
// from being tried.
void TForm1::OpenFiles(const QString& sheet, const QString& scenario) {
  if (!sheet.isEmpty()) OpenSheetFile(sheet);
  if (!scenario.isEmpty()) OpenScenarioFile(scenario);
}

// Counts and spacing go in before the files, so the sheet is cut with the requested grid as soon
// as it is loaded. An absent count leaves the edit's "1", and zero spacing is skipped.
void TForm1::StartWith(const StartRequest& request) {
  if (request.count_h_text) EditCountH->setText(*request.count_h_text);
  if (request.count_v_text) EditCountV->setText(*request.count_v_text);
  if (!request.spacing.IsZero()) SetCellSpacing(request.spacing);
  OpenFiles(request.sheet, request.scenario);
}

void TForm1::SetCellSpacing(const CellSpacing& spacing) {
  spacing_ = spacing;
  CountsChanged();
}

void TForm1::SetExactColours(bool exact) {
  exact_colours_ = exact;
  CountsChanged();
}

void TForm1::SaveScenario1Click() {
  RunCommand(dialogs_, title_, [this] { SaveScenario(); });
}

bool TForm1::SaveScenario() {
  const auto path = dialogs_.SaveFile(this, save_file_name_);
  if (!path) return false;
  save_file_name_ = *path;
  // If writing throws, the lines below do not run: the text still counts as changed, and the watch
  // stays on the earlier file.
  SaveScenarioFile(Bytes(*path), Memo1->ScenarioText());
  Memo1->document()->setModified(false);
  HoldScenarioFile(*path, Memo1->ScenarioText());
  return true;
}

// Relies on the document's own mark, which Qt also clears when undo leads back to the state in
// which it was last cleared.
bool TForm1::ScenarioChanged() const { return Memo1->document()->isModified(); }

bool TForm1::MaySetScenarioAside() {
  if (!ScenarioChanged()) return true;
  switch (dialogs_.AskSaveChanges(this, title_)) {
    case SaveChoice::kSave: {
      // A failed save is shown and keeps everything as it was.
      bool saved = false;
      // RunCommand deals with the failure itself, so `saved` is the only sign left here. It stays
      // false both when writing throws and when the save dialog is cancelled.
      RunCommand(dialogs_, title_, [&] { saved = SaveScenario(); });
      return saved;
    }
    case SaveChoice::kDiscard:
      return true;
    case SaveChoice::kCancel:
      break;
  }
  return false;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open. The workbench is closed only after this question, so
  // a cancelled close leaves both windows as they were.
  if (!MaySetScenarioAside()) {
    event->ignore();
    return;
  }
  Bench1->close();
  QMainWindow::closeEvent(event);
}

void TForm1::Export1Click() {
  RunCommand(dialogs_, title_, [this] {
    const auto folder = dialogs_.ChooseFolder(this, QStringLiteral("Select export folder"));
    if (!folder) return;
    // The texts are copied before the work starts, so the export and the later empty-cell check
    // use the same input.
    ExportInputs inputs{Bytes(*folder), Bytes(EditCountH->text()), Bytes(EditCountV->text()),
                        Memo1->EditorLines()};
    inputs.spacing = spacing_;
    inputs.exact_colours = exact_colours_;
    std::string message;
    ExportOutcome outcome;
    {
      // The inner block ends the wait cursor and the progress dialog before the message box opens.
      // For the same reason the callback only stores its text, and `message` and `outcome` are
      // declared outside.
      WaitCursor wait;
      RepaintNow(this);
      RunWithProgress(QStringLiteral("Exporting…"), [&](Progress& progress) {
        outcome = ExportDance(
            inputs, *sheet_, [&message](const std::string& text) { message = text; }, &progress);
      });
    }
    // The caret goes to the line at fault, with the keyboard focus, so that
    // what is typed next mends it; the box says what to mend.
    if (outcome.kind == ExportOutcome::Kind::kSyntaxError) {
      // Keyboard focus takes effect only in the active window, so activation comes with the move
      // to the line.
      activateWindow();
      Memo1->GoToEditorLine(outcome.line);
      Memo1->setFocus(Qt::OtherFocusReason);
    }
    std::string detail = outcome.detail;
    for (const std::string& line : outcome.done_details) {
      // The line break goes between entries only: an empty detail followed by "a" and "b" gives
      // "a\nb", with no blank first line.
      detail += (detail.empty() ? "" : "\n") + line;
    }
    if (outcome.kind == ExportOutcome::Kind::kDone) {
      // "Done." names the lines that use an empty cell.
      for (const std::string& line : EmptyCellDoneDetails(inputs, *sheet_)) {
        detail += (detail.empty() ? "" : "\n") + line;
      }
    }
    dialogs_.ShowMessage(title_, QString::fromStdString(MessageWithDetail(message, detail)));
  });
}

void TForm1::Quit1Click() { close(); }

// Qt flips a checkable action before it sends triggered, so isChecked is already the new state.
void TForm1::Grid1Click() { Image1->SetGridVisible(Grid1->isChecked()); }

void TForm1::ZoomIn1Click() { ScrollBox1->ZoomIn(); }

void TForm1::ZoomOut1Click() { ScrollBox1->ZoomOut(); }

void TForm1::ActualSize1Click() { ScrollBox1->ActualSize(); }

void TForm1::PlayLine1Click() {
  // The player sits inside the workbench, so showing it does not bring it to the screen while that
  // window is closed; Open does.
  Player1->show();
  Player1->SetPlaying(true);
  Bench1->Open();
}

void TForm1::Workbench1Click() { Bench1->Open(); }

}  // namespace velmora
