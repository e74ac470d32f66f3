// Sewer nets and their sub-areas: TKEZ with TKEM (combined), TKES (foul water), TKER (storm
// water), the sub-area record TAE and the storage cascade TSpeiKa they route with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/field_binding.h"
#include "model/cascade.h"
#include "model/element.h"

namespace lomira {

// A sub-area of a net or a single area (table CDSAEK).
struct TAE {
  std::string Bezeichnung;
  double AE = 0;     // area, ha
  int B = 0;         // degree of sealing, %
  double PSIm = 1;   // fD: runoff coefficient of the sealed part (table field PSI)
  int Kategorie = 2; // area category 1..3 (AFS63 yield)
  double AEb() const { return B * AE / 100.0; }  // sealed area, ha
  bool operator==(const TAE&) const = default;
};

// Sums over a list of sub-areas.
struct TAreaSums {
  double AEK = 0;         // Σ AE, ha
  double AEb1 = 0;        // sealed area of category 1, ha
  double AEb2 = 0;
  double AEb3 = 0;
  double AEb = 0;         // AEb1 + AEb2 + AEb3, ha
  double AEbPSIm = 0;     // Σ AEb·PSIm, ha
  double B() const;       // AEb / AEK · 100, %
  double PSIm() const;    // AEbPSIm / AEb
};
TAreaSums SumAreas(const std::vector<TAE>& areas);

// Writes the sub-areas as rows of CDSAEK for the current master record.
void SaveAreas(TDataModule1& dm, const std::vector<TAE>& areas);
// Reads the CDSAEK rows of the current master record.
std::vector<TAE> LoadAreas(TDataModule1& dm);

// A saved start state (event replays): two values, and a third where a state needs one.
struct TStartCondition {
  double Value1 = 0;
  double Value2 = 0;
  double Value3 = 0;
};

// Input of a sewer net (record CDSKEZ with its sub-area rows).
struct TKEZInput {
  double NGM = 1;     // mean terrain-slope group, 1..4
  double Q1 = 0;      // design inflow used with the time-coefficient option, l/s
  double WS = 120;    // water use, l/(E·d)
  double ED = 0;      // population density, E/ha (foul-water net: inhabitants)
  double X = 12;      // hours per day of the daily mean, h
  double QG = 0;      // commercial runoff rate, l/(s·ha) (foul-water net: l/s)
  double AG = 8;      // working hours, h/d
  double BG = 220;    // working days, d/a
  double QF = 0;      // infiltration-water rate, l/(s·ha) (foul-water net: l/s)
  double PQRT24 = 0;  // rain water in the dry-weather flow, % of QS24
  // Domestic and commercial concentrations: BSB, NH4, AFS, CSB in mg/l, PHQ = pH, ALK in
  // mmol/l derived from the pH as max(0, 2·(pH − 6)); Q, TIC, DO2 = 0.
  TParameter CH;
  TParameter CG;
  double TF = 15;         // flow time, min
  double PSIa = 0.3;      // initial runoff coefficient
  double PSIb = 0.9;      // final runoff coefficient (PSIe)
  double MV = -1;         // depression storage, mm (0: none, negative: computed)
  double BV = 0.3;        // wetting loss, mm (negative: default)
  double K = 0;           // cascade storage constant, min (0: computed)
  int N = 3;              // number of cascade storages (−1: default)
  int SWGL = 0;           // index of the sewage daily hydrograph
  int FWGL = 0;           // index of the infiltration-water annual hydrograph
  double O2Defizit = 10;  // oxygen deficit of the discharge, %
  double chT = 15;        // domestic wastewater temperature, °C
  double cgT = 15;        // commercial wastewater temperature, °C
  std::vector<TAE> Areas{TAE{"Fläche 1", 20, 50, 1.0, 2}};  // sub-areas

  TKEZInput();
  bool operator==(const TKEZInput&) const = default;
};

// Base of the sewer nets.
class TKEZ : public TElement, public TKEZInput {
 public:
  TKEZ() = default;
  LOMIRA_ELEMENT_CLASS(TKEZ)

  // The fields of CDSKEZ, of the file row KEZ and of the concentration rows "CH" and "CG".
  static const TBindings<TKEZ>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // Area and degree of sealing as the design derives them from the sub-areas; read from
  // records of older projects that have no sub-area rows, to form their one sub-area.
  double AEK = 0;  // ha
  int B = 0;       // %

  // --- design results (Calculate)
  double AEb1 = 0, AEb2 = 0, AEb3 = 0, AEb = 0;  // sealed areas, ha
  double PSIm = 0;     // sealed-area weighted runoff coefficient
  double PSI = 0;      // peak runoff coefficient from the coefficient table
  double CRAFS63 = 0;  // AFS63 concentration of rain runoff, mg/l
  double QH24 = 0, QG24 = 0, QFDesign = 0, QTx = 0;  // dry-weather flows for the run, l/s

  // --- run state
  TState RunoffState;      // Current: the own runoff of the step; BalanceSum: its year sum
  double WetCapacity = 0;  // remaining wetting capacity, mm
  double Fill = 0;         // filled fraction of the depression storage, 0..1
  double PrevFill = 0;     // Fill at the beginning of the step
  double MVeff = 0, BVeff = 0;  // effective depression storage and wetting loss, mm
  double LossRate = 0;     // (PSIb − PSIa) / MVeff, 1/mm
  double RainFactor = 1;   // factor on the rain-runoff BSB5, NH4-N and AFS63 concentrations
  TSpeiKa Cascade;         // routing of the effective rain, in mm·ha per step
  std::vector<TStartCondition> EventStarts;  // Value1: PrevFill of the step an event began
  double PreviousDischarge = 0;  // last completed step: inflow from upstream (total − own), m³
  double PreviousRunoff = 0;     // last completed step: own runoff, m³

  // The alkalinity of a concentration set from its pH: max(0, 2·(pH − 6)) mmol/l.
  static double AlkalinityFromPH(double pH);

  // Number of cascade storages of the run: N, 3 for N = −1, limited to 1..30.
  int CascadeStorageCount() const;
  // Storage constant of the run's cascade, min: K, or for K = 0 (TF + 5 − NGM)·0.5/(n − 1)
  // with n ≥ 2 storages and 1 otherwise; at least 1.
  double CascadeStorageConstant() const;

  // The design values taken from the net's own input alone: the area sums (AEK, B, PSIm,
  // AEb1..3, AEb), CRAFS63 and the dry-weather flows QH24, QG24, QFDesign, QTx, as the kind
  // of net defines them. Calculate and the run set-up both start with it.
  void DeriveOwnValues();

  // Run set-up (the run calls it once the step is chosen): the loss-model constants and the
  // cascade parameters, then StartRun.
  void PrepareRun(TStepContext& run) override;
  // Start of a run or replay: RainFactor, the run constants (concentrations, hydrograph
  // factors), the mean dry-weather record of one step in RunoffState.Current, and the cascade
  // emptied for the step of run.
  void StartRun(const TStepContext& run);
  // The loss model for one step; x > 0 rain depth, x <= 0 minus the evaporation depth, mm.
  // Returns the effective rain depth, mm; books the losses (mm·ha) into
  // RunoffState.BalanceSum.Losses in the balance period of the main run and sets
  // run.StorageInUse while wetting or depression storage holds water.
  double LossStep(double x, TStepContext& run);
  // The net's runoff of one step into RunoffState.Current and State.Current (see the kinds'
  // notes); sets run.RunoffInStep when the rain runoff exceeds the flow threshold. In a run
  // with quiet steps it sets AtRest when the own record is that of the step before, and
  // leaves State.Current to the run (LoadStepRecord).
  void RainStep(double x, TStepContext& run) override;
  // State.Current := the net's own record of the step (for a net that is not quiet).
  void LoadStepRecord();
  bool MayStepQuietly() const override { return true; }
  // Post-pass: PreviousDischarge, PreviousRunoff, and the event start list (combined and
  // storm nets): cut to the recorded events (+ the open one); an event that began in this
  // step gets the entry PrevFill.
  void AfterStep(TStepContext& run, bool eventBegan) override;
  bool HasAfterStep() const override { return true; }
  // End processing: adds the remaining surface storage (combined and storm nets) to
  // netVolume, mm·ha.
  void AddRemainingVolume(double& netVolume, double& structureVolume) const override;
  // Effective rain that left the loss model but has not yet run off: the content of the
  // routing cascade, mm·ha (0 for a foul-water net). Rain on the sealed area = runoff +
  // losses + this.
  double RemainingSurfaceStorage() const;
  // Water held on the surface by wetting and depressions now, mm: (BVeff − WetCapacity) +
  // Fill·MVeff. Booked among the losses when it fell; shown by the event view ("Mulden").
  double HeldSurfaceWater() const;
  // Event replay: Fill := the value stored for event k (from 0); an unknown k changes nothing.
  void RestoreEventStart(int k);

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TKEZ>();
  }

 protected:
  // The kinds: a foul-water net routes no rain (and takes its dry-weather inputs as flows),
  // a storm-water net carries no dry weather.
  virtual bool RoutesRain() const { return true; }
  virtual bool CarriesDryWeather() const { return true; }

  // Design steps shared by the kinds (all flows l/s).
  struct TOwnFlows {
    double E = 0, QHx = 0, QH24 = 0, QGx = 0, QG24 = 0, QF = 0, QRT24 = 0;
  };
  TOwnFlows OwnFlows() const;
  // Sum with the own location fields kept and every design field 0.
  TSUM FreshSum(const TElement& collector) const;
  // The area fields of Sum, PSI, AU and AFS63r (combined and storm nets).
  void AreaSums(TSUM& s) const;
  // The ten load cases from the collector's and the own flows; aeb is the sealed area that
  // carries the rain rates, qrt24 the rain share of the dry-weather flow (l/s).
  void LoadCases(const TElement& collector, double aeb, double qrt24);
  // Adds the collector's sums, the flow time and QR into s.
  void AddUpstream(TSUM& s, const TSUM& c) const;

 private:
  void AddDryWeather(TFrachten& r, double h, double m, double volumeFactor) const;
  double HourFactor(const TStepContext& run) const;
  double MonthFactor(const TStepContext& run);
  // The hour and month factors of the clock's hour, kept for that hour (see below).
  void DryWeatherFactors(const TStepContext& run, double& h, double& m);

  // Run constants, set by StartRun.
  TParameter rainConc_;            // CR of the project node (DO2 deficit in mg/l)
  double ticRain_ = 0;             // TICFromPH(CR), mmol/l
  double ticDomestic_ = 0;         // TICFromPH(CH), mmol/l
  double ticCommercial_ = 0;       // TICFromPH(CG), mmol/l
  double ticInfiltration_ = 0;     // TICFromPH(7, 2), mmol/l
  std::array<double, 24> hourFactors_{};   // SWGL hydrograph
  std::array<double, 12> monthFactors_{};  // FWGL hydrograph
  int64_t factorDay_ = INT64_MIN;  // day of monthFactor_
  double monthFactor_ = 1;
  // Both factors stay the same within a clock hour (hours divide the day): those of the hour
  // [factorHourStart_, factorHourEnd_) in seconds; an empty range knows none.
  int64_t factorHourStart_ = 0;
  int64_t factorHourEnd_ = 0;
  double hourFactorKept_ = 1;
  double monthFactorKept_ = 1;
  // RoutesRain() and CarriesDryWeather() of the kind, read once by StartRun for the steps.
  bool routesRain_ = true;
  bool carriesDryWeather_ = true;
  // RunoffState.Current holds the runoff record of the last step computed, stepInflow_ its
  // mix (with effective depth 0) into an empty State.Current, for the values below (StartRun
  // and ResetRunState forget them).
  bool stepKnown_ = false;
  bool stepRain_ = false;
  bool stepDry_ = false;
  double stepRunoff_ = 0;  // rain runoff v, m³
  double stepHour_ = 0;    // hour factor
  double stepMonth_ = 0;   // month factor
  double stepVolume_ = 0;  // l/s -> m³ per step
  TFrachten stepInflow_;
  // exp(dryingExponent_) of the last dry step of the loss model; the exponent changes with
  // the evaporation, at most once an hour.
  bool dryingKnown_ = false;
  double dryingExponent_ = 0;
  double dryingFactor_ = 1;
};

class TKEM : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKEM)
  // Design pass of a combined net: areas, coefficient, dry weather per sealed ha, load cases.
  void Calculate(const TElement& collector) override;
};

class TKES : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKES)
  // Design pass of a foul-water net: the inputs are the flows themselves; no area.
  void Calculate(const TElement& collector) override;

 protected:
  bool RoutesRain() const override { return false; }
};

class TKER : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKER)
  // Design pass of a storm-water net: areas and rain only; dry weather arriving from
  // upstream is noted as "Fehlanschlüsse!".
  void Calculate(const TElement& collector) override;

 protected:
  bool CarriesDryWeather() const override { return false; }
};

}  // namespace lomira
