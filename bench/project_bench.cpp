// Time to open a large project: reading the main file of a generated 1000-component network
// with its companions, and the design pass that follows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_network.h"
#include "project/project_file.h"

namespace lomira::bench {
namespace {

namespace fs = std::filesystem;

// Builds and writes the project once, outside the timed loop, and then times only ReadProjectFile
// on each iteration. Each iteration reads into a freshly constructed model, so every read starts
// from an empty model.
void BM_OpenProject(benchmark::State& state) {
  const TKostraList kostra = TKostraList::BuiltIn();
  // This is a fixed folder in the temporary directory that is reused between runs.
  // create_directories does nothing when the folder already exists.
  const fs::path folder = fs::temp_directory_path() / "lomira21_bench_open";
  fs::create_directories(folder / "data");
  TAppPaths paths;
  paths.UserDataDir = (folder / "data").string();
  // For Arg(1000), the base is the bench folder joined with "Netz1000". The same base and paths
  // are used for both the write and every read.
  const std::string base = (folder / ("Netz" + std::to_string(state.range(0)))).string();
  {
    TK7Model model(base, kostra);
    BuildNetwork(model, static_cast<int>(state.range(0)));
    // If the write fails, the benchmark is skipped with the write's own message, because there
    // would be nothing to read.
    if (auto written = WriteProjectFile(model, base, paths); !written) {
      state.SkipWithError(written.error().message.c_str());
      return;
    }
  }
  for (auto _ : state) {
    // Constructing the model and the protocol is left out of the timing, so only the read itself
    // is measured.
    state.PauseTiming();
    auto model = std::make_unique<TK7Model>(base, kostra);
    std::vector<std::string> protocol;
    state.ResumeTiming();
    auto read = ReadProjectFile(*model, base, paths, protocol);
    benchmark::DoNotOptimize(read);
    // Timing stays paused through the error check, the counters and the model's destruction, so
    // teardown is not counted.
    state.PauseTiming();
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      return;
    }
    state.counters["shapes"] = static_cast<double>(model->Count());
    state.counters["peak_rss_MiB"] = PeakRssKiB() / 1024.0;
    model.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_OpenProject)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace lomira::bench
