// The state of a simulation run that the elements read and set while they step.
#pragma once

#include <cstdint>

namespace lomira {

class TElement;
struct TStepContext;

// Runs the compiled control script of an element within a step. The run supplies one when
// scripts are active; without one, scripts do not run.
class TStepScripts {
 public:
  virtual ~TStepScripts() = default;
  virtual void RunScript(TElement& element, TStepContext& run) = 0;
};

// One record per run, owned by the run and handed to every element's Step. Times are
// date-times in days since 30.12.1899; inside the run the clock is kept exactly as whole
// seconds (ClockSeconds) and Clock is derived from it after every advance.
struct TStepContext {
  // --- time step
  int StepSeconds = 300;             // time step, s
  double StepMinutes = 5.0;          // time step, min
  double StepHours = 5.0 / 60.0;     // StepMinutes / 60
  double StepVolumeFactor = 0.3;     // StepSeconds / 1000: l/s over one step -> m³
  double IntensityFactor = 166.666666666666667 / 5.0;  // mm per step -> l/(s·ha)
  double OverflowThreshold = 0.005;  // StepMinutes / 1000: a flow counts above this, m³/step
  int Slot = 1;                      // 1..12 within the current rain line
  int SubStep = 1;                   // 1..SubSteps within the slot
  int SubSteps = 1;                  // sub-steps per 5-minute slot
  int64_t StepCount = 0;             // sub-steps done

  // --- clock
  int64_t ClockSeconds = 0;   // current time, whole seconds since 30.12.1899
  double Clock = 0.0;         // the same as a date-time
  double ClockStart = 0.0;    // the clock at the beginning of the run
  double BalanceStart = 0.0;  // balance period start (the user's start)
  double BalanceEnd = 0.0;    // balance period end (the user's end)

  // --- climate of the day and hour
  double DailyEvaporation = 0.0;       // potential evaporation of the day, mm/d
  double DailyWaterTemperature = 0.0;  // °C
  double DailyAirTemperature = 0.0;    // °C
  double AirTemperature = 0.0;         // °C, for the current step
  double WaterTemperature = 0.0;       // °C, of the current hour
  double StepEvaporation = 0.0;        // potential evaporation within one step, mm
  double OxygenSaturation = 0.0;       // mg/l at WaterTemperature and the project altitude
  double AmmoniumPKa = 0.0;            // pKa of ammonium at WaterTemperature

  // --- events and flags of the current step
  double LastRainTime = 0.0;    // time of the last step with rain
  double RainEnd = 0.0;         // latest time reached in any rain file
  double LastRunoffTime = 0.0;  // last step with runoff in the open event
  double EventStart = 0.0;      // start of the open event
  bool EventOverflow = false;   // a structure discharged to a receiving water in the event
  bool BalanceActive = false;   // the step lies in the balance period
  bool RainInStep = false;      // a gauge served rain in this step
  bool StorageInUse = false;    // a net's storage is not empty in this step
  bool EventOpen = false;       // a rain event is open
  bool RunoffInEvent = false;   // runoff occurred during the open event
  bool RunoffInStep = false;    // a net produced runoff, or a structure's balance moved
  int EventCount = 0;           // rain events recorded so far in the run
  bool MainRun = true;          // false while an event is replayed (event view, calibration)
  // Steps reuse what provably did not change since the step before: a result worked out from
  // the same inputs bit for bit (a net's dry-weather record and drying factor, a drained
  // cascade, a river stretch, the plant's effluent carbon). false works everything out afresh;
  // the results are the same either way.
  bool ReuseUnchanged = true;
  // Elements whose inflow and state are the same as in the step before skip their step and
  // keep its outputs (TElement::Quiet); they still add those outputs to their sums. The run
  // sets it for its own time loop only (default hooks, no scripts); elements must not keep
  // records between steps when it is false.
  bool SkipQuiet = false;
  // The hourly climate values (temperatures, oxygen saturation, ammonium constant, step
  // evaporation) differ from those of the step before.
  bool ClimateChanged = true;

  TStepScripts* Scripts = nullptr;  // runs the elements' scripts; none: scripts do not run

  // Recomputes the derived step values from StepMinutes and StepSeconds.
  void SetStep(double stepMinutes, int stepSeconds) {
    StepMinutes = stepMinutes;
    StepSeconds = stepSeconds;
    StepHours = stepMinutes / 60.0;
    StepVolumeFactor = stepSeconds / 1000.0;
    IntensityFactor = (1000.0 / 6.0) / stepMinutes;
    OverflowThreshold = stepMinutes / 1000.0;
  }
};

}  // namespace lomira
