// The window program's own rules, apart from any window: access keys, the
// application title, the folder chooser's placement and path form, the
// command guard, and the icon.
#include <QtTest>
#include <new>
#include <stdexcept>

#include "answered_dialogs.h"
#include "app/dialogs/folder_placement.h"
#include "app/startup/app_icon.h"
#include "app/startup/application_title.h"
#include "app/window/access_keys.h"
#include "app/window/command_guard.h"
#include "base/failure.h"

using Captions = std::vector<std::string>;
using Keys = std::vector<int>;
// QtTest carries column values in a QVariant, which needs these types declared to the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Captions)
Q_DECLARE_METATYPE(Keys)

namespace velmora {

// QtTest runs the private slots as tests; one whose name ends in _data is called first, to fill
// the rows its namesake fetches.
class AppRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each key is the index of the chosen character in its caption, or -1 for none. A caption takes
  // its first letter or digit that is still free.
  void accessKeys_data() {
    QTest::addColumn<Captions>("captions");
    QTest::addColumn<Keys>("keys");
    // "Open" takes O, so "Open Scenario" falls to the p at index 1.
    QTest::newRow("the File menu, all at the first attempt")
        << Captions{"Open", "Open Scenario", "Save Scenario", "-", "Export", "-", "Quit"}
        << Keys{0, 1, 0, -1, 0, -1, 0};
    QTest::newRow("upper and lower case are one key")
        << Captions{"abc", "ABC", "Cab"} << Keys{0, 1, 0};
    // In "- 12 -" the 1 at index 2 is already taken by "1st", which leaves the 2 at index 3.
    QTest::newRow("digits count, spaces and marks do not")
        << Captions{"1st", "- 12 -", "(x)"} << Keys{0, 3, 1};
    // Indices count bytes, not characters: the accented letter before the t fills bytes 0 and 1,
    // and the two katakana before " File" fill bytes 0 to 5.
    QTest::newRow("characters beyond ASCII are passed over")
        << Captions{"\xc3\xa9t\xc3\xa9", "\xe3\x83\x95\xe3\x82\xa1 File"} << Keys{2, 7};
    // At first "AB" takes A and "A" gets nothing. With "A" tried first, "AB" falls to B and both
    // have a key.
    QTest::newRow("a later item wins its key back on the retry")
        << Captions{"AB", "A"} << Keys{1, 0};
    // In the given order "ABC" takes A and "AB" takes B, leaving nothing for "A". Only the order
    // A, AB, ABC gives all three a key, at 0, 1 and 2.
    QTest::newRow("two retries: each failure moves to the front once")
        << Captions{"ABC", "AB", "A"} << Keys{2, 1, 0};
    // Two captions share their one possible key, so changing the order only changes which of them
    // goes without.
    QTest::newRow("no attempt helps: the first attempt stays")
        << Captions{"A", "A", "B"} << Keys{0, -1, 0};
    // The first attempt serves "AB" and "B". Trying "A" first serves "A" and "AB" but not "B":
    // again two keys, so the first result stands.
    QTest::newRow("a retry that gives no more keys is not kept")
        << Captions{"AB", "B", "A"} << Keys{0, 0, -1};
    // The mark counts even though its caption comes later: O is reserved before "Open" is served,
    // which therefore gets p.
    QTest::newRow("an own mark keeps its key and reserves it")
        << Captions{"Open", "&Other"} << Keys{1, 1};
    QTest::newRow("a doubled ampersand is a plain character")
        << Captions{"&&A", "A"} << Keys{2, -1};
    QTest::newRow("an item without key characters gets none")
        << Captions{"...", "-", "OK"} << Keys{-1, -1, 0};
  }
  void accessKeys() {
    QFETCH(Captions, captions);
    QFETCH(Keys, keys);
    QCOMPARE(AssignAccessKeys(captions), keys);
  }

  // The mark goes in front of the character at the index. An index of -1 leaves the caption alone,
  // and so does a caption that already has its mark, which would otherwise become "&&Other", a
  // plain ampersand.
  void accessKeyMarkIsPlaced() {
    QCOMPARE(WithAccessKey("Open Scenario", 1), std::string("O&pen Scenario"));
    QCOMPARE(WithAccessKey("Quit", 0), std::string("&Quit"));
    QCOMPARE(WithAccessKey("...", -1), std::string("..."));
    QCOMPARE(WithAccessKey("&Other", 1), std::string("&Other"));
  }

  void applicationTitle_data() {
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "velmora"
                           << "velmora";
    // The cut is at the first full stop, not the last, so "V2" goes too.
    QTest::newRow("cut before the first full stop") << "SPRITE.V2.EXE"
                                                    << "Sprite";
    QTest::newRow("first character kept, the rest lower") << "vELMORA.exe"
                                                          << "velmora";
    QTest::newRow("capital first character") << "Velmora"
                                             << "Velmora";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("\xc3\x89TOILE.EXE")
                                  << QString::fromUtf8("\xc3\x89toile");
    // Nothing stands before the full stop, so the title is empty.
    QTest::newRow("name starting with a full stop") << ".hidden"
                                                    << "";
    QTest::newRow("no name") << ""
                             << "";
  }
  void applicationTitle() {
    QFETCH(QString, file_name);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(file_name), title);
  }

  void chooserCentring_data() {
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("top_left");
    QTest::newRow("one monitor") << QRect(0, 0, 1280, 1024) << QSize(500, 400) << QPoint(390, 312);
    // Half of the spare width 1399 is 699, and 1920 + 699 = 2619.
    QTest::newRow("second monitor at x = 1920")
        << QRect(1920, 0, 1920, 1080) << QSize(521, 411) << QPoint(2619, 334);
    // The spare width is halved before the origin is added: -1280 + 779 / 2 = -891. Halving the
    // whole sum, -1781, would give -890.
    QTest::newRow("second monitor above and left")
        << QRect(-1280, -800, 1280, 1024) << QSize(501, 401) << QPoint(-891, -489);
    // The spare width is -3, and -3 / 2 is -1 in C++, hence 1919; rounding down would give 1918.
    QTest::newRow("box larger than the monitor truncates towards zero")
        << QRect(1920, 0, 800, 600) << QSize(803, 605) << QPoint(1919, -2);
  }
  void chooserCentring() {
    QFETCH(QRect, monitor);
    QFETCH(QSize, box);
    QFETCH(QPoint, top_left);
    QCOMPARE(CentreOnMonitor(monitor, box), top_left);
  }

  void exportFolderPath_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    // Dropping the separator here would leave an empty path.
    QTest::newRow("root keeps its separator") << "/"
                                              << "/";
    QTest::newRow("folder") << "/home/ann/dance"
                            << "/home/ann/dance";
    QTest::newRow("trailing separator dropped") << "/home/ann/dance/"
                                                << "/home/ann/dance";
  }
  void exportFolderPath() {
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QCOMPARE(ExportFolderPath(chosen), path);
  }

  // RunCommand returns true only for the command that ends without throwing. Exceptions stop at
  // the guard, which turns all but Abort into an error box.
  void commandGuard() {
    testing::AnsweredDialogs dialogs;
    QVERIFY(RunCommand(dialogs, "Title", [] {}));
    QVERIFY(!RunCommand(dialogs, "Title", [] { throw Abort(); }));
    QVERIFY(dialogs.errors.empty());  // the silent kind is never shown

    QVERIFY(!RunCommand(dialogs, "Title", [] { throw Failure("Bad header"); }));
    QVERIFY(!RunCommand(dialogs, "Title", [] { throw Failure("Done!"); }));
    QVERIFY(!RunCommand(dialogs, "Title", [] { throw std::runtime_error("std text"); }));
    QVERIFY(!RunCommand(dialogs, "Title", [] { throw std::bad_alloc(); }));
    // The boxes are in the order of the four throwing calls above. A full stop is added to a text
    // that lacks an end mark, so "Done!" stays as it is, and bad_alloc is shown with the memory
    // message instead of its own what().
    QCOMPARE(dialogs.errors.size(), std::size_t{4});
    QCOMPARE(dialogs.errors[0].title, QString("Title"));
    QCOMPARE(dialogs.errors[0].text, QString("Bad header."));
    QCOMPARE(dialogs.errors[1].text, QString("Done!"));
    QCOMPARE(dialogs.errors[2].text, QString("std text."));
    QCOMPARE(dialogs.errors[3].text, QString::fromUtf8("メモリが足りません."));
  }

  void iconIsOurOwn32x32Picture() {
    const QImage icon = DrawAppIconImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);  // rounded corner
    QCOMPARE(qAlpha(icon.pixel(16, 28)), 255);
    // No exact colour is fixed, only that the two points differ, so the drawing may be recoloured
    // without touching this test.
    QVERIFY(icon.pixel(16, 10) != icon.pixel(26, 16));  // the figure stands out of the ground
  }
};

}  // namespace velmora

// Supplies main and the Qt application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(velmora::AppRulesTest)
#include "app_rules_test.moc"
