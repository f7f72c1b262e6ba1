#include "app/dialogs/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "app/dialogs/dialog_fit.h"
#include "app/dialogs/folder_placement.h"

namespace velmora {
namespace {

// Qt's own dialog, not the desktop's: only it honours every setting below
// (a missing file accepted on open, the default suffix, no overwrite question).
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

std::optional<QString> ShowFileDialog(QFileDialog& dialog, const QString& file_name) {
  dialog.setFileMode(QFileDialog::AnyFile);
  FitFileDialog(dialog);
  if (!file_name.isEmpty()) dialog.selectFile(file_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(files.first());
}

QScreen* ScreenOf(const QWidget* window) {
  if (window != nullptr) {
    if (QScreen* at = QGuiApplication::screenAt(window->frameGeometry().center())) return at;
    if (QScreen* nearest = window->screen()) return nearest;
  }
  return QGuiApplication::primaryScreen();
}

// A message box that stands in the middle of the screen. Qt's own centring
// uses the size from before the box has laid out its text, so the box is
// placed again once it knows its size, just before it appears.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QWidget* active = QApplication::activeWindow();
    move(CentredFramePosition(ScreenOf(active)->geometry(), *this, active));
  }
};

}  // namespace

std::optional<QString> QtDialogs::OpenFile(QWidget* owner, const QString& file_name,
                                           const QString& default_ext) {
  QFileDialog dialog(owner);
  dialog.setOptions(kFileDialogOptions);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(default_ext);
  return ShowFileDialog(dialog, file_name);
}

std::optional<QString> QtDialogs::SaveFile(QWidget* owner, const QString& file_name) {
  QFileDialog dialog(owner);
  dialog.setOptions(kFileDialogOptions | QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return ShowFileDialog(dialog, file_name);
}

std::optional<QString> QtDialogs::ChooseFolder(QWidget* main_window, const QString& instruction) {
  QFileDialog dialog;  // no owner: modal to the whole program
  // ReadOnly keeps the folder model from making, renaming or deleting folders;
  // the new-folder button is hidden as well (Qt disables it but still shows it).
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly |
                    QFileDialog::ReadOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::LookIn, instruction);
  if (auto* new_folder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton"))) {
    new_folder->hide();
  }
  dialog.setDirectory(QDir::homePath());  // nothing inside it is preselected
  FitColumnsToEntries(dialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.move(CentredFramePosition(ScreenOf(main_window)->geometry(), dialog, main_window));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList folders = dialog.selectedFiles();
  if (folders.isEmpty()) return std::nullopt;
  return ExportFolderPath(folders.first());
}

void QtDialogs::ShowMessage(const QString& title, const QString& text) {
  // No owner: exec() blocks every window of the program.
  CentredMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  WidenForTitle(box);
  box.exec();
}

void QtDialogs::ShowError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  WidenForTitle(box);
  box.exec();
}

SaveChoice QtDialogs::AskSaveChanges(QWidget* owner, const QString& title) {
  QMessageBox box(QMessageBox::Warning, title, QString::fromLatin1(kSaveChangesQuestion),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setWindowModality(Qt::ApplicationModal);
  WidenForTitle(box);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::kSave;
    case QMessageBox::Discard:
      return SaveChoice::kDiscard;
    default:
      return SaveChoice::kCancel;
  }
}

bool QtDialogs::AskYesNo(QWidget* owner, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  WidenForTitle(box);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace velmora
