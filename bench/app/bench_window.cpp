// Start-up to the shown window, Open of a large RGBA sheet to the preview on
// screen (against Qt's own PNG reader as the peer), one scrolled frame of
// that preview, and scrolled and zoomed frames with the cell grid drawn over
// it (32 × 32 cells of 256 px, 256 × 256 cells of 32 px). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. Usage: bench_window [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "app/preview/zoom_steps.h"
#include "app/window/mainform.h"
#include "bench/app/window_bench_support.h"
#include "core/base_pattern_sheet.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

constexpr int kLargeSide = kLargeSheetSide;

void PaintPreview(TForm1& form) {
  form.ScrollBox1->viewport()->repaint();
  QCoreApplication::processEvents();
}

// A whole program start: a fresh process builds the application object and
// the main window, waits until the window is shown, and ends.
constexpr const char* kProbeFlag = "--probe-start-up";

int ProbeStartUp(int argc, char** argv) {
  QApplication app(argc, argv);
  PreparedDialogs dialogs;
  TForm1 form(dialogs);
  ShowAndWait(form);
  return 0;
}

void BM_ProcessStartToShownWindow(benchmark::State& state) {
  const QString self = QCoreApplication::applicationFilePath();
  for (auto _ : state) {
    if (QProcess::execute(self, {QString::fromLatin1(kProbeFlag)}) != 0) qFatal("probe failed");
  }
}
BENCHMARK(BM_ProcessStartToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window alone, in a program that is already running.
void BM_StartUpToShownWindow(benchmark::State& state) {
  PreparedDialogs dialogs;
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>(dialogs);
    ShowAndWait(*form);
    state.PauseTiming();
    form.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond);

void BM_OpenLargeSheetToPreviewShown(benchmark::State& state) {
  PreparedDialogs dialogs;
  dialogs.file = LargeGradientSheet();
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>(dialogs);
    ShowAndWait(*form);
    state.ResumeTiming();
    form->Open1Click();
    PaintPreview(*form);
    state.PauseTiming();
    if (form->Image1->width() != kLargeSide) qFatal("the sheet was not opened");
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLargeSheetToPreviewShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The peer: Qt's own PNG reader decoding the same file and painting the same
// view of it.
void QtReaderToPainted(const QString& file, QImage& view) {
  QImage picture = QImageReader(file).read();
  QPainter painter(&view);
  painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), view.size()));
  benchmark::DoNotOptimize(picture.constBits());
}

void BM_PeerQtReaderToPainted(benchmark::State& state) {
  const QString& file = LargeGradientSheet();
  QImage view(540, 280, QImage::Format_RGB32);
  for (auto _ : state) QtReaderToPainted(file, view);
}
BENCHMARK(BM_PeerQtReaderToPainted)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Open against Qt's reader in turns, in one run: `open_ratio` = Open to the
// painted preview / Qt's reader decoding and painting the same view (target
// <= 0.35), with the share of the sheet's load alone (decode and preview
// copy, `LoadSheet` on a fresh sheet; its decode alone, `LoadPngFile`) and
// what is left for the window (`rest_ms`). Each round's form is built and shown before the clock
// starts.
void BM_OpenRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  PreparedDialogs dialogs;
  dialogs.file = LargeGradientSheet();
  const std::string path = dialogs.file.toStdString();
  QImage view(540, 280, QImage::Format_RGB32);
  std::chrono::duration<double, std::milli> open{0}, load{0}, decode{0}, peer{0};
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>(dialogs);
    ShowAndWait(*form);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    form->Open1Click();
    PaintPreview(*form);
    const auto t1 = Clock::now();
    state.PauseTiming();
    if (form->Image1->width() != kLargeSide) qFatal("the sheet was not opened");
    form.reset();
    state.ResumeTiming();
    const auto t2 = Clock::now();
    {
      BasePatternSheet sheet;
      sheet.LoadSheet(path);
      benchmark::DoNotOptimize(sheet.HasPreview());
    }
    const auto t3 = Clock::now();
    {
      TPNGObject png;
      png.LoadPngFile(path);
      benchmark::DoNotOptimize(png.PictureWidth());
    }
    const auto t4 = Clock::now();
    QtReaderToPainted(dialogs.file, view);
    const auto t5 = Clock::now();
    open += t1 - t0;
    load += t3 - t2;
    decode += t4 - t3;
    peer += t5 - t4;
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["open_ms"] = open.count() / rounds;
  state.counters["qt_ms"] = peer.count() / rounds;
  state.counters["load_sheet_ms"] = load.count() / rounds;
  state.counters["decode_ms"] = decode.count() / rounds;
  state.counters["rest_ms"] = (open - load).count() / rounds;
  state.counters["open_ratio"] = open / peer;
}
BENCHMARK(BM_OpenRatio)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Each iteration moves both bars and repaints the view.
void ScrollFrames(benchmark::State& state, TForm1& form) {
  QScrollBar* across = form.ScrollBox1->horizontalScrollBar();
  QScrollBar* down = form.ScrollBox1->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    step = (step + 97) % kLargeSide;
    across->setValue(step);
    down->setValue((step * 3) % kLargeSide);
    PaintPreview(form);
  }
}

// One frame of scrolling the large preview: move both bars, repaint the view.
void BM_ScrollLargePreviewFrame(benchmark::State& state) {
  PreparedDialogs dialogs;
  dialogs.file = LargeGradientSheet();
  TForm1 form(dialogs);
  ShowAndWait(form);
  form.Open1Click();
  PaintPreview(form);
  ScrollFrames(state, form);
}
BENCHMARK(BM_ScrollLargePreviewFrame)->Unit(benchmark::kMicrosecond);

// The large sheet open, cut into `cells` × `cells` by the count edits, so the
// preview draws the grid overlay over it.
void OpenWithGrid(TForm1& form, std::int64_t cells) {
  ShowAndWait(form);
  form.Open1Click();
  form.EditCountH->setText(QString::number(cells));
  form.EditCountV->setText(QString::number(cells));
  PaintPreview(form);
  if (!form.Image1->Grid()) qFatal("the counts gave no grid");
}

// One frame of scrolling with the overlay: the bars move, the view repaints.
void BM_OverlayScrollFrame(benchmark::State& state) {
  PreparedDialogs dialogs;
  dialogs.file = LargeGradientSheet();
  TForm1 form(dialogs);
  OpenWithGrid(form, state.range(0));
  ScrollFrames(state, form);
}
BENCHMARK(BM_OverlayScrollFrame)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

// One frame of zooming with the overlay: the next factor up (then down)
// about the middle of the view, and the repaint.
void BM_OverlayZoomFrame(benchmark::State& state) {
  PreparedDialogs dialogs;
  dialogs.file = LargeGradientSheet();
  TForm1 form(dialogs);
  OpenWithGrid(form, state.range(0));
  form.ScrollBox1->horizontalScrollBar()->setValue(kLargeSide / 3);
  form.ScrollBox1->verticalScrollBar()->setValue(kLargeSide / 5);
  bool in = true;
  for (auto _ : state) {
    if (form.Image1->Zoom() == kMostZoom) in = false;
    if (form.Image1->Zoom() == kLeastZoom) in = true;
    if (in) {
      form.ScrollBox1->ZoomIn();
    } else {
      form.ScrollBox1->ZoomOut();
    }
    PaintPreview(form);
  }
}
BENCHMARK(BM_OverlayZoomFrame)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 2 && std::string_view(argv[1]) == velmora::kProbeFlag) {
    return velmora::ProbeStartUp(argc, argv);
  }
  QApplication app(argc, argv);
  QImageReader::setAllocationLimit(0);  // the peer must be allowed the large sheet
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
