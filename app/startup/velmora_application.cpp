/*
 * Passes event delivery through RunCommand, so that a std::exception thrown by a handler ends that
 * one event and not the event loop.
 */
#include "app/startup/velmora_application.h"

#include "app/startup/app_id.h"
#include "app/startup/application_title.h"
#include "app/window/command_guard.h"

namespace velmora {

VelmoraApplication::VelmoraApplication(int& argc, char** argv, Dialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs), title_(RunningApplicationTitle()) {
  setDesktopFileName(kAppId);
}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  // Stays false when the handler throws, because the assignment in the lambda is then never
  // reached.
  bool handled = false;
  RunCommand(dialogs_, title_, [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace velmora
