// Starts the program: the command line, the application object, the main
// window, the event loop.
#include <QStringList>
#include <QTimer>
#include <iostream>

#include "app/dialogs/qt_dialogs.h"
#include "app/dialogs/run_only_settings.h"
#include "app/startup/app_icon.h"
#include "app/startup/start_arguments.h"
#include "app/startup/velmora_application.h"
#include "app/window/mainform.h"

namespace {

constexpr int kExitBadCommandLine = 2;

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  return args;
}

// --help and --version answer without a display, before the toolkit starts.
bool AnsweredAtOnce(const velmora::StartArguments& start) {
  using Kind = velmora::StartArguments::Kind;
  if (start.kind == Kind::kHelp) std::cout << velmora::StartHelpText().toStdString();
  if (start.kind == Kind::kVersion) std::cout << velmora::StartVersionText().toStdString();
  return start.kind == Kind::kHelp || start.kind == Kind::kVersion;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredAtOnce(velmora::ReadStartArguments(ArgumentsOf(argc, argv)))) return 0;

  const velmora::RunOnlySettings run_only_settings;
  velmora::QtDialogs dialogs;
  velmora::VelmoraApplication app(argc, argv, dialogs);
  // Read again without the toolkit's own options (-platform and the like).
  const velmora::StartArguments start = velmora::ReadStartArguments(app.arguments().mid(1));
  if (start.kind == velmora::StartArguments::Kind::kBad) {
    std::cerr << velmora::StartUsageLine().toStdString() << '\n'
              << start.problem.toStdString() << '\n';
    return kExitBadCommandLine;
  }
  app.setWindowIcon(velmora::AppIcon());
  velmora::TForm1 Form1(dialogs);  // closing it ends the event loop with code 0
  Form1.show();
  // Once the window is up, so that a failure's box has it as its owner.
  QTimer::singleShot(0, &Form1, [&] { Form1.StartWith(start.request); });
  return app.exec();
}
