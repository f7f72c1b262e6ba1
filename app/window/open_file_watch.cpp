/*
 * Turns bursts of file system notices into one Changed signal per file. Noticed paths gather in
 * changed_ while the timer restarts; once it runs out, Settled renews the watch and emits.
 */
#include "app/window/open_file_watch.h"

#include <QFileInfo>
#include <utility>

namespace velmora {

OpenFileWatch::OpenFileWatch(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &OpenFileWatch::Noticed);
  // A file replaced through a rename leaves the watch; its folder tells
  // when it is back.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    for (const QString& path : {sheet_, scenario_}) {
      if (!path.isEmpty() && !watcher_.files().contains(path) && QFileInfo::exists(path)) {
        Noticed(path);
      }
    }
  });
  connect(&settle_, &QTimer::timeout, this, &OpenFileWatch::Settled);
}

void OpenFileWatch::Watch(Role role, const QString& path) {
  QString& slot = role == Role::kSheet ? sheet_ : scenario_;
  slot = QFileInfo(path).absoluteFilePath();
  // Both files may share a folder, so all watches are dropped and rebuilt from the two paths. Qt
  // warns about an empty list, hence the checks.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  WatchAgain();
}

QString OpenFileWatch::PathOf(Role role) const { return role == Role::kSheet ? sheet_ : scenario_; }

void OpenFileWatch::Noticed(const QString& path) {
  changed_.insert(path);
  settle_.start();  // each further change starts the wait again
}

void OpenFileWatch::WatchAgain() {
  for (const QString& path : {sheet_, scenario_}) {
    if (path.isEmpty()) continue;
    if (QFileInfo::exists(path) && !watcher_.files().contains(path)) watcher_.addPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
  }
}

void OpenFileWatch::Settled() {
  // Renewed before the signals, since a file replaced by a rename has dropped out of the watch.
  WatchAgain();
  // Emptied before emitting, so that changes noticed while a receiver runs are kept for the next
  // round.
  const QSet<QString> changed = std::exchange(changed_, {});
  if (changed.contains(sheet_)) emit Changed(Role::kSheet);
  if (changed.contains(scenario_)) emit Changed(Role::kScenario);
}

}  // namespace velmora
