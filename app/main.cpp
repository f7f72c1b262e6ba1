// Starts the program: the application object, the main window, the event loop.
#include "app/app_icon.h"
#include "app/mainform.h"
#include "app/qt_dialogs.h"
#include "app/run_only_settings.h"
#include "app/velmora_application.h"

int main(int argc, char** argv) {
  const velmora::RunOnlySettings run_only_settings;
  velmora::QtDialogs dialogs;
  velmora::VelmoraApplication app(argc, argv, dialogs);
  app.setWindowIcon(velmora::AppIcon());
  TForm1 Form1(dialogs);  // closing it ends the event loop with code 0
  Form1.show();
  return app.exec();
}
