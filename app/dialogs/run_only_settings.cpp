/*
 * Sends Qt's settings files to a temporary folder.
 */
#include "app/dialogs/run_only_settings.h"

#include <QSettings>

#include "base/failure.h"

namespace velmora {

RunOnlySettings::RunOnlySettings() {
  if (!dir_.isValid()) throw Failure(dir_.errorString().toStdString());
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
      // Existing QSettings objects keep their paths, so this must run before they are made.
      QSettings::setPath(format, scope, dir_.path());
    }
  }
}

}  // namespace velmora
