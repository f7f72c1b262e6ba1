#pragma once
// The application object: a failure that escapes the handling of any event
// is shown in the error box and the event loop goes on.
#include <QApplication>

#include "app/dialogs/dialogs.h"

namespace velmora {

class VelmoraApplication : public QApplication {
  Q_OBJECT

 public:
  VelmoraApplication(int& argc, char** argv, Dialogs& dialogs);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Dialogs& dialogs_;
  QString title_;
};

}  // namespace velmora
