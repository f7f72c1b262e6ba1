// The program's real dialogs on the offscreen platform, answered through their
// widgets as a user would: what they show and what they give back.
#include "app/qt_dialogs.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/folder_placement.h"

namespace velmora {
namespace {

// Runs `answer` on the modal dialog as soon as one is open.
void AnswerWhenShown(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start();
}

void TypeAndAccept(QWidget* dialog, const QString& name) {
  auto* file_dialog = qobject_cast<QFileDialog*>(dialog);
  QVERIFY(file_dialog != nullptr);
  auto* edit = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit != nullptr);
  edit->setText(name);
  QMetaObject::invokeMethod(file_dialog, "accept");
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void openAcceptsMissingFileAndAddsDefaultExtension() {
    QTemporaryDir folder;
    QtDialogs dialogs;
    QString shown;
    AnswerWhenShown([&](QWidget* dialog) {
      shown = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      TypeAndAccept(dialog, QStringLiteral("new sheet"));
    });
    const auto path = dialogs.OpenFile(nullptr, folder.filePath("last.png"), "png");
    QCOMPARE(shown, QString("last.png"));  // the last confirmed file is shown at first
    QVERIFY(path.has_value());
    QCOMPARE(*path, folder.filePath("new sheet.png"));
  }

  void openCancelled() {
    QtDialogs dialogs;
    AnswerWhenShown([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(!dialogs.OpenFile(nullptr, QString(), "txt").has_value());
  }

  void saveTakesNameAsTypedAndReplacesWithoutQuestion() {
    QTemporaryDir folder;
    QFile existing(folder.filePath("scenario"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtDialogs dialogs;
    AnswerWhenShown([&](QWidget* dialog) { TypeAndAccept(dialog, QStringLiteral("scenario")); });
    const auto path = dialogs.SaveFile(nullptr, folder.filePath("other.txt"));
    QVERIFY(path.has_value());
    QCOMPARE(*path, folder.filePath("scenario"));
  }

  void folderChooser() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("out"));
    QtDialogs dialogs;
    QWidget main_window;
    main_window.setGeometry(40, 40, 200, 100);
    main_window.show();
    bool instruction_shown = false;
    bool new_folder_offered = true;
    QPoint place;
    QPoint expected;
    AnswerWhenShown([&](QWidget* dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(chooser != nullptr);
      QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
      QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
      QVERIFY(chooser->testOption(QFileDialog::ReadOnly));
      QVERIFY(chooser->selectedFiles().value(0) != folder.filePath("out"));
      for (auto* label : chooser->findChildren<QLabel*>()) {
        instruction_shown |= label->isVisible() && label->text() == "Select export folder";
      }
      auto* new_folder = chooser->findChild<QWidget*>(QStringLiteral("newFolderButton"));
      new_folder_offered = new_folder != nullptr && new_folder->isVisible();
      place = chooser->pos();
      expected = CentreOnMonitor(main_window.screen()->geometry(), chooser->size());
      chooser->setDirectory(folder.path());
      TypeAndAccept(chooser, QStringLiteral("out"));
    });
    const auto chosen = dialogs.ChooseFolder(&main_window, "Select export folder");
    QVERIFY(instruction_shown);
    QVERIFY(!new_folder_offered);
    QCOMPARE(place, expected);
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, folder.filePath("out"));  // no trailing separator
  }

  void folderChooserCancelled() {
    QtDialogs dialogs;
    AnswerWhenShown([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(!dialogs.ChooseFolder(nullptr, "Select export folder").has_value());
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
    int shown_icon = -1;
    int buttons = 0;
    bool centred = false;
    AnswerWhenShown([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      QVERIFY(box != nullptr);
      centred = box->pos() == CentreOnMonitor(box->screen()->geometry(), box->size());
      title = box->windowTitle();
      text = box->text();
      shown_icon = box->icon();
      buttons = int(box->buttons().size());
      box->button(QMessageBox::Ok)->click();
    });
    const QString shown_text = "<b>not markup</b>";
    if (error) {
      dialogs.ShowError("Velmora", shown_text);
    } else {
      dialogs.ShowMessage("Velmora", shown_text);
    }
    QCOMPARE(title, QString("Velmora"));
    QCOMPARE(text, shown_text);
    QCOMPARE(shown_icon, icon);
    QCOMPARE(buttons, 1);
    if (!error) QVERIFY(centred);  // the error box stands where Qt puts an owned box
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::QtDialogsTest)
#include "qt_dialogs_test.moc"
