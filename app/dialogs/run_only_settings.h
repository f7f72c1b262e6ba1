#pragma once
// The toolkit's file dialogs remember folders and history in a settings file
// of the user's. The program reads no settings and keeps nothing from one
// run to the next, so while an instance of this class lives every settings
// file goes to a folder of its own that is removed with it.
#include <QString>
#include <QTemporaryDir>

namespace velmora {

class RunOnlySettings {
 public:
  RunOnlySettings();
  RunOnlySettings(const RunOnlySettings&) = delete;
  RunOnlySettings& operator=(const RunOnlySettings&) = delete;

  QString Folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace velmora
