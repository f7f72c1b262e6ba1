/*
 * Shows each dialog modally from a local object and blocks until the user answers, so nothing is
 * kept between calls.
 */
#pragma once
// The dialogs and boxes of the running program, on Qt's own widgets.
#include "app/dialogs/dialogs.h"

namespace velmora {

class QtDialogs : public Dialogs {
 public:
  std::optional<QString> OpenFile(QWidget* owner, const QString& file_name,
                                  const QString& default_ext) override;
  std::optional<QString> SaveFile(QWidget* owner, const QString& file_name) override;
  // `main_window` only decides the monitor and the expected frame; the dialog gets no owner and
  // starts in the home folder.
  std::optional<QString> ChooseFolder(QWidget* main_window, const QString& instruction) override;
  void ShowMessage(const QString& title, const QString& text) override;
  void ShowError(const QString& title, const QString& text) override;
  SaveChoice AskSaveChanges(QWidget* owner, const QString& title) override;
  bool AskYesNo(QWidget* owner, const QString& title, const QString& text) override;
};

}  // namespace velmora
