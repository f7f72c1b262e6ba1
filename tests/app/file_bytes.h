#pragma once
// A whole file's bytes, for tests that compare what the window wrote.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmora::testing {

// Empty when the file cannot be opened.
inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace velmora::testing
