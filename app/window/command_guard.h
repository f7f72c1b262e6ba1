#pragma once
// Every command runs inside a guard: a failure that escapes it is shown in the
// error box and the program goes on.
#include <QString>
#include <exception>
#include <functional>

#include "app/dialogs/dialogs.h"

namespace velmora {

// The silent failure: ends a command and is never shown.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Runs `command`; a Failure or any other std::exception it throws is shown
// through `dialogs.ShowError` as ErrorBoxText gives it, Abort is swallowed. Returns whether the
// command ran to its end.
bool RunCommand(Dialogs& dialogs, const QString& title, const std::function<void()>& command);

}  // namespace velmora
