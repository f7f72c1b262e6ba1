// Start-up to the shown window, Open of a large RGBA sheet to the preview on
// screen (against Qt's own PNG reader as the peer), one scrolled frame of
// that preview, and scrolled and zoomed frames with the cell grid drawn over
// it (32 × 32 cells of 256 px, 256 × 256 cells of 32 px). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. Usage: bench_window [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "app/preview/zoom_steps.h"
#include "app/window/mainform.h"
#include "bench/app/window_bench_support.h"
#include "core/base_pattern_sheet.h"
#include "imaging/bitmap.h"
#include "imaging/tpng_object.h"
#include "imaging/zeroed_buffer.h"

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

// A gradient sheet of that side like the large one (which it is at its
// side), written once per run.
const QString& GradientSheet(int side) {
  if (side == kLargeSide) return LargeGradientSheet();
  static QTemporaryDir folder;
  static std::map<int, QString> written;
  auto it = written.find(side);
  if (it != written.end()) return it->second;
  QImage picture(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) {
      row[x] = qRgba(x & 0xff, y & 0xff, (x ^ y) & 0xff, (x / 32 + y / 32) & 0xff);
    }
  }
  const QString file = folder.filePath(QString("gradient-%1.png").arg(side));
  QImageWriter writer(file, "png");
  writer.setQuality(90);
  if (!writer.write(picture)) qFatal("cannot write the gradient sheet");
  return written.emplace(side, file).first->second;
}

// Minor page faults of this process so far: each is a first touch of a page.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// What the first touch of fresh memory costs on this machine: milliseconds
// per 16 MiB, over 256 MiB taken from the system and written once per page.
double FirstTouchMsPer16MiB() {
  constexpr std::size_t kBytes = std::size_t{256} << 20;
  ZeroedBuffer fresh(kBytes, FirstWrites::kScattered);
  const auto t0 = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < kBytes; at += 4096) fresh.data()[at] = 1;
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - t0;
  benchmark::DoNotOptimize(fresh.data());
  return spent.count() / 16.0;
}

// Open against Qt's reader in turns, in one run, on a gradient sheet of the
// side given: `open_ratio` = Open to the painted preview / Qt's reader
// decoding and painting the same view (target <= 0.35), with the share of
// the sheet's load alone (`LoadSheet` on a fresh sheet; its decode alone,
// `LoadPngFile`) and what is left for the window (`rest_ms`). The fresh
// memory each touches, by minor page faults: `fault_ratio` = Open's / Qt's
// reader's (target <= 1.1), and `whole_copy_faults` those of a decode and a
// whole preview copy drawn at once, for comparison; beside them the
// machine's `first_touch_ms_per_16MiB`. Each round's form is built and
// shown before the clock starts.
void BM_OpenRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int side = static_cast<int>(state.range(0));
  PreparedDialogs dialogs;
  dialogs.file = GradientSheet(side);
  const std::string path = dialogs.file.toStdString();
  QImage view(540, 280, QImage::Format_RGB32);
  std::chrono::duration<double, std::milli> open{0}, load{0}, decode{0}, peer{0};
  long open_faults = 0, peer_faults = 0, whole_copy_faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>(dialogs);
    ShowAndWait(*form);
    state.ResumeTiming();
    const long f0 = MinorFaults();
    const auto t0 = Clock::now();
    form->Open1Click();
    PaintPreview(*form);
    const auto t1 = Clock::now();
    open_faults += MinorFaults() - f0;
    state.PauseTiming();
    if (form->Image1->width() != side) qFatal("the sheet was not opened");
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
    const long f4 = MinorFaults();
    QtReaderToPainted(dialogs.file, view);
    const auto t5 = Clock::now();
    peer_faults += MinorFaults() - f4;
    state.PauseTiming();
    {
      const long w0 = MinorFaults();
      TPNGObject png;
      png.LoadPngFile(path);
      Bitmap whole;
      png.CopyToBitmap(whole);
      whole_copy_faults += MinorFaults() - w0;
    }
    state.ResumeTiming();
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
  state.counters["open_faults"] = static_cast<double>(open_faults) / rounds;
  state.counters["qt_faults"] = static_cast<double>(peer_faults) / rounds;
  state.counters["whole_copy_faults"] = static_cast<double>(whole_copy_faults) / rounds;
  state.counters["fault_ratio"] =
      static_cast<double>(open_faults) / static_cast<double>(std::max(peer_faults, 1L));
  state.counters["first_touch_ms_per_16MiB"] = FirstTouchMsPer16MiB();
}
BENCHMARK(BM_OpenRatio)
    ->Arg(4096)
    ->Arg(kLargeSide)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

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
