#pragma once
// Files dropped on the window: a PNG opens as the sheet, any other file as
// the scenario, through the same commands as the File menu.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace velmora {

struct DroppedFiles {
  QString sheet;     // full path, or empty
  QString scenario;  // full path, or empty
};

// Whether the file is a PNG: by its name, or else by its first bytes.
bool IsPngFile(const QString& path);

// A drop of one or two local files, at most one PNG and one other file;
// nothing for any other drop.
std::optional<DroppedFiles> SortDroppedFiles(const QMimeData* data);

// Makes the watched widgets take drops of files, whatever they take
// themselves (an edit would otherwise insert the file's name as text).
class FileDropTarget : public QObject {
  Q_OBJECT

 public:
  using Opener = std::function<void(const DroppedFiles&)>;

  // `open` runs once the drop is over, so the program the files came from
  // is not kept waiting while a large sheet loads.
  FileDropTarget(Opener open, QObject* parent);

  void Watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Opener open_;
};

}  // namespace velmora
