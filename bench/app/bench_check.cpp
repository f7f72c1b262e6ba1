// The live check and the line player. Typing in a 10,000-line scenario: one
// keystroke with the gutter's re-check and the repaint, against the same
// keystroke in a plain editor without a gutter (the peer), and the re-check
// alone (the changed block read again, the rows in view judged). One frame
// step of the player on an 8192² sheet cut into 256 × 256 cells (32 px) and
// 32 × 32 cells (256 px): the frame composed as the export composes it and
// painted at the fitted zoom. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
// Usage: bench_check [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/editor/check_gutter.h"
#include "app/editor/scenario_editor.h"
#include "app/player/frame_view.h"
#include "app/player/line_player.h"
#include "app/window/mainform.h"
#include "bench/app/window_bench_support.h"
#include "core/cell_grid.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

constexpr int kLines = 10000;
constexpr int kSheetSide = 8192;

// Scenario lines of every kind, now and then one long enough to wrap.
QString LongScenario() {
  QStringList lines;
  for (int i = 0; i < kLines; ++i) {
    if (i % 97 == 0) {
      lines << QStringLiteral(
                   "\"a long name that goes on and on and on, far past the width of "
                   "the editor, line %1\" 0 1 2 3 4 5 6 7")
                   .arg(i);
    } else if (i % 13 == 0) {
      lines << QString();
    } else {
      lines << QStringLiteral("line%1 %2 1 2 3 $4 5 6 %3").arg(i).arg(i % 50).arg(i % 60);
    }
  }
  return lines.join('\n');
}

// An editor as the window has it, holding the long scenario with the caret
// in view in its middle.
template <typename Editor>
void Prepare(Editor& editor) {
  editor.resize(542, 153);
  editor.setPlainText(LongScenario());
  ShowAndWait(editor);
  QTextCursor cursor(editor.document()->findBlockByNumber(kLines / 2 + 1));
  cursor.movePosition(QTextCursor::EndOfBlock);
  editor.setTextCursor(cursor);
  editor.ensureCursorVisible();
  editor.repaint();
}

// Typing: a digit added at the end of the caret's line, then taken away.
template <typename Editor>
void Type(Editor& editor, bool add) {
  QTest::keyClick(&editor, add ? Qt::Key_9 : Qt::Key_Backspace);
}

CheckGrid TenByFive() {
  CheckGrid grid;
  grid.bounds = CellBounds{*CutIntoCells({10, 5}, 100, 50), 5, 100, 50};
  return grid;
}

void BM_KeystrokeWithCheck(benchmark::State& state) {
  ScenarioEditor editor;
  editor.Gutter()->SetGrid(TenByFive());
  Prepare(editor);
  bool add = true;
  for (auto _ : state) {
    Type(editor, add);
    add = !add;
    editor.repaint();  // the text, the gutter and the bar
  }
}
BENCHMARK(BM_KeystrokeWithCheck)->Unit(benchmark::kMillisecond);

// The same keystroke in the window with the player open: the player follows
// the caret's line, numbered among 10,000.
void BM_KeystrokeWithPlayer(benchmark::State& state) {
  PreparedDialogs dialogs;
  TForm1 form(dialogs);
  ShowAndWait(form);
  Prepare(*form.Memo1);
  form.PlayLine1Click();
  ShowAndWait(*form.Player1);
  bool add = true;
  for (auto _ : state) {
    Type(*form.Memo1, add);
    add = !add;
    form.Memo1->repaint();
  }
}
BENCHMARK(BM_KeystrokeWithPlayer)->Unit(benchmark::kMillisecond);

// The peer: the same keystroke in a plain editor of the same size, no gutter.
void BM_KeystrokePlainEditor(benchmark::State& state) {
  QPlainTextEdit editor;
  editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Prepare(editor);
  bool add = true;
  for (auto _ : state) {
    Type(editor, add);
    add = !add;
    editor.repaint();
  }
}
BENCHMARK(BM_KeystrokePlainEditor)->Unit(benchmark::kMillisecond);

// The re-check alone: after a keystroke (not timed), the changed block is
// read again and every row in view is judged, as the gutter paints them.
void BM_RecheckAfterKeystroke(benchmark::State& state) {
  ScenarioEditor editor;
  editor.Gutter()->SetGrid(TenByFive());
  Prepare(editor);
  bool add = true;
  for (auto _ : state) {
    state.PauseTiming();
    Type(editor, add);
    add = !add;
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor.Gutter()->ShownMarks());
  }
}
BENCHMARK(BM_RecheckAfterKeystroke)->Unit(benchmark::kMicrosecond);

// An 8192 x 8192 RGBA sheet, written once through the program's own encoder
// at a light compression level.
const QString& LargeSheet() {
  static QTemporaryDir folder;
  static const QString path = [] {
    TPNGObject png;
    png.MakeBlank(6, 8, kSheetSide, kSheetSide);
    for (int y = 0; y < kSheetSide; ++y) {
      std::uint8_t* colour = png.ColourRow(y);
      std::uint8_t* alpha = png.AlphaRow(y);
      for (int x = 0; x < kSheetSide; ++x) {
        colour[3 * x] = std::uint8_t(x);
        colour[3 * x + 1] = std::uint8_t(y);
        colour[3 * x + 2] = std::uint8_t(x ^ y);
        alpha[x] = std::uint8_t((x / 32 + y / 32) * 9);
      }
    }
    png.SetCompressionLevel(1);
    const QString file = folder.filePath("large.png");
    png.SavePngFile(file.toStdString());
    return file;
  }();
  return path;
}

// One frame step: the next slot composed and painted.
void BM_PlayerFrameStep(benchmark::State& state) {
  const std::int64_t cells = state.range(0);
  PreparedDialogs dialogs;
  dialogs.file = LargeSheet();
  TForm1 form(dialogs);
  ShowAndWait(form);
  form.Open1Click();
  form.EditCountH->setText(QString::number(cells));
  form.EditCountV->setText(QString::number(cells));
  const std::int64_t last = cells * cells - 1;
  form.Memo1->setPlainText(QStringLiteral("far 0 %1 %2 %3 %4 %5 %6 %7")
                               .arg(last)
                               .arg(last / 2)
                               .arg(cells - 1)
                               .arg(last - cells + 1)
                               .arg(cells + 1)
                               .arg(last / 3)
                               .arg(7));
  form.PlayLine1Click();
  LinePlayer* player = form.Player1;
  player->SetPlaying(false);
  if (player->View()->Frame().isNull()) qFatal("the player shows no frame");
  ShowAndWait(*player);
  for (auto _ : state) {
    player->StepForward();
    player->View()->repaint();
  }
  state.counters["zoom"] = player->View()->ShownZoom();
}
BENCHMARK(BM_PlayerFrameStep)->Arg(256)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
