// The window program's command line: the table of arguments, and the
// program itself answering --help, --version and a bad command line.
#include "app/startup/start_arguments.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include "core/version.h"
#include "tests/app/private_home.h"

// Checks command line reading at two levels. A table feeds argument lists straight to
// ReadStartArguments and compares the kind, the problem text and the request, while two other
// tests launch the real program through RunProgram and look at its exit code and both output
// streams. The enum is declared as a metatype here, at global scope and ahead of the class,
// because the table keeps its cells as metatype values and takes Kind as a column type.
Q_DECLARE_METATYPE(velmora::StartArguments::Kind)

namespace velmora {
namespace {

// Builds the expected path the way the table needs it: absolute, against the directory the test
// runs in, with the platform's separators. Run in /tmp on Linux, "dir/lines.txt" gives
// "/tmp/dir/lines.txt".
QString Full(const QString& name) {
  return QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
}

struct Run {
  // Stays -1 when the program hangs, fails to start or crashes, so such a run cannot pass for exit
  // code 0 or 2.
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the program; `display` false leaves it no display at all.
Run RunProgram(const QStringList& args, bool display) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (display) {
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    // On a desktop machine these two would be inherited and let the toolkit find a display after
    // all, which would hide a start it should not have made.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");  // would abort if the toolkit started
  }
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(VELMORA_PROGRAM), args);
  Run run;
  // False after 30 seconds or when the program could not be started. The second wait lets the
  // killed process end before its QProcess is destroyed; the caller gets -1 and empty output.
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished(5000);
    return run;
  }
  // exitCode() means something only after a normal exit, so a crash is mapped to -1.
  run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  run.out = program.readAllStandardOutput();
  run.err = program.readAllStandardError();
  return run;
}

}  // namespace

class StartArgumentsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once and then readArguments() for each row. Cells are matched to columns by
  // position, so every row must stream its values in the order the columns are added.
  void readArguments_data() {
    using Kind = StartArguments::Kind;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("h");  // null: not given
    QTest::addColumn<QString>("v");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("problem");
    QTest::newRow("nothing") << QStringList{} << Kind::kStart << QString() << QString() << QString()
                             << QString() << QString();
    QTest::newRow("everything") << QStringList{"--h", "4", "--v", "2", "sheet.png", "dir/lines.txt"}
                                << Kind::kStart << "4"
                                << "2" << Full("sheet.png") << Full("dir/lines.txt") << QString();
    QTest::newRow("options after the files, with =")
        << QStringList{"sheet.png", "--v=$10"} << Kind::kStart << QString() << "$10"
        << Full("sheet.png") << QString() << QString();
    QTest::newRow("a value that starts with a dash")
        << QStringList{"--h", "-3"} << Kind::kStart << "-3" << QString() << QString() << QString()
        << QString();
    QTest::newRow("the last one wins") << QStringList{"--h", "1", "--h", "7"} << Kind::kStart << "7"
                                       << QString() << QString() << QString() << QString();
    // After "--" even "--h" is a file name, so it is expected as the sheet's path and the count
    // stays unset.
    QTest::newRow("-- ends the options") << QStringList{"--", "--h"} << Kind::kStart << QString()
                                         << QString() << Full("--h") << QString() << QString();
    // The "--h 2" before it is dropped: a help result is expected to carry an empty request.
    QTest::newRow("help") << QStringList{"--h", "2", "--help"} << Kind::kHelp << QString()
                          << QString() << QString() << QString() << QString();
    QTest::newRow("help wins over a mistake")
        << QStringList{"--bogus", "--help"} << Kind::kHelp << QString() << QString() << QString()
        << QString() << QString();
    QTest::newRow("version") << QStringList{"a.png", "--version"} << Kind::kVersion << QString()
                             << QString() << QString() << QString() << QString();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << Kind::kBad << QString() << QString() << QString() << QString()
        << "Unknown option 'bogus'.";
    QTest::newRow("missing value") << QStringList{"--v"} << Kind::kBad << QString() << QString()
                                   << QString() << QString() << "Missing value after '--v'.";
    // Although "a" and "b" would fit as sheet and scenario, neither is kept; the problem names the
    // first argument too many.
    QTest::newRow("three files") << QStringList{"a", "b", "c"} << Kind::kBad << QString()
                                 << QString() << QString() << QString() << "unexpected argument c";
  }
  void readArguments() {
    QFETCH(QStringList, args);
    QFETCH(StartArguments::Kind, kind);
    QFETCH(QString, h);
    QFETCH(QString, v);
    QFETCH(QString, sheet);
    QFETCH(QString, scenario);
    QFETCH(QString, problem);
    const StartArguments read = ReadStartArguments(args);
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.problem, problem);
    // A null cell stands for an option that was not given and becomes nullopt. Comparing optionals
    // keeps "not given" apart from a text that is merely empty.
    QCOMPARE(read.request.count_h_text, h.isNull() ? std::nullopt : std::optional<QString>(h));
    QCOMPARE(read.request.count_v_text, v.isNull() ? std::nullopt : std::optional<QString>(v));
    // QString treats null and empty as equal, so a null cell here just means no path.
    QCOMPARE(read.request.sheet, sheet);
    QCOMPARE(read.request.scenario, scenario);
  }

  // --help and --version need no display.
  void helpAndVersionWithoutDisplay() {
    const Run help = RunProgram({"--help"}, false);
    QCOMPARE(help.exit_code, 0);
    QVERIFY2(help.out.startsWith("usage: velmora [--h TEXT] [--v TEXT] [SHEET [SCENARIO]]\n"),
             help.out.constData());
    QVERIFY(help.out.contains("--version"));
    QVERIFY(help.err.isEmpty());
    const Run version = RunProgram({"--version"}, false);
    QCOMPARE(version.exit_code, 0);
    // Compared whole, so an extra line on standard output would fail too.
    QCOMPARE(version.out, QByteArray("velmora ") + kVersion + "\n");
  }

  void badCommandLineEndsWithUsage() {
    const Run run = RunProgram({"a.png", "b.txt", "c"}, true);
    QCOMPARE(run.exit_code, 2);
    QVERIFY(run.out.isEmpty());
    // After whatever the toolkit says of its own.
    QVERIFY2(run.err.endsWith("usage: velmora [--h TEXT] [--v TEXT] [SHEET [SCENARIO]]\n"
                              "unexpected argument c\n"),
             run.err.constData());
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::StartArgumentsTest)
#include "start_arguments_test.moc"
