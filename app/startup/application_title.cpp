#include "app/startup/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace velmora {

QString ApplicationTitle(const QString& file_name) {
  const QString name = file_name.left(file_name.indexOf(u'.'));  // whole name without "."
  if (name.isEmpty()) return name;
  // A character beyond the basic plane takes two UTF-16 units; keep both.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

QString RunningApplicationTitle() {
  return ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

}  // namespace velmora
