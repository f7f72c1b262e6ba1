/*
 * Runs a command inside a try block and turns exceptions derived from std::exception into a return
 * value of false.
 */
#include "app/window/command_guard.h"

#include "core/error_text.h"

namespace velmora {

bool RunCommand(Dialogs& dialogs, const QString& title, const std::function<void()>& command) {
  // Abort has to be caught ahead of std::exception, its base, or it would be shown like any other
  // failure.
  try {
    command();
    return true;
  } catch (const Abort&) {
  } catch (const std::exception& error) {
    dialogs.ShowError(title, QString::fromStdString(ErrorBoxText(error)));
  }
  return false;
}

}  // namespace velmora
