// The other roads to Open and Open Scenario: the command line's files and
// counts, files dropped on the window, and the feedback while they load.
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "app/window/file_drop.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

// The directory comes from a macro set at build time, so the tests find the examples from any
// working directory. The name is read as Latin-1.
QString Example(const char* name) {
  return QDir(QStringLiteral(VELMORA_EXAMPLES_DIR)).filePath(QString::fromLatin1(name));
}

// A file that cannot be opened reads as an empty string, with no failure of its own; the caller's
// comparison has to show it.
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // The editor's toPlainText() separates lines by "\n" alone, so a file checked out with "\r\n"
  // would never compare equal to it.
  return QString::fromUtf8(file.readAll()).replace("\r\n", "\n");
}

// Packs the paths as file URLs, the form in which a desktop hands over dragged files. The caller
// owns the result.
std::unique_ptr<QMimeData> FilesData(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// Drags the files over `target` and drops them; returns whether the drag was taken.
bool DropFiles(QWidget* target, const QStringList& paths) {
  // Both events keep only a plain pointer to this data, so it has to live until the drop has been
  // handled.
  const std::unique_ptr<QMimeData> data = FilesData(paths);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // Qt sends no drop to a widget that refused the drag, so a refusal ends here and the drop
  // handler is not tried.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Records the override cursor each time the window paints.
class PaintWatcher : public QObject {
 public:
  QList<int> cursors;  // -1: none
 protected:
  // An event filter runs before the watched object handles the event, so the cursor noted is the
  // one in force as the paint begins.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QCursor* cursor = QApplication::overrideCursor();
      cursors << (cursor != nullptr ? int(cursor->shape()) : -1);
    }
    // Returning false passes the event on; true would swallow it and the window would not be
    // painted.
    return false;
  }
};

}  // namespace

// Qt Test calls init before and cleanup after each test function, and for each data row too, so no
// test sees a sheet, text or error left by the one before. The form, the recorded dialogs and the
// folder come from the ShownForm base.
class OpenRoadsTest : public QObject, testing::ShownForm {
  Q_OBJECT

 private slots:
  // When this check fails, Qt Test skips the test function itself, so the tests can use the form
  // without checking that it exists.
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void startWithCountsAndFiles() {
    StartRequest request;
    request.count_h_text = "4";
    request.count_v_text = "2";
    request.sheet = Example("dancer.png");
    request.scenario = Example("dancer-scenario.txt");
    form_->StartWith(request);
    // Checked first, since a load that failed would otherwise show up only as a puzzling width or
    // text further down.
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(form_->EditCountH->text(), QString("4"));
    QCOMPARE(form_->EditCountV->text(), QString("2"));
    QCOMPARE(form_->Sheet().Width(), 128);
    QCOMPARE(form_->Memo1->toPlainText(), ReadText(request.scenario));
    // The 128 pixels of the sheet cut by the count of 4 give 32, which shows that the requested
    // counts reached the grid and not just the edits.
    QCOMPARE(form_->Image1->Grid()->cell_width, 32);
    QCOMPARE(form_->HintLine1->Hint().text, QString("cells 32 × 48 px"));
    // As after the menu commands, the open dialog starts at the last file.
    QCOMPARE(form_->OpenDialogFileName(), request.scenario);
    // The request names both files, so nothing may be asked through an open dialog.
    QVERIFY(dialogs_->open_requests.empty());
  }

  void startWithMissingSheetGoesOn() {
    StartRequest request;
    request.sheet = folder_.filePath("no such sheet.png");
    request.scenario = Example("dancer-scenario.txt");
    form_->StartWith(request);
    // Exactly one error: the missing sheet is reported once, and the scenario after it still loads
    // without one.
    QCOMPARE(dialogs_->errors.size(), std::size_t{1});
    QVERIFY2(dialogs_->errors[0].text.startsWith(QString::fromUtf8("ファイル ") + request.sheet +
                                                 QString::fromUtf8(" は開けません。 ")),
             qPrintable(dialogs_->errors[0].text));
    QCOMPARE(form_->EditCountH->text(), QString("1"));  // not given: left as it was
    QVERIFY(!form_->Sheet().HasPreview());
    QCOMPARE(form_->Memo1->toPlainText(), ReadText(request.scenario));
  }

  // In the last two columns an empty text means that no file was sorted into that role. Refused
  // rows leave both empty, as the test stops before comparing them.
  void sortDroppedFiles_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("scenario");
    QTest::newRow("a sheet") << QStringList{"sheet.png"} << true << "sheet.png"
                             << "";
    QTest::newRow("a scenario") << QStringList{"lines.txt"} << true << ""
                                << "lines.txt";
    QTest::newRow("both, either order")
        << QStringList{"lines.txt", "sheet.png"} << true << "sheet.png"
        << "lines.txt";
    // This file is a real PNG saved under a name without an ending, so only its content can tell.
    QTest::newRow("a PNG by its content") << QStringList{"sheet"} << true << "sheet"
                                          << "";
    QTest::newRow("a PNG by its name, whatever it holds")
        << QStringList{"broken.PNG"} << true << "broken.PNG"
        << "";
    // One file for each role is the limit: broken.PNG counts as a sheet by its name, which makes
    // two here.
    QTest::newRow("two sheets") << QStringList{"sheet.png", "broken.PNG"} << false << ""
                                << "";
    QTest::newRow("two scenarios") << QStringList{"lines.txt", "notes"} << false << ""
                                   << "";
    QTest::newRow("three files") << QStringList{"sheet.png", "lines.txt", "notes"} << false << ""
                                 << "";
  }
  void sortDroppedFiles() {
    QFETCH(QStringList, names);
    QFETCH(bool, taken);
    QFETCH(QString, sheet);
    QFETCH(QString, scenario);
    MakeDropFiles();
    QStringList paths;
    for (const QString& name : names) paths << folder_.filePath(name);
    const std::unique_ptr<QMimeData> data = FilesData(paths);
    const std::optional<DroppedFiles> sorted = SortDroppedFiles(data.get());
    QCOMPARE(sorted.has_value(), taken);
    // A refused drop holds no paths to compare, and reading the empty optional would be undefined.
    if (!sorted) return;
    QCOMPARE(sorted->sheet, sheet.isEmpty() ? QString() : folder_.filePath(sheet));
    QCOMPARE(sorted->scenario, scenario.isEmpty() ? QString() : folder_.filePath(scenario));
  }

  void dropsThatAreNoFiles() {
    QMimeData text;
    text.setText("walk 0 1 2 3 4 5 6 7");
    QVERIFY(!SortDroppedFiles(&text).has_value());
    QMimeData remote;
    // The address ends in .png, so the refusal has to come from its not being a local file.
    remote.setUrls({QUrl("https://example.org/sheet.png")});
    QVERIFY(!SortDroppedFiles(&remote).has_value());
  }

  void dropOnTheWindowOpensSheetAndScenario() {
    MakeDropFiles();
    QVERIFY(DropFiles(form_.get(), {folder_.filePath("sheet.png"), folder_.filePath("lines.txt")}));
    // QTRY_COMPARE keeps the event loop running until the value fits or time runs out, so the test
    // holds whether the files load within the drop or after it.
    QTRY_COMPARE(form_->Sheet().Width(), 40);
    QTRY_COMPARE(form_->Memo1->toPlainText(), QString("walk 0 1 2 3 4 5 6 7"));
    QVERIFY(dialogs_->errors.empty());
    // The scenario is the later of the two loads, so its path is the one the dialog keeps.
    QCOMPARE(form_->OpenDialogFileName(), folder_.filePath("lines.txt"));
  }

  // The editor and the count edits would insert a dropped file's name as
  // text; a file dropped there opens as anywhere else on the window.
  void dropOnTheEditorOpensInsteadOfInserting() {
    MakeDropFiles();
    form_->Memo1->setPlainText("kept");
    // A text editor in Qt takes its drops on the viewport, the inner widget that shows the text,
    // so the events have to go there.
    QVERIFY(DropFiles(form_->Memo1->viewport(), {folder_.filePath("lines.txt")}));
    QTRY_COMPARE(form_->Memo1->toPlainText(), QString("walk 0 1 2 3 4 5 6 7"));
    QVERIFY(DropFiles(form_->EditCountH, {folder_.filePath("sheet.png")}));
    QTRY_COMPARE(form_->Sheet().Width(), 40);
    // Had the edit taken the drop as text, the file's name would now stand beside the 1.
    QCOMPARE(form_->EditCountH->text(), QString("1"));
    // A drop the window cannot take is refused.
    QVERIFY(
        !DropFiles(form_.get(), {folder_.filePath("sheet.png"), folder_.filePath("broken.PNG")}));
  }

  void droppedFileThatFailsShowsTheOpenError() {
    MakeDropFiles();
    // The drop is accepted although the file holds plain text: sorting goes by the name, and the
    // content is found wrong only on loading.
    QVERIFY(DropFiles(form_.get(), {folder_.filePath("broken.PNG")}));
    QTRY_COMPARE(dialogs_->errors.size(), std::size_t{1});
    QVERIFY2(dialogs_->errors[0].text.startsWith("The file being readed is not a valid"),
             qPrintable(dialogs_->errors[0].text));
    QVERIFY(!form_->Sheet().HasPreview());
  }

  // The window is repainted under the wait cursor before a load starts, and
  // the cursor is back when the command ends.
  void openShowsTheWaitCursor_data() {
    QTest::addColumn<bool>("scenario");
    QTest::newRow("Open") << false;
    QTest::newRow("Open Scenario") << true;
  }
  void openShowsTheWaitCursor() {
    QFETCH(bool, scenario);
    MakeDropFiles();
    // It has to be installed before the command is triggered, because the paint that matters comes
    // before the load starts.
    PaintWatcher watcher;
    form_->installEventFilter(&watcher);
    // Queues the path that the recorded dialogs give as the answer when the command asks for a
    // file.
    dialogs_->open_answers = {folder_.filePath(scenario ? "lines.txt" : "sheet.png")};
    if (scenario) {
      form_->OpenScenario1->trigger();
    } else {
      form_->Open1->trigger();
    }
    // Ends the recording with the command, so later paints cannot add to the list.
    form_->removeEventFilter(&watcher);
    QVERIFY(dialogs_->errors.empty());
    // Other paints may come without the wait cursor, so one under it is enough. On failure the
    // message gives the number of paints seen, which tells "never painted" from "painted under
    // another cursor".
    QVERIFY2(watcher.cursors.contains(int(Qt::WaitCursor)),
             qPrintable(QString::number(watcher.cursors.size())));
    // Override cursors form a stack, so null here means that each one set was also taken off.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

 private:
  // sheet.png and "sheet" (a PNG without a name to tell), lines.txt and
  // notes (text), broken.PNG (text under a PNG's name).
  void MakeDropFiles() {
    // The width of 40 is what the drop tests wait for; change both together.
    const QImage picture = testing::PlaceSheet(QSize(40, 30));
    QVERIFY(!testing::SaveSheet(folder_.path(), "sheet.png", picture).isEmpty());
    // QImage normally picks the format from the file's ending; with none to go by, it has to be
    // named.
    QVERIFY(picture.save(folder_.filePath("sheet"), "PNG"));
    for (const char* name : {"lines.txt", "notes", "broken.PNG"}) {
      QFile file(folder_.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      // The tests compare the editor with exactly this line. The file is flushed and closed when
      // `file` goes out of scope at the end of each pass.
      file.write("walk 0 1 2 3 4 5 6 7");
    }
  }
};

}  // namespace velmora

// The test class is defined in a .cpp file, so its moc output has to be included after it, or the
// Q_OBJECT members would have no definition at link time.
VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::OpenRoadsTest)
#include "open_roads_test.moc"
