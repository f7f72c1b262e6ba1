/*
 * Runs a command and turns what it throws into an error box and a false result, so callers need no
 * handlers of their own.
 */
#include "app/command_guard.h"

#include <new>

#include "base/failure.h"
#include "core/error_text.h"

namespace velmora {
namespace {

void ShowFailure(Dialogs& dialogs, const QString& title, const std::string& text) {
  dialogs.ShowError(title, QString::fromStdString(ApplyFullStopRule(text)));
}

}  // namespace

// True means the command returned normally; an Abort gives false without a box.
bool RunCommand(Dialogs& dialogs, const QString& title, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const Abort&) {
  } catch (const Failure& failure) {
    ShowFailure(dialogs, title, failure.Text());
  } catch (const std::bad_alloc&) {
    ShowFailure(dialogs, title, kOutOfMemoryText);
  } catch (const std::exception& other) {
    ShowFailure(dialogs, title, other.what());
  }
  return false;
}

}  // namespace velmora
