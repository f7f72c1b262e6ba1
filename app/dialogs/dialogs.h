#pragma once
// The modal dialogs and boxes the main window asks the user through. The
// program shows Qt's own; tests answer them.
#include <QString>
#include <optional>

class QWidget;

namespace velmora {

// The answer to "Save the changes to the scenario?".
enum class SaveChoice { kSave, kDiscard, kCancel };
inline constexpr char kSaveChangesQuestion[] = "Save the changes to the scenario?";

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // An open-file dialog owned by `owner`, showing `file_name` at first. A name
  // typed without an extension gets `default_ext`; a file that does not exist
  // is accepted. Returns the confirmed full path, or nothing when cancelled.
  virtual std::optional<QString> OpenFile(QWidget* owner, const QString& file_name,
                                          const QString& default_ext) = 0;

  // A save-file dialog owned by `owner`, showing `file_name` at first. The name
  // is used as typed and an existing file is taken without a question.
  virtual std::optional<QString> SaveFile(QWidget* owner, const QString& file_name) = 0;

  // The folder chooser with its instruction text, centred on the monitor that
  // holds `main_window`, nothing preselected, all windows blocked while open.
  // Returns the folder's path (see ExportFolderPath), or nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* main_window, const QString& instruction) = 0;

  // The message box: title, text, one OK button, no icon, centred on the screen.
  virtual void ShowMessage(const QString& title, const QString& text) = 0;

  // The error box: critical icon, title, text as given, owned by the active window.
  virtual void ShowError(const QString& title, const QString& text) = 0;

  // Asks "Save the changes to the scenario?" with Save, Discard and Cancel,
  // owned by `owner`; Esc and the close button answer Cancel.
  virtual SaveChoice AskSaveChanges(QWidget* owner, const QString& title) = 0;

  // A question box: title, text, Yes and No, No the default; Esc answers
  // No. True for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& title, const QString& text) = 0;
};

}  // namespace velmora
