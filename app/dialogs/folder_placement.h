#pragma once
// Where the export folder chooser stands, and the form of the path it returns.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace velmora {

// The top-left corner that centres a window of size `box` on `monitor`: the
// monitor's edge plus (monitor extent - box extent) / 2 in each direction,
// truncated towards zero (so a box larger than the monitor overhangs evenly).
QPoint CentreOnMonitor(const QRect& monitor, const QSize& box);

// A chosen folder's path as the export receives it: native separators, and a
// trailing separator only when the folder is a file-system root.
QString ExportFolderPath(const QString& chosen);

}  // namespace velmora
