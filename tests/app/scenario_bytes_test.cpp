// The editor keeps every byte of a scenario file: bytes that are not UTF-8
// open as visible stand-ins, are saved back as the same bytes, and reach the
// export as those bytes, so the window and velmora-export write the same
// dance.txt. A character of the stand-in range typed by the user is saved
// as what it is.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include "app/editor/stand_in_bytes.h"
#include "app/editor/stand_in_marks.h"
#include "tests/app/file_bytes.h"
#include "tests/app/private_home.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

using testing::ReadFile;

// Checks that scenario bytes survive the way through the editor, whether they are valid UTF-8 or
// not. The conversion functions are tried directly first; the other tests write raw bytes to a
// file, open it in the form, then save or export and compare the resulting bytes. Each test has a
// form of its own, shown by init and closed by cleanup. The form's dialogs are answered from lists
// that a test fills before triggering the action, and the errors and messages they would show are
// recorded for checking.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The length is passed along, so a zero byte inside the data does not end the string.
std::string Std(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }

// The parameter is unsigned so that bytes from 0x80 up are added as 128 to 255 and not as negative
// numbers. Byte 0xE9 becomes U+F7E9.
QString StandIn(unsigned char byte) { return QString(QChar(char16_t(kStandInBase + byte))); }

}  // namespace

// QObject has to be the first base, as moc requires it.
class ScenarioBytesTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  // When this check fails, QtTest skips the test function, so no test runs on a form that was not
  // shown.
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void bytesAndTextRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9 0 1 2 3 4 5 6 7")
                             << "caf" + StandIn(0xE9) + " 0 1 2 3 4 5 6 7";
    QTest::newRow("lone 0xFF") << QByteArray("\xff") << StandIn(0xFF);
    QTest::newRow("UTF-8 kept") << QByteArray("\xc3\xa9\xe6\xad\xa9\xf0\x9f\x92\x83")
                                << QString::fromUtf8("\xc3\xa9\xe6\xad\xa9\xf0\x9f\x92\x83");
    QTest::newRow("cut sequence") << QByteArray("a\xe6\xad") << "a" + StandIn(0xE6) + StandIn(0xAD);
    // Two bytes that would decode to a slash, which UTF-8 allows only as the single byte 0x2F.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << StandIn(0xC0) + StandIn(0xAF);
    // These bytes would decode to U+D800, half of a surrogate pair and not a character in UTF-8.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80")
                               << StandIn(0xED) + StandIn(0xA0) + StandIn(0x80);
    // A character of the stand-in range in the file stands for its own bytes.
    QTest::newRow("stand-in range")
        << QByteArray("\xef\x9f\xa9") << StandIn(0xEF) + StandIn(0x9F) + StandIn(0xA9);
    // Characters the editor takes for line breaks are kept as bytes too.
    QTest::newRow("paragraph separator")
        << QByteArray("a\xe2\x80\xa9z")
        << "a" + StandIn(0xE2) + StandIn(0x80) + StandIn(0xA9) + "z";
    // The mark stays in the text as U+FEFF. A decoder that drops it would lose three bytes on
    // saving.
    QTest::newRow("byte-order mark")
        << QByteArray("\xef\xbb\xbfx") << QString(QChar(char16_t(0xFEFF))) + "x";
  }
  // Both directions are checked against the same row, so the two functions must be exact inverses
  // for it.
  void bytesAndTextRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextOfBytes(Std(bytes)), text);
    QCOMPARE(BytesOfText(text), Std(bytes));
  }

  void fileSavedUnchangedIsByteIdentical_data() {
    QTest::addColumn<QByteArray>("file");
    // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
    // and the "e" is one.
    QTest::newRow("Latin-1") << QByteArray(
        "caf\xe9 0 1 2 3 4 5 6 7\r\n\"gr\xfc\xdf"
        "e\" 1 1 1 1 1 1 1 1\r\nna\xefve 0 0 0 0 0 0 0 0\r\n");
    QTest::newRow("lone 0xFF") << QByteArray("\xff");
    // Has an empty line and a last line without a line end; saving must neither drop the one nor
    // complete the other.
    QTest::newRow("0xFF among lines")
        << QByteArray("a 0 0 0 0 0 0 0 0\r\n\xff\r\n\r\nb\xff 1 1 1 1 1 1 1 1");
    QTest::newRow("mixed") << QByteArray(
        "\xef\xbb\xbf\xe6\xad\xa9\xe3\x81\x8f\x80 \xef\x9f\xa9\xe2\x80\xa9\r\n");
  }
  void fileSavedUnchangedIsByteIdentical() {
    QFETCH(QByteArray, file);
    const QString source = folder_.filePath("scenario.txt");
    QVERIFY(WriteFile(source, file));
    form_->OpenScenarioFile(source);
    QVERIFY(dialogs_->errors.empty());
    const QString copy = folder_.filePath("copy.txt");
    // Saved under another name, so the comparison cannot succeed merely because the source was
    // left untouched.
    dialogs_->save_answers = {copy};
    form_->SaveScenario1->trigger();
    QVERIFY(dialogs_->errors.empty());
    QCOMPARE(ReadFile(copy), file);
  }

  void standInsAreVisibleBoxes() {
    const QString source = folder_.filePath("latin1.txt");
    QVERIFY(WriteFile(source, "caf\xe9 \xff"));
    form_->OpenScenarioFile(source);
    QCOMPARE(form_->Memo1->document()->firstBlock().text(),
             "caf" + StandIn(0xE9) + " " + StandIn(0xFF));
    const QImage shown = form_->Memo1->viewport()->grab().toImage();
    int box_pixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        // Only the exact colour counts; blended edge pixels are left out.
        if (shown.pixelColor(x, y) == StandInMarks::BoxColour()) ++box_pixels;
      }
    }
    // Two boxes with more than 40 pixels each on average: 80 in total still fails, 81 passes.
    QVERIFY2(box_pixels > 2 * 40, qPrintable(QString::number(box_pixels)));
    // Where no box can be drawn, a byte reads as its hex value.
    QCOMPARE(ReadableText("caf\xe9 \xff"), QString("caf<E9> <FF>"));
  }

  void windowAndCommandLineWriteTheSameNames() {
    const QString sheet = QStringLiteral(VELMORA_EXAMPLES_DIR "/dancer.png");
    // The third name is quoted because it contains a space. The quotes must be gone from
    // dance.txt.
    const QByteArray file =
        "caf\xe9 0 1 2 3 4 5 6 7\r\n\xff 7 6 5 4 3 2 1 0\r\n\"na\xefve \xff\" 0 0 0 0 0 0 0 0\r\n";
    const QString scenario = folder_.filePath("latin1.txt");
    QVERIFY(WriteFile(scenario, file));
    // The same 4 by 2 grid is given to the command line below, since the pictures are compared
    // byte for byte.
    form_->EditCountH->setText("4");
    form_->EditCountV->setText("2");
    form_->OpenSheetFile(sheet);
    form_->OpenScenarioFile(scenario);
    QVERIFY(dialogs_->errors.empty());
    const QString window_out = folder_.filePath("window");
    QVERIFY(QDir().mkdir(window_out));
    dialogs_->folder_answers = {window_out};
    form_->Export1->trigger();
    // The count is checked before the first message is read, so an export that reported nothing
    // fails here and does not index an empty list.
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    QCOMPARE(dialogs_->messages[0].text, QString("Done."));

    const QString cli_out = folder_.filePath("cli");
    QVERIFY(QDir().mkdir(cli_out));
    QProcess cli;
    cli.start(QStringLiteral(VELMORA_EXPORT_PROGRAM),
              {"--h", "4", "--v", "2", sheet, scenario, cli_out});
    // False if the program could not start or is still running after 30 seconds.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray names = "caf\xe9\r\n\xff\r\nna\xefve \xff\r\n";
    QCOMPARE(ReadFile(window_out + "/dance.txt"), names);
    QCOMPARE(ReadFile(cli_out + "/dance.txt"), names);
    QCOMPARE(ReadFile(window_out + "/dance.png"), ReadFile(cli_out + "/dance.png"));
  }

  void typedStandInRangeIsSavedAsTyped() {
    // U+F7E9 typed and pasted: saved as its own UTF-8 bytes, not as byte 0xE9.
    const QString pua(QChar(char16_t(0xF7E9)));
    form_->Memo1->setFocus();
    QTest::keyClicks(form_->Memo1, "a");
    // The character travels as the event's text, as no key code stands for it. sendEvent delivers
    // it at once, before the paste.
    QKeyEvent typed_key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, pua);
    QApplication::sendEvent(form_->Memo1, &typed_key);
    QApplication::clipboard()->setText("b" + pua);
    form_->Memo1->paste();
    // The literal is split because "b" is a hex digit and would be read as part of \xa9.
    QCOMPARE(form_->Memo1->ScenarioText(), std::string("a\xef\x9f\xa9"
                                                       "b\xef\x9f\xa9"));
    // What is saved opens as the same text again.
    const QString path = folder_.filePath("typed.txt");
    dialogs_->save_answers = {path};
    form_->SaveScenario1->trigger();
    const QString typed = form_->Memo1->toPlainText();
    form_->OpenScenarioFile(path);
    QCOMPARE(form_->Memo1->toPlainText(), typed);
  }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::ScenarioBytesTest)
#include "scenario_bytes_test.moc"
