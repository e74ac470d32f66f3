// The calibration aid: measured series, computed series and their comparison.
#include "simulation/calibration.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/formats.h"
#include "base/numbers.h"
#include "base/numeric.h"
#include "base/text.h"
#include "data/atomic_file.h"
#include "model/element.h"
#include "model/structures.h"

namespace lomira {

// Sum is the running volume up to this point. The first point gets 0, and each later point adds
// the previous flow held constant over the gap to the new time, so a new flow only enters the sum
// at the next Add.
void THydrograph::Add(int64_t seconds, double flow) {
  if (Seconds.empty()) {
    Sum.push_back(0.0);
  } else {
    Sum.push_back(Sum.back() + FlowVolume(Flow.back(), seconds - Seconds.back()));
  }
  Seconds.push_back(seconds);
  Flow.push_back(flow);
}

void THydrograph::Clear() {
  Seconds.clear();
  Flow.clear();
  Sum.clear();
}

// Binary search over Seconds, which must be ascending. Times outside the range take the end flows;
// nothing is extrapolated.
double THydrograph::FlowAt(int64_t t) const {
  if (Seconds.empty()) return 0;
  if (t <= Seconds.front()) return Flow.front();
  if (t >= Seconds.back()) return Flow.back();
  const auto it = std::lower_bound(Seconds.begin(), Seconds.end(), t);
  const auto i = static_cast<std::size_t>(it - Seconds.begin());
  if (Seconds[i] == t) return Flow[i];
  // lower_bound found the first time after t, so i is at least 1 here. Example: points (0 s, 10
  // l/s) and (60 s, 16 l/s) with t = 15 give f = 0.25, so 10 + 0.25 × 6 = 11.5 l/s.
  const double f = double(t - Seconds[i - 1]) / double(Seconds[i] - Seconds[i - 1]);
  return Flow[i - 1] + f * (Flow[i] - Flow[i - 1]);
}

// Example: 3 l/s over a quarter of a day gives 3 × 0.25 × 86.4 = 64.8 m³.
double FlowVolume(double q, int64_t seconds) {
  return q * (double(seconds) / double(kSecondsPerDay)) * 86.4;
}

TResult<TMeasuredSeries> ParseMeasuredSeries(std::string_view text, int currentYear) {
  // Lines without their CR; a final line break adds no line.
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  // Only an empty text reaches this. A text holding just a line break gives one empty header line,
  // which fails the header check below.
  if (lines.empty()) return Fehler("leere Messwert-Datei");
  std::string_view head = lines.front();
  // Drops one specific three-byte prefix, so a file that starts with it still matches the header
  // exactly.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  if (head != "T;Q") return Fehler("ungültige Messwert-Datei");
  TMeasuredSeries m;
  double sum = 0;
  int index = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Lines of only blanks and tabs are skipped and not counted, so the number in error messages
    // counts data lines, not file lines.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ++index;
    auto bad = [&] {
      return Fehler(fmt::format("Ungültiger Eintrag in Zeile {} der Messwert-Datei", index));
    };
    const std::size_t semi = line.find(';');
    if (semi == std::string_view::npos) return bad();
    auto time = StrToDateTime(TrimBlanks(line.substr(0, semi)), currentYear);
    if (!time) return bad();
    // Takes at most 100 characters after the first ';'. Any further ';' stays in the number text
    // and makes it fail to parse.
    const std::string_view number = TrimBlanks(line.substr(semi + 1, 100));
    std::optional<double> q = ParseNumber(number, ',');
    if (!q) q = ParseNumber(number, '.');
    if (!q || !std::isfinite(*q)) return bad();
    const int64_t seconds = DateTimeToSeconds(*time);
    // Times must strictly increase; a repeated or earlier time is an invalid entry. This keeps
    // FlowAt's binary search valid.
    if (!m.Series.Seconds.empty() && seconds <= m.Series.Seconds.back()) return bad();
    sum += *q;
    m.Series.Add(seconds, *q);
  }
  m.Mean = sum * SafeReciprocal(static_cast<double>(index));
  return m;
}

TResult<TMeasuredSeries> ReadMeasuredSeries(const std::string& path, int currentYear) {
  auto bytes = ReadWholeFile(path, 256 << 20);
  if (!bytes) return tl::unexpected(bytes.error());
  auto series = ParseMeasuredSeries(*bytes, currentYear);
  if (!series) return Fehler(path + ": " + series.error().message, path);
  return series;
}

std::string MeasuredSeriesText(const THydrograph& series) {
  std::string out = "T;Q\r\n";
  for (std::size_t i = 0; i < series.Size(); ++i) {
    out += FormatDateTime("dd.mm.yyyy hh:nn:ss", series.Time(i));
    out += ';';
    out += FormatRoundTripComma(series.Flow[i]);
    out += "\r\n";
  }
  return out;
}

TCalibrationMeasures CompareSeries(const TMeasuredSeries& measured, const THydrograph& computed) {
  TCalibrationMeasures r;
  const THydrograph& m = measured.Series;
  // An empty computed series is handled below: its maxima count as 0, and FlowAt returns 0 at
  // every time.
  if (m.Size() == 0) return r;
  const double maxMeasuredSum = *std::max_element(m.Sum.begin(), m.Sum.end());
  const double maxComputedSum =
      computed.Size() ? *std::max_element(computed.Sum.begin(), computed.Sum.end()) : 0.0;
  // Example: a max measured sum of 200 m³ and a computed one of 230 m³ give VOL = 30 × 1/200 =
  // 0.15.
  r.VOL = (maxComputedSum - maxMeasuredSum) * SafeReciprocal(maxMeasuredSum);
  double deviation = 0, spread = 0;
  for (std::size_t i = 0; i < m.Size(); ++i) {
    const double d = m.Flow[i] - computed.FlowAt(m.Seconds[i]);
    const double s = m.Flow[i] - measured.Mean;
    deviation += d * d;
    spread += s * s;
  }
  // REFF is 1 for a perfect match. It falls as the squared deviations grow against the
  // measurements' spread around their mean.
  r.REFF = 1.0 - deviation * SafeReciprocal(spread);
  const double maxMeasured = *std::max_element(m.Flow.begin(), m.Flow.end());
  const double maxComputed =
      computed.Size() ? *std::max_element(computed.Flow.begin(), computed.Flow.end()) : 0.0;
  r.SA = (maxComputed - maxMeasured) * SafeReciprocal(maxMeasured);
  return r;
}

std::string FormatMeasure(double value) { return FormatFloat("##0.000", value); }

void THydrographProbe::Sample(const TElement& element, const TSimulation& run) {
  const TFrachten& out = dynamic_cast<const TBauwerk*>(&element)
                             ? static_cast<const TBauwerk&>(element).Outflow.Current
                             : element.State.Current;
  // Runs on the first call only. It reserves room for every step of the balance period plus 2, and
  // max(…, 1) keeps a zero step length from dividing by zero.
  if (target_->Seconds.capacity() == 0) {
    const auto rows = static_cast<std::size_t>(
        (run.BalanceEndSeconds - run.BalanceStartSeconds) / std::max(run.Context.StepSeconds, 1) + 2);
    target_->Seconds.reserve(rows);
    target_->Flow.reserve(rows);
    target_->Sum.reserve(rows);
  }
  // Once the reserved capacity is full, further steps are not recorded, so Add never reallocates
  // here.
  if (target_->Size() == target_->Seconds.capacity()) return;
  // Converts the step's Q into a rate as Q × 1000 / step seconds. Example: Q = 0.6 over a 300 s
  // step gives 2.
  target_->Add(run.ClockSeconds(), out.Q * 1000.0 * SafeReciprocal(run.Context.StepSeconds));
}

TResult<TCalibrationResult> RunCalibration(TK7Model& model,
                                           const std::filesystem::path& projectFolder,
                                           const std::string& component,
                                           const TMeasuredSeries& measured) {
  TCalibrationResult result;
  const THydrograph& m = measured.Series;
  if (m.Size() == 0) return Fehler("Es ist keine Messwert-Ganglinie geladen.");
  TReplayRequest request;
  request.RunStart = request.From = m.Time(0);
  request.RunEnd = request.To = m.Time(m.Size() - 1);
  request.Component = component;
  THydrographProbe probe(result.Computed);
  auto outcome = ReplayPeriod(model, projectFolder, request, probe);
  if (!outcome) return tl::unexpected(outcome.error());
  result.Outcome = *outcome;
  // Measures are computed only for a finished run. Otherwise they keep their defaults of 0, and
  // Outcome carries the run's status.
  if (outcome->Status == TRunStatus::Finished) result.Measures = CompareSeries(measured, result.Computed);
  return result;
}

}  // namespace lomira
