// View > Play Line: the player's eight frames are, pixel for pixel, the
// line's band of the dance.png that Export writes (alpha sheet and key-colour
// sheet); it follows the caret, the text and the counts, says why it does not
// play a line, steps, zooms by whole factors over a checkerboard, and its
// timer runs only while it is shown.
#include "app/player/line_player.h"

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include "app/player/frame_view.h"
#include "imaging/tpng_object.h"
#include "tests/app/private_home.h"
#include "tests/app/sheet_files.h"
#include "tests/app/shown_form.h"

namespace velmora {
namespace {

// 64 x 32 pixels for 4 x 2 cells of 16 x 16. The alpha sheet's alpha varies
// from pixel to pixel, 0 included; the key-colour sheet has the key colour
// (its top-left pixel, magenta) in more places.
QImage TestSheet(bool alpha) {
  QImage picture =
      testing::PlaceSheet(QSize(64, 32), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb p = picture.pixel(x, y);
      if (alpha) {
        picture.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 37 + y * 11) & 0xff));
      } else if ((x + y) % 5 == 0) {
        picture.setPixel(x, y, qRgb(255, 0, 255));
      }
    }
  }
  return picture;
}

// The band of a dance.png as straight RGBA, read by the program's own decoder.
QImage Band(const QString& path, int band, QSize cell) {
  TPNGObject png;
  png.LoadPngFile(path.toStdString());
  QImage image(8 * cell.width(), cell.height(), QImage::Format_ARGB32);
  for (int y = 0; y < cell.height(); ++y) {
    const std::uint8_t* bgr = png.ColourRow(band * cell.height() + y);
    const std::uint8_t* alpha = png.AlphaRow(band * cell.height() + y);
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgba(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x], alpha[x]));
    }
  }
  return image;
}

}  // namespace

class LinePlayerTest : public QObject, public testing::ShownForm {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ShowForm()); }
  void cleanup() { CloseForm(); }

  void framesAreTheBandOfDancePng_data() {
    QTest::addColumn<bool>("alpha");
    QTest::newRow("alpha sheet") << true;
    QTest::newRow("key-colour sheet") << false;
  }
  void framesAreTheBandOfDancePng() {
    QFETCH(bool, alpha);
    OpenSheet(TestSheet(alpha), "4", "2");
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\nwalk 7 6 5 4 3 $2 1 0");
    PutCaretOnLine(1);
    form_->PlayLine1->trigger();
    LinePlayer* player = form_->Player1;
    QVERIFY(player->isVisible());
    QCOMPARE(player->windowTitle(), QString::fromUtf8("walk — Play Line"));

    const QString out = folder_.filePath(alpha ? "alpha" : "key-colour");
    QVERIFY(QDir().mkdir(out));
    dialogs_->folder_answers = {out};
    form_->Export1->trigger();
    QCOMPARE(dialogs_->messages.back().text, QString("Done."));
    const QImage band = Band(out + "/dance.png", 1, QSize(16, 16));
    for (int slot = 0; slot < LinePlayer::kSlots; ++slot) {
      const QImage frame = player->FrameOfSlot(slot);
      QCOMPARE(frame.format(), QImage::Format_ARGB32);
      QCOMPARE(frame, band.copy(16 * slot, 0, 16, 16));
    }
    if (!alpha) {  // the key colour is transparent, the rest opaque
      QCOMPARE(qAlpha(player->FrameOfSlot(7).pixel(0, 0)), 0);
      QCOMPARE(qAlpha(player->FrameOfSlot(7).pixel(1, 0)), 255);
    }
    // What is shown is the slot's frame.
    player->SetPlaying(false);
    player->StepForward();
    QCOMPARE(player->View()->Frame(), player->FrameOfSlot(player->Slot()));
  }

  void stepsShowSlotAndFrameIndex() {
    OpenSheet(TestSheet(true), "4", "2");
    form_->Memo1->setPlainText("walk 7 6 5 4 3 2 1 0");
    form_->PlayLine1->trigger();
    LinePlayer* player = form_->Player1;
    player->SetPlaying(false);
    QCOMPARE(player->Slot(), 0);
    QCOMPARE(player->StatusText(), QString::fromUtf8("slot 1 of 8 · frame index 7"));
    player->StepBack();
    QCOMPARE(player->Slot(), 7);
    QCOMPARE(player->StatusText(), QString::fromUtf8("slot 8 of 8 · frame index 0"));
    player->StepForward();
    player->StepForward();
    QCOMPARE(player->StatusText(), QString::fromUtf8("slot 2 of 8 · frame index 6"));
    // The buttons do the same.
    QTest::mouseClick(player->findChild<QToolButton*>("StepForward"), Qt::LeftButton);
    QCOMPARE(player->Slot(), 2);
    QTest::mouseClick(player->findChild<QToolButton*>("StepBack"), Qt::LeftButton);
    QCOMPARE(player->Slot(), 1);
  }

  void playsAtItsRateAndOnlyWhileShown() {
    OpenSheet(TestSheet(true), "4", "2");
    form_->Memo1->setPlainText("walk 7 6 5 4 3 2 1 0");
    form_->PlayLine1->trigger();
    LinePlayer* player = form_->Player1;
    QCOMPARE(player->Fps(), LinePlayer::kDefaultFps);
    QVERIFY(player->Playing());
    QVERIFY(player->TimerActive());
    player->SetFps(60);
    QTRY_VERIFY_WITH_TIMEOUT(player->Slot() != 0, 5000);  // it moves on by itself
    auto* fps = player->findChild<QSpinBox*>("Fps");
    QCOMPARE(fps->minimum(), 1);
    QCOMPARE(fps->maximum(), 60);
    QTest::mouseClick(player->findChild<QToolButton*>("PlayPause"), Qt::LeftButton);
    QVERIFY(!player->Playing());
    QVERIFY(!player->TimerActive());
    player->SetPlaying(true);
    QVERIFY(player->TimerActive());
    player->close();
    QVERIFY(!player->isVisible());
    QVERIFY(!player->TimerActive());
    // Play Line again shows it playing once more.
    form_->PlayLine1->trigger();
    QVERIFY(player->TimerActive());
  }

  void followsCaretTextAndCounts() {
    OpenSheet(TestSheet(true), "4", "2");
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7\n\nfar 0 0 0 0 0 0 0 50\nb 1 1 1 1 1 1 1 1");
    PutCaretOnLine(3);
    form_->PlayLine1->trigger();
    LinePlayer* player = form_->Player1;
    player->SetPlaying(false);
    player->StepForward();
    QCOMPARE(player->windowTitle(), QString::fromUtf8("b — Play Line"));

    PutCaretOnLine(0);  // another line starts at slot 1
    QCOMPARE(player->windowTitle(), QString::fromUtf8("a — Play Line"));
    QCOMPARE(player->Slot(), 0);
    QCOMPARE(player->View()->Frame().size(), QSize(16, 16));

    form_->EditCountH->setText("8");  // cells of 8 x 16
    QCOMPARE(player->View()->Frame().size(), QSize(8, 16));

    // A skipped line and an error are told, not played.
    PutCaretOnLine(1);
    QCOMPARE(player->windowTitle(), QString::fromUtf8("Line 2 — Play Line"));
    QVERIFY(player->View()->Frame().isNull());
    QCOMPARE(player->View()->Message(),
             QString("Line 2 is not played: no tokens: the export skips it, and its row in "
                     "dance.png stays transparent."));
    QVERIFY(!player->findChild<QToolButton*>("PlayPause")->isEnabled());
    PutCaretOnLine(2);
    QCOMPARE(player->View()->Message(),
             QString::fromUtf8("Line 3 is a script syntax error: frame index 50 names a cell "
                               "outside the 8 × 2 grid (frame indices 0 to 15)."));
    // Mending the line by typing plays it.
    QTest::keyClick(form_->Memo1, Qt::Key_End);
    QTest::keyClick(form_->Memo1, Qt::Key_Backspace);
    QCOMPARE(player->windowTitle(), QString::fromUtf8("far — Play Line"));
    QVERIFY(!player->View()->Frame().isNull());
    QCOMPARE(player->StatusText().isEmpty(), false);
  }

  void wholeZoomOverACheckerboard() {
    OpenSheet(TestSheet(true), "4", "2");
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7");
    form_->PlayLine1->trigger();
    LinePlayer* player = form_->Player1;
    player->SetPlaying(false);
    FrameView* view = player->View();
    view->resize(200, 120);
    QCOMPARE(view->ShownZoom(), 7);  // the largest whole factor that fits 16 x 16
    player->SetZoom(2);
    QCOMPARE(view->ShownZoom(), 2);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin((view->width() - 32) / 2, (view->height() - 32) / 2);
    const QImage frame = view->Frame();
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(15, 15)}) {
      const QRgb source = frame.pixel(p);
      for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1)}) {
        const QRgb got = shown.pixel(origin + 2 * p + corner);
        if (qAlpha(source) == 255) {
          QCOMPARE(got, source | 0xff000000);
        }
        if (qAlpha(source) == 0) {  // the checkerboard shows through
          QVERIFY(got == qRgb(255, 255, 255) || got == qRgb(204, 204, 204));
        }
      }
    }
  }

  void noSheetSaysWhy() {
    form_->Memo1->setPlainText("a 0 1 2 3 4 5 6 7");
    form_->PlayLine1->trigger();
    QCOMPARE(form_->Player1->View()->Message(),
             QString("Line 1 cannot be played yet: no sheet is open."));
    QVERIFY(!form_->Player1->TimerActive());
    form_->Memo1->clear();
    QCOMPARE(form_->Player1->View()->Message(),
             QString("Put the caret on a scenario line to play it."));
  }

 private:
  void OpenSheet(const QImage& picture, const QString& h, const QString& v) {
    const QString path = testing::SaveSheet(folder_.path(), "sheet.png", picture);
    QVERIFY(!path.isEmpty());
    form_->EditCountH->setText(h);
    form_->EditCountV->setText(v);
    form_->OpenSheetFile(path);
    QVERIFY(dialogs_->errors.empty());
  }
  void PutCaretOnLine(int index) { form_->Memo1->GoToEditorLine(index); }
};

}  // namespace velmora

VELMORA_QTEST_MAIN_WITH_PRIVATE_HOME(velmora::LinePlayerTest)
#include "line_player_test.moc"
