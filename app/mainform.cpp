/*
 * Builds the fixed-size main window and runs its menu commands. The constructor makes the
 * controls, then the menu, then the empty sheet, which needs the picture widget to exist. Each
 * file or export command runs as a lambda inside RunCommand: it asks for a path, returns at once
 * if none is given, and otherwise passes the path as UTF-8 bytes to the core. The sheet and the
 * editor's text are the state the commands share: the open commands fill them, saving reads the
 * text, and the export reads both.
 */
#include "app/mainform.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <string>
#include <vector>

#include "app/access_keys.h"
#include "app/application_title.h"
#include "app/command_guard.h"
#include "base/failure.h"
#include "core/dance_export.h"
#include "core/scenario_file.h"

namespace velmora {
namespace {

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
  // Sized in pixels because the controls are placed at fixed pixel positions too.
  font.setPixelSize(pixel_size);
  return font;
}

// File names cross to the core as UTF-8 bytes.
std::string Bytes(const QString& text) { return text.toStdString(); }

// The wait cursor for the length of an export, lifted while a box is open.
class WaitCursor {
 public:
  // Override cursors form a stack, so each one set must be taken off exactly once. The destructor
  // does it even when the export throws, and copying is barred because a copy would take off one
  // too many.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // Puts an arrow on top of the wait cursor; when it goes, the wait cursor shows again. It has to
  // live inside a WaitCursor's lifetime.
  class Lifted {
   public:
    Lifted() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~Lifted() { QApplication::restoreOverrideCursor(); }
    Lifted(const Lifted&) = delete;
    Lifted& operator=(const Lifted&) = delete;
  };
};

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
  FormCreate();
}

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  // The layout holds the window at its size hint, which follows from the fixed client area and the
  // menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // no resizing, no maximising

  Label1 = MakeLabel(client, "Label1", QStringLiteral("Base pattern size"), 8, 8);
  Label2 = MakeLabel(client, "Label2", QStringLiteral("H"), 113, 11);
  Label3 = MakeLabel(client, "Label3", QStringLiteral("V"), 183, 11);
  for (QLabel* count_label : {Label2, Label3})
    count_label->setFont(WindowFont(kCountLabelFontPixels));
  // No layout manages the labels, so they must be fitted to their text by hand, and only after the
  // larger font is set.
  for (QLabel* label : {Label1, Label2, Label3}) label->adjustSize();

  Memo1 = new ScenarioEditor(client);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 33, 542, 153);

  ScrollBox1 = new QScrollArea(client);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(8, 192, 542, 281);
  ScrollBox1->setFocusPolicy(Qt::NoFocus);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The picture keeps its own size, and the scroll bars appear when it exceeds the box.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Made without a parent because setWidget hands it to the scroll area, which then owns it.
  Image1 = new PreviewPicture;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);

  EditCountH = MakeCountEdit(client, "EditCountH", 127);
  EditCountV = MakeCountEdit(client, "EditCountV", 200);

  // The count edits stand above the editor yet follow it in the tab order.
  setTabOrder(Memo1, EditCountH);
  setTabOrder(EditCountH, EditCountV);
  setTabOrder(EditCountV, Memo1);
  // Typing can start in the editor straight away, although the count edits stand above it.
  Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::CreateMenu() {
  const std::vector<std::string> bar = {"File"};
  // The captions, `fields` and `names` are matched by position, so an entry added or moved here
  // must be added or moved in all three.
  const std::vector<std::string> items = {"Open", "Open Scenario", "Save Scenario", "-", "Export",
                                          "-",    "Quit"};
  const std::vector<int> bar_keys = AssignAccessKeys(bar);
  // The separators are passed along too, which keeps the keys at the same positions as the
  // captions.
  const std::vector<int> item_keys = AssignAccessKeys(items);
  auto caption = [&](const std::vector<std::string>& captions, const std::vector<int>& keys,
                     std::size_t i) {
    return QString::fromStdString(WithAccessKey(captions[i], keys[i]));
  };

  File1 = menuBar()->addMenu(caption(bar, bar_keys, 0));
  File1->setObjectName(QStringLiteral("File1"));
  QAction** fields[] = {&Open1, &OpenScenario1, &SaveScenario1, &N1, &Export1, &N2, &Quit1};
  const char* names[] = {"Open1", "OpenScenario1", "SaveScenario1", "N1", "Export1", "N2", "Quit1"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    QAction* action =
        items[i] == "-" ? File1->addSeparator() : File1->addAction(caption(items, item_keys, i));
    action->setObjectName(QString::fromLatin1(names[i]));
    *fields[i] = action;
  }
  connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
  connect(OpenScenario1, &QAction::triggered, this, &TForm1::OpenScenario1Click);
  connect(SaveScenario1, &QAction::triggered, this, &TForm1::SaveScenario1Click);
  connect(Export1, &QAction::triggered, this, &TForm1::Export1Click);
  connect(Quit1, &QAction::triggered, this, &TForm1::Quit1Click);
}

void TForm1::FormCreate() {
  sheet_ = std::make_unique<BasePatternSheet>();
  // The picture gets a bare pointer; the window keeps ownership of the sheet and has to clear that
  // pointer before the sheet goes.
  Image1->ShowSheet(sheet_.get());
}

// The preview widget outlives the sheet by a moment (child widgets go last):
// it must not paint from it meanwhile.
TForm1::~TForm1() { Image1->ShowSheet(nullptr); }

void TForm1::Open1Click() {
  RunCommand(dialogs_, title_, [this] {
    const auto path = dialogs_.OpenFile(this, open_file_name_, QStringLiteral("png"));
    if (!path) return;
    // Stored before the file is read, so the next dialog is given this name even if loading fails.
    // Both open commands share it, while saving keeps a name of its own.
    open_file_name_ = *path;
    sheet_->LoadSheet(Bytes(*path));
    // Hands over the same sheet again after its content has changed.
    Image1->ShowSheet(sheet_.get());
  });
}

void TForm1::OpenScenario1Click() {
  RunCommand(dialogs_, title_, [this] {
    const auto path = dialogs_.OpenFile(this, open_file_name_, QStringLiteral("txt"));
    if (!path) return;
    open_file_name_ = *path;
    const std::string text = LoadScenarioFile(Bytes(*path));
    if (!ScenarioEditor::CanHoldExactly(text)) {
      throw Failure("The file " + Bytes(*path) +
                    " is not UTF-8 text, so the scenario editor cannot show it unchanged");
    }
    Memo1->SetScenarioText(text);
  });
}

void TForm1::SaveScenario1Click() {
  RunCommand(dialogs_, title_, [this] {
    const auto path = dialogs_.SaveFile(this, save_file_name_);
    if (!path) return;
    save_file_name_ = *path;
    // Saves the text as typed, without the breaks that wrapping shows.
    SaveScenarioFile(Bytes(*path), Memo1->ScenarioText());
  });
}

void TForm1::Export1Click() {
  RunCommand(dialogs_, title_, [this] {
    const auto folder = dialogs_.ChooseFolder(this, QStringLiteral("Select export folder"));
    if (!folder) return;
    // The export gets the displayed rows, not the saved text: a line that wraps into two rows
    // arrives as two lines. The counts go as typed and are not checked here.
    ExportInputs inputs{Bytes(*folder), Bytes(EditCountH->text()), Bytes(EditCountV->text()),
                        Memo1->EditorLines()};
    // Set only after the folder dialog has closed, so the dialog keeps the normal cursor.
    WaitCursor wait;
    ExportDance(inputs, *sheet_, [this](const std::string& message) {
      // Messages come in the middle of the export; the arrow lasts until the box is closed and
      // this callback returns.
      WaitCursor::Lifted lifted;
      dialogs_.ShowMessage(title_, QString::fromStdString(message));
    });
  });
}

void TForm1::Quit1Click() { close(); }

}  // namespace velmora
