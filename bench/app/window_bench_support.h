#pragma once
// What the window benchmarks share: dialogs that answer without a person,
// and showing a window before measuring it.
#include <QString>
#include <QTest>
#include <QWidget>
#include <optional>

#include "app/dialogs/dialogs.h"

namespace velmora {

// Dialogs that open one prepared file and never ask anything else.
class PreparedDialogs : public Dialogs {
 public:
  QString file;
  std::optional<QString> OpenFile(QWidget*, const QString&, const QString&) override {
    return file;
  }
  std::optional<QString> SaveFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
  void ShowMessage(const QString&, const QString&) override {}
  void ShowError(const QString&, const QString& text) override {
    qFatal("unexpected error box: %s", qPrintable(text));
  }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::kDiscard; }
  bool AskYesNo(QWidget*, const QString&, const QString& text) override {
    qFatal("unexpected question: %s", qPrintable(text));
  }
};

inline void ShowAndWait(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was never shown");
}

}  // namespace velmora
