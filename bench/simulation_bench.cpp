// Run time of the long-term simulation: generated networks of 10, 100 and 1000 components
// over ten years of the measured Görlitz series at 5-minute steps, and 100 components over one
// year of a 1-minute series made from it; one year of 100 and 1000 components for profiling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/datetime.h"
#include "bench_network.h"
#include "simulation/dwd_rain.h"
#include "simulation/simulation.h"

namespace lomira::bench {
namespace {

// Runs the network of state.range(0) components over [start, end) with the given rain file
// and reports the cost per component and step.
void RunNetwork(benchmark::State& state, const std::string& rainFile, TDateTime start,
                TDateTime end, bool skipQuiet = true) {
  const TKostraList kostra = TKostraList::BuiltIn();
  for (auto _ : state) {
    state.PauseTiming();
    TK7Model model("Benchmark", kostra);
    const int elements = BuildNetwork(model, static_cast<int>(state.range(0)), rainFile);
    TCollectingRecorder recorder;
    TSimulation run(model, recorder);
    run.SkipQuietSteps = skipQuiet;
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    auto outcome = run.Run(start, end, [](TDateTime, int) { return true; });
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = CpuSeconds();
    if (!outcome || outcome->Status != TRunStatus::Finished) {
      for (const auto& row : recorder.ErrorRows) {
        std::fprintf(stderr, "%s\t%s\t%s\n", row.S1.c_str(), row.S2.c_str(), row.S3.c_str());
      }
      state.SkipWithError(outcome ? outcome->Message.c_str() : outcome.error().message.c_str());
      return;
    }
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    const double steps = static_cast<double>(run.Context.StepCount);
    state.counters["components"] = elements;
    state.counters["steps"] = steps;
    state.counters["ns_per_component_step"] = ns / (steps * elements);
    // The same on the process's CPU time: stable when other work shares the machine.
    state.counters["cpu_ns_per_component_step"] = (cpu1 - cpu0) * 1e9 / (steps * elements);
    state.counters["peak_rss_MiB"] = PeakRssKiB() / 1024.0;
    // The share of element steps that were quiet (kept the outputs of the step before).
    state.counters["quiet_share"] =
        static_cast<double>(run.QuietElementSteps) / (steps * elements);
  }
}

void BM_Simulation(benchmark::State& state) {
  RunNetwork(state, kRainFile, *EncodeDate(2001, 1, 1), *EncodeDate(2011, 1, 1));
}

BENCHMARK(BM_Simulation)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// One year (2001) of the same networks: short enough to run under an instruction counter
// (valgrind --tool=callgrind), which measures the per-step path without the noise of a
// shared machine.
void BM_SimulationYear(benchmark::State& state) {
  RunNetwork(state, kRainFile, *EncodeDate(2001, 1, 1), *EncodeDate(2002, 1, 1));
}

BENCHMARK(BM_SimulationYear)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// The 5-minute values of the Görlitz series from `from` (inclusive) to `to` (exclusive), each
// spread over its five minutes (the remainder of the division on the first minutes), as a
// 1-minute series. Layout L: day in columns 10-11, month 12-13, year 14-17, hour 19-20, twelve
// values of five columns from column 21, in 1/1000 mm.
TDwdSeries OneMinuteSeries(TRainMinute from, TRainMinute to) {
  TDwdSeries series;
  series.station = "01684";
  series.interval = 1;
  series.first = from;
  series.values.assign(static_cast<std::size_t>(to - from), 0);
  std::ifstream in(kRainFile, std::ios::binary);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 3 || line.size() < 80) continue;
    const TRainMinute hour = RainMinuteOf(std::stoi(line.substr(13, 4)), std::stoi(line.substr(11, 2)),
                                          std::stoi(line.substr(9, 2)), std::stoi(line.substr(18, 2)));
    if (hour + 60 <= from || hour >= to) continue;
    for (int i = 0; i < 12; ++i) {
      const int v = std::stoi(line.substr(20 + 5 * i, 5));
      for (int m = 0; m < 5; ++m) {
        const TRainMinute t = hour + 5 * i + m;
        if (t < from || t >= to) continue;
        series.values[static_cast<std::size_t>(t - from)] = v / 5 + (m < v % 5 ? 1 : 0);
      }
    }
  }
  return series;
}

// One year (2001) of 1-minute rain: the run steps every minute, five times as often as on the
// 5-minute series.
void BM_Simulation1Min(benchmark::State& state) {
  static const std::string file = [] {
    // The run's clock starts at midnight before the first day.
    const TDwdSeries series = OneMinuteSeries(RainMinuteOf(2000, 12, 31), RainMinuteOf(2002, 1, 2));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "lomira21_bench_goerlitz_1min.REG";
    std::ofstream(path, std::ios::binary) << *RainFileText(series, "Goerlitz 1 min");
    return path.string();
  }();
  RunNetwork(state, file, *EncodeDate(2001, 1, 1), *EncodeDate(2002, 1, 1));
}

BENCHMARK(BM_Simulation1Min)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

// A 5-minute series over January 2001 (with the day before, where the run's clock starts)
// whose interval i holds value(i), 1/1000 mm, as a rain file in the temporary folder.
std::string GeneratedSeries(const char* name, std::int32_t (*value)(std::size_t)) {
  TDwdSeries series;
  series.station = "01684";
  series.interval = 5;
  series.first = RainMinuteOf(2000, 12, 31);
  series.values.resize(static_cast<std::size_t>((RainMinuteOf(2001, 2, 2) - series.first) / 5));
  for (std::size_t i = 0; i < series.values.size(); ++i) series.values[i] = value(i);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << *RainFileText(series, name);
  return path.string();
}

// A month without rain and a month in which it rains in every step (0.1 to 0.4 mm per
// 5 minutes, never twice the same in a row): the cost of a dry step and of a wet one. The
// second argument 0 turns quiet steps off.
void BM_SimulationDry(benchmark::State& state) {
  static const std::string file =
      GeneratedSeries("lomira21_bench_dry.REG", [](std::size_t) { return std::int32_t{0}; });
  RunNetwork(state, file, *EncodeDate(2001, 1, 1), *EncodeDate(2001, 2, 1), state.range(1) != 0);
}

void BM_SimulationWet(benchmark::State& state) {
  static const std::string file = GeneratedSeries("lomira21_bench_wet.REG", [](std::size_t i) {
    return static_cast<std::int32_t>(100 + 50 * (i % 7));
  });
  RunNetwork(state, file, *EncodeDate(2001, 1, 1), *EncodeDate(2001, 2, 1), state.range(1) != 0);
}

BENCHMARK(BM_SimulationDry)->Args({100, 1})->Args({100, 0})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SimulationWet)->Args({100, 1})->Args({100, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lomira::bench
