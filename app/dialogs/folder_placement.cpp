#include "app/dialogs/folder_placement.h"

#include <QDir>

namespace velmora {

QPoint CentreOnMonitor(const QRect& monitor, const QSize& box) {
  // C++ integer division truncates towards zero, as the placement asks.
  return {monitor.left() + (monitor.width() - box.width()) / 2,
          monitor.top() + (monitor.height() - box.height()) / 2};
}

QString ExportFolderPath(const QString& chosen) {
  // cleanPath drops a trailing "/" everywhere but at a root ("/", "C:/").
  return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

}  // namespace velmora
