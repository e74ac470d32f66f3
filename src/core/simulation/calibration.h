// The calibration aid without a window: the measured flow series (.MGL), the run over the
// measured period recording one component's outflow, and the goodness measures VOL, REFF and
// SA comparing both at the measured times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "simulation/event_run.h"

namespace lomira {

class TK7Model;

// A hydrograph: times (whole seconds since 30.12.1899) and flows (l/s) in order, with its sum
// line (m³): 0 at the first point, then the previous sum plus the previous flow times the
// interval.
struct THydrograph {
  std::vector<int64_t> Seconds;
  std::vector<double> Flow;  // l/s
  std::vector<double> Sum;   // m³

  std::size_t Size() const { return Seconds.size(); }
  TDateTime Time(std::size_t i) const { return SecondsToDateTime(Seconds[i]); }
  // Appends a point and its sum-line point.
  void Add(int64_t seconds, double flow);
  void Clear();
  // The flow at a time: linear between the neighbouring points, the first or last flow
  // outside; 0 without points.
  double FlowAt(int64_t seconds) const;
};

// The volume in m³ a flow q (l/s) carries over `seconds`: q × days × 86.4. Measured and
// computed sum lines use this one rule, so equal series give equal sums to the bit.
double FlowVolume(double q, int64_t seconds);

struct TMeasuredSeries {
  THydrograph Series;
  double Mean = 0;  // Σ flows × safe reciprocal of the number of data lines, l/s
};

// Reads the text of a .MGL file: the first line exactly "T;Q", then "time stamp;flow" per line
// (German date and time, the flow with a decimal comma or point; empty lines are skipped).
// Errors: "leere Messwert-Datei", "ungültige Messwert-Datei", "Ungültiger Eintrag in Zeile N
// der Messwert-Datei" (N counts data lines from 1). currentYear places two-digit years.
TResult<TMeasuredSeries> ParseMeasuredSeries(std::string_view text, int currentYear);
// Reads a .MGL file (the message names the file when it cannot be read).
TResult<TMeasuredSeries> ReadMeasuredSeries(const std::string& path, int currentYear);

// The file "Speichern" writes: "T;Q", then per point "dd.mm.yyyy hh:nn:ss;flow" with the
// flow in full precision and a decimal comma, lines ending CR LF; read back it gives the same
// series.
std::string MeasuredSeriesText(const THydrograph& series);

struct TCalibrationMeasures {
  double VOL = 0;   // volume deviation
  double REFF = 0;  // hydrograph deviation (efficiency)
  double SA = 0;    // peak flow deviation
};

// VOL := (max computed sum − max measured sum) × safe reciprocal of the max measured sum;
// REFF := 1 − Σ(Qm,i − Qc(ti))² × safe reciprocal of Σ(Qm,i − mean)² over the measured points,
// the computed flow taken at each measured time (linear between its points);
// SA := (max computed flow − max measured flow) × safe reciprocal of the max measured flow.
// All 0 when the measured series has no points.
TCalibrationMeasures CompareSeries(const TMeasuredSeries& measured, const THydrograph& computed);

// The measure as the window shows it: "##0.000".
std::string FormatMeasure(double value);

// Records the outflow of the chosen component per step (structures: the throttled outflow)
// into a hydrograph.
class THydrographProbe : public TStepProbe {
 public:
  explicit THydrographProbe(THydrograph& target) : target_(&target) {}
  void Sample(const TElement& element, const TSimulation& run) override;

 private:
  THydrograph* target_;
};

struct TCalibrationResult {
  TReplayOutcome Outcome;  // the messages of a run that did not start
  THydrograph Computed;
  TCalibrationMeasures Measures;
};

// Runs the model over the measured period (first to last measured time) with the pre-run
// checks of every run, records the component's outflow at every step in that period and
// compares it with the measured series.
TResult<TCalibrationResult> RunCalibration(TK7Model& model,
                                           const std::filesystem::path& projectFolder,
                                           const std::string& component,
                                           const TMeasuredSeries& measured);

}  // namespace lomira
