// Fuzzes the rain series reader: any file opens or fails with a message, and positioning and
// a few thousand steps of service never fault, hang or hand out anything but rain >= 0 or
// the negative evaporation.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/datetime.h"
#include "simulation/rain_series.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/rain_series_fuzz_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

void Serve(lomira::TRainSeries& series, lomira::TRainRun run, int steps) {
  if (!series.Position(run)) return;
  const int64_t start = lomira::DateTimeToSeconds(run.ClockStart);
  for (int i = 0; i < steps; ++i) {
    run.Clock = lomira::SecondsToDateTime(start + int64_t{i} * run.StepSeconds);
    const auto served = series.ServeRain(run);
    if (!served) return;
    if (!std::isfinite(served->Value)) std::abort();
    if (served->Rain ? served->Value < 0 : served->Value != -run.StepEvaporation) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  (void)lomira::RainFileInformation(path);

  lomira::TRainSeries series;
  if (!series.OpenSeries(path)) return 0;
  const lomira::TRainHeader& h = series.Header();
  if (h.Interval != 1 && h.Interval != 5) std::abort();

  // A short run where the header says the series begins, at the gauge's own interval ...
  lomira::TRainRun run;
  run.BalanceStart = lomira::DateOf(h.FirstDate);
  run.BalanceEnd = run.BalanceStart + 3.0;
  run.ClockStart = run.BalanceStart - 1.0;
  run.StepSeconds = h.Interval == 1 ? 60 : 150;
  run.StepEvaporation = 0.02;
  Serve(series, run, 3000);

  // ... and once more from the start of the file with a fixed period and 15-second steps.
  if (!series.OpenSeries(path)) std::abort();
  run.BalanceStart = 36526.0;  // 01.01.2000
  run.BalanceEnd = 36527.5;
  run.ClockStart = 36525.0;
  run.StepSeconds = 15;
  Serve(series, run, 3000);
  (void)series.DataFaultWarning();
  return 0;
}
