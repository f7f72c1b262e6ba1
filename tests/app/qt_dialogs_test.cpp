// The program's real dialogs on the offscreen platform, answered through their
// widgets as a user would: what they show and what they give back.
#include "app/dialogs/qt_dialogs.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "app/dialogs/folder_placement.h"
#include "tests/app/dialog_answer.h"
#include "tests/app/private_home.h"

namespace velmora {
namespace {

using testing::DialogAnswer;

// Runs the program's dialogs for real and checks both what they show and what they return. Each
// dialog call blocks, so a test first arms a DialogAnswer whose callback works on the open
// dialog's widgets and closes it. What the callback sees is copied into locals of the test and
// compared once the call has returned. The answer is checked before those values, so a dialog that
// was missing or stayed open is reported as such. File and folder dialogs are answered by typing a
// name into Qt's own name field.
void TypeAndAccept(QWidget* dialog, const QString& name) {
  auto* file_dialog = qobject_cast<QFileDialog*>(dialog);
  QVERIFY(file_dialog != nullptr);
  // This object name belongs to Qt's widget-built file dialog. A native dialog has no such child,
  // so the lookup would give null.
  auto* edit = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit != nullptr);
  edit->setText(name);
  // accept() is protected in QFileDialog but is still a slot, so it can be reached by name. It
  // checks the typed name as the dialog's own button does, and a refused name leaves the dialog
  // open.
  QMetaObject::invokeMethod(file_dialog, "accept");
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Neither last.png nor "new sheet.png" exists in the fresh folder. The typed name has no suffix,
  // so "new sheet" must come back as "new sheet.png".
  void openAcceptsMissingFileAndAddsDefaultExtension() {
    QTemporaryDir folder;
    QtDialogs dialogs;
    QString shown;
    DialogAnswer answer([&](QWidget* dialog) {
      // Read before TypeAndAccept overwrites the field.
      shown = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      TypeAndAccept(dialog, QStringLiteral("new sheet"));
    });
    const auto path = dialogs.OpenFile(nullptr, folder.filePath("last.png"), "png");
    VELMORA_VERIFY_ANSWERED(answer);
    QCOMPARE(shown, QString("last.png"));  // the last confirmed file is shown at first
    QVERIFY(path.has_value());
    QCOMPARE(*path, folder.filePath("new sheet.png"));
  }

  void openCancelled() {
    QtDialogs dialogs;
    DialogAnswer answer([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // An empty path stands for no earlier file. Cancelling must give an empty optional, not an
    // empty path.
    QVERIFY(!dialogs.OpenFile(nullptr, QString(), "txt").has_value());
    VELMORA_VERIFY_ANSWERED(answer);
  }

  // The typed name matches a file already there. A question about replacing it would keep the
  // dialog from closing, and the suffix of other.txt must not be added to "scenario".
  void saveTakesNameAsTypedAndReplacesWithoutQuestion() {
    QTemporaryDir folder;
    QFile existing(folder.filePath("scenario"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtDialogs dialogs;
    DialogAnswer answer(
        [&](QWidget* dialog) { TypeAndAccept(dialog, QStringLiteral("scenario")); });
    // The bare name typed is resolved against the folder of other.txt.
    const auto path = dialogs.SaveFile(nullptr, folder.filePath("other.txt"));
    VELMORA_VERIFY_ANSWERED(answer);
    QVERIFY(path.has_value());
    QCOMPARE(*path, folder.filePath("scenario"));
  }

  void folderChooser() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("out"));
    QtDialogs dialogs;
    // The owner sits near a corner of the screen, so a chooser centred on its owner and one
    // centred on the monitor end up in different places.
    QWidget main_window;
    main_window.setGeometry(40, 40, 200, 100);
    main_window.show();
    // Both flags start at the value that fails the test. A QVERIFY inside the callback leaves just
    // the callback, so an early exit there cannot pass for a good result.
    bool instruction_shown = false;
    bool new_folder_offered = true;
    QPoint place;
    QPoint expected;
    DialogAnswer answer([&](QWidget* dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(chooser != nullptr);
      QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
      QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
      QVERIFY(chooser->testOption(QFileDialog::ReadOnly));
      // "out" must not be selected beforehand, or the final result would not prove that the typed
      // name was used. value(0) gives an empty string when nothing is selected.
      QVERIFY(chooser->selectedFiles().value(0) != folder.filePath("out"));
      for (auto* label : chooser->findChildren<QLabel*>()) {
        instruction_shown |= label->isVisible() && label->text() == "Select export folder";
      }
      // A button that is absent and one that is hidden both count as not offered.
      auto* new_folder = chooser->findChild<QWidget*>(QStringLiteral("newFolderButton"));
      new_folder_offered = new_folder != nullptr && new_folder->isVisible();
      // pos() includes the window frame, hence frameGeometry() in the expected place. Both are
      // taken while the chooser is still open.
      place = chooser->pos();
      // Centred with its frame (the offscreen platform draws one too).
      expected = CentreOnMonitor(main_window.screen()->geometry(), chooser->frameGeometry().size());
      // "out" is a relative name, so the chooser must be in its parent folder before it is typed.
      chooser->setDirectory(folder.path());
      TypeAndAccept(chooser, QStringLiteral("out"));
    });
    const auto chosen = dialogs.ChooseFolder(&main_window, "Select export folder");
    VELMORA_VERIFY_ANSWERED(answer);
    QVERIFY(instruction_shown);
    QVERIFY(!new_folder_offered);
    QCOMPARE(place, expected);
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, folder.filePath("out"));  // no trailing separator
  }

  void folderChooserCancelled() {
    QtDialogs dialogs;
    DialogAnswer answer([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(!dialogs.ChooseFolder(nullptr, "Select export folder").has_value());
    VELMORA_VERIFY_ANSWERED(answer);
  }

  void boxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("icon");
    QTest::newRow("message box") << false << int(QMessageBox::NoIcon);
    QTest::newRow("error box") << true << int(QMessageBox::Critical);
  }
  void boxes() {
    QFETCH(bool, error);
    QFETCH(int, icon);
    QtDialogs dialogs;
    QString title;
    QString text;
    // -1 is no icon value, while NoIcon is 0. Starting from 0 would let the message box row pass
    // without a box having been seen.
    int shown_icon = -1;
    int buttons = 0;
    bool centred = false;
    DialogAnswer answer([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      QVERIFY(box != nullptr);
      centred =
          box->pos() == CentreOnMonitor(box->screen()->geometry(), box->frameGeometry().size());
      title = box->windowTitle();
      text = box->text();
      shown_icon = box->icon();
      buttons = int(box->buttons().size());
      // The click ends the box, so everything above has to be read first.
      box->button(QMessageBox::Ok)->click();
    });
    const QString shown_text = "<b>not markup</b>";
    if (error) {
      dialogs.ShowError("Velmora", shown_text);
    } else {
      dialogs.ShowMessage("Velmora", shown_text);
    }
    VELMORA_VERIFY_ANSWERED(answer);
    QCOMPARE(title, QString("Velmora"));
    QCOMPARE(text, shown_text);
    QCOMPARE(shown_icon, icon);
    QCOMPARE(buttons, 1);
    if (!error) QVERIFY(centred);  // the error box stands where Qt puts an owned box
  }

  // The file dialogs keep their history for the user; in a test that goes to
  // the test's own home folder, never the real one.
  void dialogStateStaysInTheTestsOwnFolder() {
    QtDialogs dialogs;
    DialogAnswer answer([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // Cancelling is enough here: QFileDialog saves its state when it is destroyed, whatever the
    // answer was.
    dialogs.OpenFile(nullptr, QString(), "png");
    VELMORA_VERIFY_ANSWERED(answer);
    // homePath() reads HOME, which the main function at the end of this file has pointed at the
    // temporary folder.
    const QString home = QDir::homePath();
    QVERIFY2(home.startsWith(QDir::tempPath() + "/velmora-home-"), qPrintable(home));
    // This object serves just to learn the path that Qt derives for the name QtProject.
    const QString state = QSettings(QSettings::UserScope, "QtProject").fileName();
    QVERIFY2(state.startsWith(home + "/"), qPrintable(state));
    QVERIFY(QFileInfo::exists(state));  // the dialog wrote it, there
  }

  // The helper that answers dialogs fails instead of waiting for ever.
  void answerReportsADialogThatNeverCame() {
    DialogAnswer answer([](QWidget*) {}, std::chrono::milliseconds(100));
    // Three times the limit of 100 ms, spent in the event loop so that the helper can notice its
    // deadline.
    QTest::qWait(300);
    QCOMPARE(answer.Problem(), QString("no dialog was shown within 0.1 s"));
  }
  void answerClosesADialogItLeftOpen() {
    QtDialogs dialogs;
    DialogAnswer answer([](QWidget*) {}, std::chrono::milliseconds(300));
    dialogs.ShowMessage("Velmora", "never answered");  // returns at the deadline
    QCOMPARE(answer.Problem(), QString("the dialog was still open after 0.3 s"));
  }

  // A short text must not leave the title bar too narrow for the title.
  void boxesAreWideEnoughForTheirTitle_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("title");
    QTest::newRow("message box") << false << "velmora";
    QTest::newRow("error box") << true << "a-rather-long-program-name";
  }
  void boxesAreWideEnoughForTheirTitle() {
    QFETCH(bool, error);
    QFETCH(QString, title);
    QtDialogs dialogs;
    int width = 0;
    DialogAnswer answer([&](QWidget* dialog) {
      width = dialog->width();
      qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    if (error) {
      // The text is a single letter, so the width can only come from the title.
      dialogs.ShowError(title, "x");
    } else {
      dialogs.ShowMessage(title, "Done.");
    }
    VELMORA_VERIFY_ANSWERED(answer);
    // Bold is the wider case, which keeps the estimate on the generous side.
    QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title_font.setBold(true);
    // For example, a title 60 pixels wide in a font 15 pixels high asks for a box of at least 60 +
    // 4 * 15 = 120 pixels.
    const QFontMetrics metrics(title_font);
    // The title, and room for an icon and three buttons at least as wide as
    // a line of text is high.
    QVERIFY2(width >= metrics.horizontalAdvance(title) + 4 * metrics.height(),
             qPrintable(QString::number(width)));
  }

  // Names, sizes, types and dates read whole, with no scrolling sideways.
  void fileDialogColumnsReadWhole() {
    QTemporaryDir folder;
    const QString long_name = "walk cycle, second take.png";
    for (const QString& name : {long_name, QString("a.txt")}) {
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      // About 120 KiB, which gives the size column a text of some length to fit.
      file.write(QByteArray(123456, 'x'));
    }
    QtDialogs dialogs;
    QStringList cut;
    QSize size;
    DialogAnswer answer([&](QWidget* dialog) {
      size = dialog->size();
      auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      if (view == nullptr) {
        cut << "no detail view";
        // Without this the dialog would stay open and OpenFile would go on waiting.
        qobject_cast<QDialog*>(dialog)->reject();
        return;
      }
      const QFontMetrics metrics(view->font());
      // Lists what does not fit at this moment; an empty list means that all eight cells can be
      // read. It is called repeatedly because the columns change while the folder loads.
      auto cut_texts = [&] {
        QStringList texts;
        // The model reads the folder in the background. Fewer rows than the two files count as a
        // failure, so an empty view cannot pass as one where everything fits.
        if (view->model()->rowCount(view->rootIndex()) != 2) return QStringList("not read yet");
        for (int row = 0; row < 2; ++row) {
          for (int column = 0; column < 4; ++column) {
            const QModelIndex index = view->model()->index(row, column, view->rootIndex());
            const QString text = index.data().toString();
            // The first column also holds the file's icon and some margin. With an icon 16 pixels
            // wide, a name of 180 pixels needs a section of at least 180 + 24 = 204.
            const int icon = column == 0 ? view->iconSize().width() + 8 : 0;
            if (metrics.horizontalAdvance(text) + icon > view->header()->sectionSize(column)) {
              texts << text;
            }
          }
        }
        if (view->horizontalScrollBar()->maximum() > 0) texts << "scrolls sideways";
        return texts;
      };
      // The columns are fitted once the folder has been read.
      const QDeadlineTimer deadline(5000);
      while (!cut_texts().isEmpty() && !deadline.hasExpired()) QTest::qWait(20);
      // The wait ends on success or at the deadline, so one last look decides. Whatever is still
      // cut is named in the failure message.
      cut = cut_texts();
      qobject_cast<QDialog*>(dialog)->reject();
    });
    dialogs.OpenFile(nullptr, folder.filePath("a.txt"), "png");
    VELMORA_VERIFY_ANSWERED(answer);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    QVERIFY2(size.width() > 624 && size.height() > 412,
             qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
  }
};

}  // namespace velmora

// The home folder is the first local of main, so it is removed last, after the test object and the
// application are gone.
VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::QtDialogsTest)
#include "qt_dialogs_test.moc"
