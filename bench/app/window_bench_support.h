#pragma once
// What the window benchmarks share: dialogs that answer without a person,
// and showing a window before measuring it.
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>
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

// The side of the large sheet the window benchmarks open.
inline constexpr int kLargeSheetSide = 8192;

// An 8192 x 8192 gradient with every pixel partly transparent, written once
// per run at light compression.
inline const QString& LargeGradientSheet() {
  static QTemporaryDir folder;
  static const QString path = [] {
    QImage picture(kLargeSheetSide, kLargeSheetSide, QImage::Format_ARGB32);
    for (int y = 0; y < kLargeSheetSide; ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < kLargeSheetSide; ++x) {
        row[x] = qRgba(x & 0xff, y & 0xff, (x ^ y) & 0xff, (x / 32 + y / 32) & 0xff);
      }
    }
    const QString file = folder.filePath("large.png");
    QImageWriter writer(file, "png");
    writer.setQuality(90);  // light compression: the file is made once per run
    if (!writer.write(picture)) qFatal("cannot write the large sheet");
    return file;
  }();
  return path;
}

}  // namespace velmora
