#pragma once
// Watches the open sheet and the opened scenario file on disk, and tells
// once a changed file has stopped changing: a paint program that saves
// through a new file and a rename is followed to the new file.
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

namespace velmora {

class OpenFileWatch : public QObject {
  Q_OBJECT

 public:
  enum class Role { kSheet, kScenario };

  // A change counts once the file has stayed unchanged this long.
  static constexpr int kSettleMs = 200;

  explicit OpenFileWatch(QObject* parent = nullptr);

  // Watches `path` as the file of `role`, in place of the one before.
  void Watch(Role role, const QString& path);
  QString PathOf(Role role) const;

 signals:
  void Changed(velmora::OpenFileWatch::Role role);

 private:
  void Noticed(const QString& path);
  void Settled();
  void WatchAgain();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString sheet_;
  QString scenario_;
  QSet<QString> changed_;
};

}  // namespace velmora
