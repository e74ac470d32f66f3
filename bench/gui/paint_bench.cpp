// Time to paint the whole drawing of a generated 1000-component network offscreen at
// 1600 × 1000 pixels, through the drawing view as the main window shows it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <ctime>

#include "bench_network.h"
#include "cad/cad_view_widget.h"
#include "cad/drawing_fonts.h"

namespace lomira::bench {
namespace {

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_PaintDrawing(benchmark::State& state) {
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Benchmark", kostra);
  BuildNetwork(model, static_cast<int>(state.range(0)));
  gui::CadViewWidget view;
  view.resize(1600, 1000);
  view.setModel(&model);
  view.zoomAll();
  // The first picture of the process also builds the painter's caches (stamps, symbol tables).
  static double firstMs = -1;
  if (firstMs < 0) {
    const double t0 = ProcessCpuMs();
    QImage first = view.renderToImage();
    benchmark::DoNotOptimize(first.constBits());
    firstMs = ProcessCpuMs() - t0;
  }
  for (auto _ : state) {
    QImage image = view.renderToImage();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["shapes"] = static_cast<double>(model.Count());
  state.counters["first_ms"] = firstMs;
  view.setModel(nullptr);
}

BENCHMARK(BM_PaintDrawing)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace lomira::bench

int main(int argc, char** argv) {
  // Offscreen unless a platform is chosen; the drawing faces as the program registers them.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  lomira::gui::installDrawingFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
