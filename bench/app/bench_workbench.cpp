// The workbench on an 8192 x 8192 sheet of 32 x 32 cells: View > Workbench to
// the window shown and painted at Fit (the sheet decoded once, by Open), one
// frame of panning and of zooming, and one click on a cell that writes its
// index into the caret's line, with the line checked again and the strip
// composed. Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. Usage: bench_workbench [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImageWriter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/window/mainform.h"
#include "app/workbench/line_strip.h"
#include "app/workbench/sheet_view.h"
#include "app/workbench/workbench.h"
#include "bench/app/window_bench_support.h"

namespace velmora {
namespace {

constexpr int kSide = kLargeSheetSide;
constexpr int kCells = 32;  // 32 x 32 cells of 256 pixels

// A main window of 1920 x 1080 worth of workbench, the large sheet open and
// cut into 32 x 32 cells, a scenario of a few lines.
struct OpenForm {
  PreparedDialogs dialogs;
  std::unique_ptr<TForm1> form;
  OpenForm() {
    dialogs.file = LargeGradientSheet();
    form = std::make_unique<TForm1>(dialogs);
    ShowAndWait(*form);
    form->EditCountH->setText(QString::number(kCells));
    form->EditCountV->setText(QString::number(kCells));
    form->Open1Click();
    form->Memo1->setPlainText("walk 0 1 2 3 4 5 6 7\nrun 8 9 10 11 12 13 14 15\njump 1 2");
    form->Bench1->resize(1536, 864);  // 80 % of a 1920 x 1080 screen
  }
};

void Paint(QWidget* widget) {
  widget->repaint();
  QCoreApplication::processEvents();
}

void BM_WorkbenchShownAtFit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenForm open;
    state.ResumeTiming();
    open.form->Workbench1->trigger();
    if (!QTest::qWaitForWindowExposed(open.form->Bench1)) qFatal("the workbench was never shown");
    Paint(open.form->Bench1);
    state.PauseTiming();
    if (!open.form->Bench1->View()->Fitted()) qFatal("not at Fit");
    open.form->Bench1->hide();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WorkbenchShownAtFit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The workbench shown, the view at `zoom` (0: Fit).
std::unique_ptr<OpenForm> ShownWorkbench(int zoom) {
  auto open = std::make_unique<OpenForm>();
  open->form->Workbench1->trigger();
  if (!QTest::qWaitForWindowExposed(open->form->Bench1)) qFatal("the workbench was never shown");
  if (zoom > 0) open->form->Bench1->View()->SetZoom(zoom);
  Paint(open->form->Bench1);
  return open;
}

void BM_WorkbenchPanFrame(benchmark::State& state) {
  const auto open = ShownWorkbench(static_cast<int>(state.range(0)));
  SheetView* view = open->form->Bench1->View();
  int step = 0;
  for (auto _ : state) {
    const int sign = (step++ / 40) % 2 == 0 ? -1 : 1;
    view->PanBy(QPoint(sign * 23, sign * 17));
    Paint(view);
  }
}
BENCHMARK(BM_WorkbenchPanFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_WorkbenchZoomFrame(benchmark::State& state) {
  const auto open = ShownWorkbench(0);
  SheetView* view = open->form->Bench1->View();
  bool in = true;
  for (auto _ : state) {
    if (view->Scale() >= 16) in = false;
    if (view->Fitted()) in = true;
    if (in) {
      view->ZoomIn();
    } else {
      view->ZoomOut();
    }
    Paint(view);
  }
}
BENCHMARK(BM_WorkbenchZoomFrame)->Unit(benchmark::kMillisecond);

void BM_ClickToSet(benchmark::State& state) {
  const auto open = ShownWorkbench(0);
  Workbench* bench = open->form->Bench1;
  open->form->Memo1->GoToEditorLine(0);
  std::int64_t frame = 0;
  for (auto _ : state) {
    frame = (frame + 37) % (kCells * kCells);
    QTest::mouseClick(bench->View(), Qt::LeftButton, Qt::NoModifier,
                      bench->View()->CellRect(frame).center().toPoint());
    Paint(bench->Strip());
  }
}
BENCHMARK(BM_ClickToSet)->Unit(benchmark::kMillisecond);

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
