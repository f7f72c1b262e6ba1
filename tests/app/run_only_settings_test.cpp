// The file dialogs' remembered state must not outlive the run.
#include "app/dialogs/run_only_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace velmora {

class RunOnlySettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void settingsOfTheRunVanishWithIt() {
    QString folder;
    {
      RunOnlySettings settings;
      folder = settings.Folder();
      // The name under which the toolkit's file dialogs keep their history.
      QSettings dialog_state(QSettings::UserScope, "QtProject");
      dialog_state.setValue("FileDialog/history", QStringList{"/somewhere"});
      dialog_state.sync();
      QVERIFY(dialog_state.fileName().startsWith(folder + "/"));
      QVERIFY(QFileInfo::exists(dialog_state.fileName()));
    }
    QVERIFY(!QDir(folder).exists());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::RunOnlySettingsTest)
#include "run_only_settings_test.moc"
