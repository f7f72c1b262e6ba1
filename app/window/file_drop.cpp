/*
 * Filters the drag and drop events of the watched widgets and hands acceptable files to one
 * callback. SortDroppedFiles judges the data both while the drag moves and at the drop, so the
 * cursor's promise and the result follow the same rule. Other events, and drops it refuses, go on
 * to the widget itself.
 */
#include "app/window/file_drop.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace velmora {

bool IsPngFile(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("image/png"));
}

std::optional<DroppedFiles> SortDroppedFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || urls.size() > 2) return std::nullopt;
  DroppedFiles files;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    QString& slot = IsPngFile(path) ? files.sheet : files.scenario;
    // A filled slot means two files of one kind; two PNGs are refused whole rather than one being
    // picked.
    if (!slot.isEmpty()) return std::nullopt;
    slot = path;
  }
  return files;
}

FileDropTarget::FileDropTarget(Opener open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {}

void FileDropTarget::Watch(QWidget* widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Drag enter and drag move events derive from QDropEvent, so one cast serves both.
      auto* drag = static_cast<QDropEvent*>(event);
      if (!SortDroppedFiles(drag->mimeData())) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<DroppedFiles> files = SortDroppedFiles(drop->mimeData());
      if (!files) break;
      drop->acceptProposedAction();
      // `files` is captured by value, as the event and its data may be gone when the timer fires.
      // With `this` as context the call is dropped if the target is destroyed first.
      QTimer::singleShot(0, this, [this, files = *files] { open_(files); });
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velmora
