// The project node TNET, the treatment plant TKLG, the connector TCON, the natural catchment
// TAEO with its response units THRU, and the single area TAEK.
#pragma once

#include <string>
#include <vector>

#include "data/table.h"
#include "model/design_rain.h"
#include "model/element.h"
#include "model/nets.h"
#include "script/variables.h"

namespace lomira {

// Input of the project node (record CDSNet with its rain row CDSKOS).
struct TNETInput {
  std::string NUMMER = "1";
  std::string PROJEKTNAME = "Projekt 1";
  std::string AUFTRAGGEBER = "Stadt A";
  std::string VARIANTE = "Variante 1";
  TDatum DATUM = TDatum::Today();
  double HNA = 800;    // mean annual rainfall, mm
  double PSIA = 0.7;   // annual runoff coefficient
  int ZEBEV = 0;       // rain-runoff method digit (1: design inflow Q1 of the nets)
  bool NAM = false;    // water-balance model of the natural catchments on
  double cS = 0.667;   // soil storage adjustment
  double cI = 0.05;    // interception storage size
  double cM = 2.74;    // snow melt factor, mm/(d·°C)
  double CrBSB = 20;   // rain-water BSB5, mg/l
  double CRNH4 = 5;    // rain-water N, mg/l
  double CRPH = 7.4;   // rain-water pH
  double CRALK = 2.8;  // rain-water alkalinity, mmol/l
  double dnBSB = 10;   // rain-water BSB5 of the detailed proof, mg/l
  double dnNH4 = 2;    // rain-water N of the detailed proof, mg/l
  double crDO2 = 10;   // rain-runoff oxygen deficit, % of saturation
  double crT = 20;     // project water temperature, °C
  double mNN = 0;      // mean ground level, m above sea level
  // Selection settings stored with the project file.
  int crCSB = 0;
  int ckCSB = 0;
  int ctAFS63 = 0;
  int ckAFS63 = 0;
  TSpenden DesignRain = ReinholdRow("Reinhold (n=1,0)", 1.0);  // design rain row

  bool operator==(const TNETInput&) const = default;
};

// The project node "geschlossenes Siedlungsgebiet": project-wide values read by all elements.
class TNET : public TElement, public TNETInput {
 public:
  TNET();
  LOMIRA_ELEMENT_CLASS(TNET)

  static constexpr double CSBRain = 107;       // CSB of rain runoff, mg/l
  static constexpr double CSBEffluent = 70;    // CSB of treatment-plant effluent, mg/l
  static constexpr double AFSDryWeather = 150; // AFS63 of dry-weather flow, mg/l
  static constexpr double AFSEffluent = 15;    // AFS63 of treatment-plant effluent, mg/l

  // The fields of CDSNet, of the file row NET and of the rain-water rows "CR" and "CDN".
  static const TBindings<TNET>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();
  // The node's own design rain row (not the element's look-up of the project node's).
  using TNETInput::DesignRain;

  // --- derived (Derive)
  double O2SatProject = 0;  // O2Saturation(crT, mNN), mg/l
  double PKaProject = 0;    // PKaNH4(crT)
  TParameter CR;            // rain-runoff concentrations; DO2 as deficit in mg/l
  TParameter dN;            // rain-water concentrations of the detailed proof
  TAbflussbeiwerte Coefficients;  // coefficient working row of the design rain

  // The global variable store of the control scripts; emptied when a run is set up.
  TbbVariables ScriptVariables;

  // Recomputes the derived values from the input.
  void Derive();
  // Takes over a design rain row and forms the coefficient working row.
  void SetDesignRain(const TSpenden& row);

  // Forms the coefficient working row again, copies the collector's sums and parameter sets,
  // then Sum AEb := the collector's Sum AEb K7 and Sum AE K7 := the collector's: the node's
  // sealed area is the sealed area that reaches receiving waters.
  void Calculate(const TElement& collector) override;
  // The sink of the system: what reaches the node leaves it. While the balance period is
  // active, a current record with Q > 0 goes (AddToAll) into State.BalanceSum; nothing is
  // passed on.
  void Step(TStepContext& run) override;
  // Base reset plus the script variables.
  void ResetRunState() override;

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TNET>();
  }
};

// Input of a treatment plant (record CDSKlg).
struct TKLGInput {
  // Effluent concentrations (Q = 0): BSB, NH4 in mg/l, PHQ = pH, ALK in mmol/l, AFS = 15,
  // CSB = 70, DO2 = the oxygen deficit in % of saturation, TIC = 0.
  TParameter Effluent;
  bool operator==(const TKLGInput&) const = default;
};

// Treatment plant: replaces the concentrations of what flows through by its effluent's.
class TKLG : public TElement, public TKLGInput {
 public:
  TKLG();
  LOMIRA_ELEMENT_CLASS(TKLG)

  // The fields of CDSKlg and of the file's concentration row "ETA".
  static const TBindings<TKLG>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();
  TFrachten Output;  // run: the effluent of the current step

  // Sums of the collector (not its parameter sets); QT24 direkt, Sum TF and l TF to 0; the
  // ten load cases carry the collector's flows at the effluent concentrations (l/s and
  // l/s·mg/l); AFS63r := QT24·31 536 000·15/10^6 + 280·Sum AEb − AFS63e, kg/a.
  void Calculate(const TElement& collector) override;
  // Every step: Output := the inflow with its loads replaced by flow times the effluent
  // concentrations (volume and bookkeeping slots unchanged; DO2 from the percentage of the
  // step's oxygen saturation); Output goes to the successor, sets RunoffInStep when its rain
  // runoff exceeds the flow threshold, and into State.BalanceSum while the balance period is
  // active. State.Current keeps the inflow.
  void Step(TStepContext& run) override;
  // The project's oxygen saturation (of a default project node when there is none), mg/l.
  double ProjectO2Saturation() const;

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TKLG>();
  }

 private:
  // TICFromPH of the effluent for the pH and alkalinity it was last computed from: the step
  // needs it every time, and the effluent does not change in a run.
  bool ticKnown_ = false;
  double ticPH_ = 0;
  double ticALK_ = 0;
  double tic_ = 0;
};

// Input of a connector (record CDSCON).
struct TCONInput {
  double TF = 0;  // flow time, min
  bool operator==(const TCONInput&) const = default;
};

// Connector: delays its inflow by a flow time.
class TCON : public TElement, public TCONInput {
 public:
  LOMIRA_ELEMENT_CLASS(TCON)

  // Longest flow time the delay line is built for (the table's range), min.
  static constexpr double kMaxTF = 1000;

  // The fields of CDSCON and of the file row CON.
  static const TBindings<TCON>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();
  // Run: the records in circulation, one per step of delay, used as a ring (the oldest at
  // the ring's head); built by PrepareRun, allocated nothing afterwards.
  std::vector<TFrachten> DelayLine;

  // The base sums; then Sum TF and l TF += TF; Sum AEb K7, Sum AE K7 and AU := the
  // collector's.
  void Calculate(const TElement& collector) override;
  // Builds the delay line: Round(TF / StepMinutes) empty records (halves to even; none for
  // TF <= 0; TF above kMaxTF counts as kMaxTF). A current record with Q > 0 left over is
  // mixed into the successor's and cleared.
  void PrepareRun(TStepContext& run) override;
  // With a delay line, the inflow of the step takes the place of the oldest record, which
  // becomes the current record; then the base Step passes it on. The inflow of a step thus
  // leaves n steps later.
  void Step(TStepContext& run) override;
  // Without a delay line the connector passes its inflow on unchanged: at rest after any step.
  bool MayStepQuietly() const override { return true; }
  // Number of steps by which the inflow is delayed (the length of the delay line).
  int DelaySteps() const { return static_cast<int>(DelayLine.size()); }

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TCON>();
  }

 private:
  std::size_t delayHead_ = 0;  // index of the oldest record in DelayLine
};

// A hydrological response unit of a natural catchment (rows of CDSHRU).
struct THRU {
  std::string Bezeichnung;
  double AE = 0;  // area, ha
  double CN = 0;  // curve number for average moisture, 0..99
  // run state
  double CN1 = 0;           // curve number for dry conditions
  double S1 = 0;            // maximum retention for dry conditions, mm
  double Interception = 0;  // mm
  double Soil = 0;          // mm
  TStartCondition StepStart;
  std::vector<TStartCondition> EventStarts;

  // Units compare by their input (name, area, curve number); the run state is no input.
  bool operator==(const THRU& o) const {
    return Bezeichnung == o.Bezeichnung && AE == o.AE && CN == o.CN;
  }
};

// Natural (non-urban) catchment: rain, snow melt and evaporation become runoff from unsealed
// land through the interception and soil stores of its response units and one linear
// catchment store. Works only while the project node's water-balance model (NAM) is on.
struct TAEOInput {
  double kB = 1;  // storage constant of the groundwater stores, d
  double kD = 1;  // storage constant of the catchment store, d
  std::vector<THRU> HRUs;
  bool operator==(const TAEOInput&) const = default;
};

class TAEO : public TElement, public TAEOInput {
 public:
  LOMIRA_ELEMENT_CLASS(TAEO)

  // The fields of CDSAEO and of the file row AEO (the units are rows of their own).
  static const TBindings<TAEO>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // run state
  double Snow = 0;     // mm
  double Store = 0;    // m³
  // The part of Store that came from the units' groundwater stores (base flow), m³. The store
  // mixes it with the direct runoff; its outflow carries the same share as BaseFlow.
  double BaseStore = 0;
  double AreaSum = 0;  // ha
  TStartCondition StepStart;  // (Store, Snow, BaseStore) at the start of the current step
  std::vector<TStartCondition> EventStarts;  // (Store, Snow, BaseStore) per recorded event
  // Concentrations of the runoff (Q = 1; PHQ = pH, TIC from pH and alkalinity): those of
  // the background of the first discharge point downstream past connectors, else all 0.
  TParameter RunoffConcentrations;

  // Initial state before a run or replay: stores empty, every unit's CN1 = CN/(2.334 −
  // 0.01334·CN), S1 = 25400/CN1 − 254 mm, Soil = S1/2, Interception 0; AreaSum; the runoff
  // concentrations of the discharge point downstream.
  void PrepareCatchment();
  // Run set-up: PrepareCatchment and an empty EventStarts.
  void PrepareRun(TStepContext& run) override;
  // One step of the water balance with x mm of rain (x >= 0) or x = −evaporation in mm. The
  // runoff of the catchment store becomes State.Current (m³, loads at the runoff
  // concentrations, NaturalRunoff = Q, BaseFlow = its base-flow part); the inherited Step
  // passes it on. A unit whose S1 is not positive (CN 0 or 100 and beyond) takes no part.
  //
  // Event runoff of a natural catchment is its direct runoff: the share of a unit's excess
  // rain or melt water that falls on the saturated part of its soil, for as long as it drains
  // through the catchment store. The base flow from the soil store runs with and without
  // rain; it is carried as BaseFlow, and the structures downstream do not take it for rain
  // runoff, so that it neither opens nor prolongs an event.
  void RainStep(double x, TStepContext& run) override;
  // Post-pass of the long-term run: the event start lists are cut to the recorded events
  // (+ the open one); at an event start the step's start state is appended.
  void AfterStep(TStepContext& run, bool eventBegan) override;
  bool HasAfterStep() const override { return true; }
  // The stores as they were at the start of event k (from 0); an unknown k changes nothing.
  void RestoreEventStart(int k);

  void ResetRunState() override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TAEO>();
  }
};

struct TAEKInput {
  std::vector<TAE> Areas;
  bool operator==(const TAEKInput&) const = default;
};

// Single area: adds its sub-areas to the design sums.
class TAEK : public TElement, public TAEKInput {
 public:
  LOMIRA_ELEMENT_CLASS(TAEK)

  // Sums of the collector; AE, Sum AE, AEb, Sum AEb, the reduced area for infiltration and
  // the fD sum each := the sum over the sub-areas + the collector's value. The collector's
  // parameter sets pass through.
  void Calculate(const TElement& collector) override;

  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
};

}  // namespace lomira
