#pragma once
// A test program of the window's that runs with a home folder of its own:
// what the toolkit keeps for the user (the file dialogs' history in
// ~/.config/QtProject.conf, caches, its runtime folder) goes to a temporary
// folder that is removed when the program ends, never to the user's home.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace velmora::testing {

class PrivateHome {
 public:
  PrivateHome() : dir_(QDir::tempPath() + QStringLiteral("/velmora-home-XXXXXX")) {
    if (!dir_.isValid()) qFatal("no temporary home folder: %s", qPrintable(dir_.errorString()));
    const QByteArray home = QFile::encodeName(dir_.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    // The runtime folder must be the user's alone.
    QDir(dir_.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  QTemporaryDir dir_;
};

}  // namespace velmora::testing

// QTEST_MAIN, with the home folder set aside before the application starts.
#define VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(TestObject) \
  int main(int argc, char* argv[]) {                     \
    ::velmora::testing::PrivateHome private_home;        \
    QApplication app(argc, argv);                        \
    app.setAttribute(Qt::AA_Use96Dpi, true);             \
    TestObject tc;                                       \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return QTest::qExec(&tc, argc, argv);                \
  }
