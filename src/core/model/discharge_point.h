// The discharge point TEST at a receiving water: its input fields, design values, table
// record and run behaviour (mixing, flood basin, river reach and water quality).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/cascade.h"
#include "model/structures.h"

namespace lomira {

// Result of the river-stretch computation for one load case or one time step. Times in days,
// rates per day.
struct TAbflussParameter {
  double H = 0;       // flow depth at the computed flow, m
  double HM = 0;      // mean depth (area / surface width), m
  double A = 0;       // flow area, m²
  double V = 0;       // flow velocity, m/s
  double K2 = 0;      // reaeration rate, 1/d
  double TKrit = 0;   // time of the largest oxygen deficit, d
  double DKrit = 0;   // oxygen deficit at TKrit, mg/l
  double TF = 0;      // flow time through the reach, d
  double DTF = 0;     // oxygen deficit at the end of the reach, mg/l
  double DMax = 0;    // largest deficit within the reach, mg/l
  double NH3 = 0;     // NH3-N concentration of the mixed water (design only), mg/l
  double O2Min = 0;   // smallest oxygen content within the reach, mg/l
  double BSBEnd = 0;  // BSB5 concentration at the end of the reach, mg/l
};

// One stretch result per design load case.
using TAbflussArray = std::array<TAbflussParameter, TParameterArray::kCount>;

// BSB5 decay rate k1 of the oxygen sag, 1/d.
inline constexpr double kBSBDecayRate = 0.72;
// Throttle outflow of a discharge point without throttling in the run, l/s.
inline constexpr double kUnthrottledOutflow = 999999.99;
// Oxygen concentration the run's oxygen minimum starts from, mg/l.
inline constexpr double kO2ExtremeStart = 9.1;
// Largest number of storages of a reach cascade.
inline constexpr int kMaxReachStorages = 10;

// Reaeration rate K2 (1/d) at velocity v (m/s), mean depth hm (m), Strickler value kst and
// water temperature t (°C): 1.02^(t−20)·(3 + 40/kst)·v^0.7·h′^(−1.7) + 0.5/hm with h′ = hm
// from 0.5 m on, else (10 − 13.5·hm)^(−0.588). Divisions are safe (kst or hm 0: term 0).
double ReaerationRate(double v, double hm, double kst, double t);

// Oxygen deficit (mg/l) after t days of the sag with BSB5 decay k1, reaeration k2 (1/d),
// initial deficit d0 and BSB5 l0 (mg/l):
//   k1·l0/(k2 − k1)·(e^(−k1·t) − e^(−k2·t)) + d0·e^(−k2·t),
// evaluated without cancellation near k2 = k1 and in its limit (k1·l0·t + d0)·e^(−k1·t) at
// k2 = k1.
double SagDeficit(double t, double k1, double k2, double d0, double l0);

// Time (d) at which the sag's deficit is largest: ln(z)/(k2 − k1) with
// z = k2/k1·(1 − (k2 − k1)·d0/(k1·l0)), its limit (1 − d0/l0)/k1 at k2 = k1, for k2 above and
// below k1 alike. 0 when the deficit only falls from the start: no oxygen demand (l0 ≤ 0),
// no reaeration rate, or a maximum that would lie before t = 0.
double SagCriticalTime(double k1, double k2, double d0, double l0);

// Parameters of a reach's storage cascade: characteristic length L (m), the storage count N
// as computed (ceil(LEN/1000/L), before any limit) and the storage constant K (min).
struct TReachCascadeParameters {
  double L = 0;  // m
  double N = 0;  // storages, not limited
  double K = 0;  // min
};

// The reach cascade for flows from qLow up to qHigh (l/s): the depth is stepped in 20 equal
// increments from the depth at qLow to the depth at qHigh (the bank height from the bank-full
// flow on); for each increment the characteristic length f_i = Q_i·Δh/(I·ΔQ) and the storage
// time s_i = f_i·ΔA/(ΔQ/1000) (s) give L = mean f_i, N = ceil(LEN/1000/L) and
// K = mean s_i·LEN/L/60. All divisions safe: a section without depth range gives L = N = K = 0.
// Uses the bank-full values and moves profil.HLast.
TReachCascadeParameters ReachCascade(TProfil& profil, double qHigh, double qLow);

// Input fields of a discharge point (record CDSEst). QD and Volumen of the record are held
// in QM and V of the structure. PH is the background pH as entered (without the
// eutrophication raise).
struct TESTInput {
  // --- input: reach and cross-section
  double KST = 25;    // Strickler value, m^(1/3)/s
  double BSO = 0;     // bed width, m
  double BWSP = 0;    // water-surface width at bank height, m
  double HB = 0;      // bank height, m
  double HMNQ = 0;    // depth at mean low flow, m
  double VMNQ = 0;    // velocity at mean low flow, m/s
  double SOLO = 0;    // bed level upstream, m a.s.l.
  double SOLU = 0;    // bed level downstream, m a.s.l.
  double LEN = 0;     // reach length, m
  // --- input: hydrology
  double AE0 = 0;        // natural catchment area, km²
  double SpendeMNQ = 0;  // table field _MNQ: low-flow yield MNq, l/(s·km²)
  double SpendeHQ1 = 0;  // table field _HQ1: natural one-year flood yield, l/(s·km²)
  double LQUELL = 0;     // distance from the source, m
  double X = 0.1;        // allowed relative exceedance HQ2pnat/HQ1pnat − 1
  int LAGE = 0;          // 0 Tiefland, 1 Mittelgebirge
  bool Abflussdrosselung = false;  // discharge throttled (QM, V)
  // --- input: protection needs
  bool QUELLE = false, QUELLLAUF = false, TEMPORAER = false, ORGANISCH = false, STAU = false,
       Salmoniden = false;
  std::string GUETE = "?";     // water quality class
  std::string STRUKTUR = "?";  // structure class
  std::string EUTROPH = "0";   // eutrophication class digit
  // --- input: background at mean low flow (mg/l; pH; mmol/l; °C)
  double BSB = 5, NH4 = 0.3, AFS = 15, CSB = 10, PH = 7, ALK = 2, T = 20;
  // --- input: assessment and recolonisation
  int SO = 300, SU = 300, LO = 0, SOEH = 0, SUEH = 0, SUEH2 = 0;
  std::string DIVERSITAETO = "0", DIVERSITAETU = "0", STRUKTURENO = "0", STRUKTURENU = "0",
              MAKROPHYTENO = "0", MAKROPHYTENU = "0", AUFUNDABO = "0", AUFUNDABU = "0",
              AUFWANDER = "0", ZUSAMMENFLUESSEO = "0", ZUSAMMENFLUESSEU = "0",
              SUBSTRATO = "0", SUBSTRATU = "0", WBP_ERHOBEN = "0";
  double N = 0.5;
  std::string WBP1StrukturO = "?", WBP1StrukturU = "?", WBP1AufUndAb = "0",
              WBP1Aufwander = "0";
  bool WBP1ZuflussO = false, WBP1ZuflussU = false;

  bool operator==(const TESTInput&) const = default;
};

// Discharge point at a receiving water. (No user-declared constructor: GoogleTest's TEST
// macro would swallow "TEST(" in test files that include this header after gtest.h.)
class TEST : public TBauwerk, public TESTInput {
 public:
  LOMIRA_ELEMENT_CLASS(TEST)

  // The fields of CDSEst and of the file rows BAU, EST and the background row "VB".
  static const TBindings<TEST>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // --- design results (Calculate)
  TParameter Background;  // the river at mean low flow (l/s and loads), pH raised
  double WBPPunkte = 0;   // recolonisation points
  double WBPN = 0;        // recolonisation factor
  TParameterArray Inflow;          // the load cases arriving from upstream (l/s, loads)
  // The load cases discharged into the river: what is passed on (throttled) as it enters the
  // reach, before its BSB5 decays and its deficit changes there (l/s, loads in mg/s).
  TParameterArray Discharge;
  TParameterArray Mixed;           // river water per load case: passed-on case + background
  TAbflussArray StretchResults;    // the river stretch per load case (NH3 set, see Calculate)
  double MaxNH3 = 0;               // largest NH3-N concentration of the mixed cases, mg/l
  double MinO2 = 10;               // smallest oxygen content along the stretches, mg/l
  double AFS63zul = 0;             // admissible AFS63 load of the river, kg/a
  double AFS63vorh = 0;            // AFS63 load present: natural 4800·AE0 + rain runoff, kg/a
  double AFS63Ezul = 0;            // admissible AFS63 load of the discharges, kg/a

  // --- cross-section and river state of the run
  TProfil Profil;              // the reach's cross-section (from the inputs, see UpdateProfil)
  TAbflussParameter StretchNow;  // the stretch result of the current step
  // The run reuses a step's stretches while their inputs repeat bit for bit; false works
  // them out anew every step (same results, slower: a check of the reuse).
  bool ReuseStretches = true;
  double RiverStore = 0;       // volume held in the flood basin (volume bookkeeping), m³
  TFrachten RiverMix;          // the river water at the discharge point in this step
  TFrachten RiverOut;          // the water leaving the reach in this step
  TFrachten RiverReach;        // the water held in the reach
  TFrachten LocalBackground;   // background per step less what upstream discharge points bring
  TSpeiKa CascadeMNQ;          // routes the discharge volume through the reach
  TSpeiKa CascadeHQ1;          // routes the volume released from the flood basin
  double O2Load = 0;           // smallest-oxygen load of the step (content, not deficit)
  double NH3Load = 0;          // NH3-N load of RiverMix
  std::optional<TGewaesserereignis> RiverEvent;  // the open river event, if any
  // Extremes: BalanceSum the year, AggregateSum the run: Q the largest discharge-borne flow
  // (l/s), BSB the smallest O2, NH4 the largest NH3-N, AFS the largest AFS63 (mg/l).
  // ExtremeIndex holds in the same fields the number of the event of each extreme.
  TState Extremes;
  TState ExtremeIndex;
  double RunStepMinutes = 5;    // the run's step, min (set by PrepareRun)
  bool RunNAM = false;          // the project node's NAM option at PrepareRun
  // Warnings of the last PrepareRun (too many storages), for the caller to show.
  std::vector<std::string> RunWarnings;

  // MNQ = AE0·MNq and HQ1pnat = AE0·Hq1, l/s.
  double MNQ() const { return AE0 * SpendeMNQ; }
  double HQ1() const { return AE0 * SpendeHQ1; }
  // The pH raise for eutrophication: 0.5 for "1" or "2", 1.0 for "3", else 0.
  double EutrophPHRaise() const;
  // Background deficit share: 0.2 for "1" or "2", 0.4 for "3", else 0.
  double EutrophDeficitShare() const;
  // HQ1ist = max(HQ1pnat − Hq1·Sum AEb K7/100, 0), l/s: the natural flood without the sealed
  // area (Sum AEb K7 of the last design pass).
  double HQ1ist() const;
  // The river at mean low flow for the project's oxygen saturation o2Sat (mg/l): Q =
  // max(MNQ, 1e−6) l/s, loads Q·concentration of BSB5, NH4-N, AFS63 and alkalinity, pH raised
  // for eutrophication, TIC from pH and alkalinity, deficit Q·o2Sat·EutrophDeficitShare, CSB 0.
  TParameter BackgroundRecord(double o2Sat) const;

  // --- receiving-water proof
  // The design pass: Sum from the collector (own areas 0, flow time of the reach added or
  // the rain runoff throttled), the recolonisation points, the passed-on and mixed load
  // cases with their river stretches, the AFS63 balance and the findings in Messages. The
  // collector's SumAEbK7 is the sealed area whose flood HQ1ist leaves out.
  void Calculate(const TElement& collector) override;
  // Design flow of the discharges Q_Bem = QT24 + UQR + QR + QRT24 of Sum, l/s.
  double QBem() const { return Sum.TotalFlow(); }
  // Admissible flood discharge QE1_zul = x·HQ1pnat + Hq1·Sum AEb K7/100, l/s.
  double QE1zul() const;
  // Flood discharge QE1: with throttling max(0, min(QD − HQ1ist, Q_Bem)), else Q_Bem, l/s.
  double QE1() const;
  // River flood below the discharge: with throttling min(QD, QE1 + HQ1ist), else
  // QE1 + HQ1ist, l/s.
  double QRiver() const;
  // The recolonisation points P and the factor N of the inputs (WBP1…); a class "?" or
  // one that is no number counts 7 points.
  void RecolonisationPoints(double& points, double& factor) const;

  // --- pre-run check values
  // The cross-section of the inputs with its bank-full values (HLast 0).
  TProfil InputProfil() const;
  // Bank-full flow QVoll of the cross-section, l/s (the check warns "Qvoll < HQ1pnat" when
  // HQ1() exceeds it).
  double FullFlowCapacity() const { return InputProfil().QVoll; }
  bool FullFlowBelowHQ1() const { return FullFlowCapacity() < HQ1(); }
  // The bed falls along a reach of positive length (else the run may not start).
  bool HasBedSlope() const { return LEN > 0 && SOLO - SOLU > 0; }

  // Copies the inputs into Profil and computes its bank-full values; keeps HLast.
  void UpdateProfil();
  // River-stretch computation for a flow q (l/s) with initial deficit d0 and BSB5 l0 (mg/l)
  // at saturation o2Sat (mg/l) and temperature t (°C); with withDepth the depth, velocity,
  // area and mean depth come from Profil at q, else those already in result are used. Fills
  // result and returns its smallest oxygen content O2Min (mg/l). A reach with zero velocity
  // has TF = 0.
  double Stretch(TAbflussParameter& result, bool withDepth, double o2Sat, double t, double d0,
                 double l0, double q);

  // --- run
  // Run preparation with the step dtMinutes: bank-full values, the background record, both
  // reach cascades (warning into RunWarnings when a case needs more than 10 storages).
  void PrepareRun(double dtMinutes);
  // Start of a run: river records, flood basin and background per step; hands the own
  // background to the next discharge point downstream. After PrepareRun.
  void StartRun();
  // The run set-up: PrepareRun(run.StepMinutes), then StartRun.
  void PrepareRun(TStepContext& run) override;
  void Step(TStepContext& run) override;
  // The river's own routing and stretches work every step.
  bool MayStepQuietly() const override { return false; }
  // Run state cleared; without throttling the throttle outflow becomes 999999.99 l/s; both
  // oxygen extremes start at 9.1 mg/l; no river event.
  void ResetRunState() override;
  // The flood basin's content and the water held in the reach, m³.
  void AddRemainingVolume(double& netVolume, double& structureVolume) const override;
  // Hands out the river event when now (date-time) lies 6 hours or more after its End: its
  // Duration is set, the event is copied to closed and dropped here. False otherwise.
  bool CloseRiverEvent(double now, TGewaesserereignis& closed);
  // The background of one step (the BÜ holder's current record).
  const TFrachten& BackgroundStep() const { return OverflowBU->State.Current; }

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TEST>();
  }

 private:
  // The last inputs of ReaerationRate in Stretch (v, hm, kst, t) and its result.
  std::array<double, 4> reaerationInputs_{};
  double reaerationRate_ = 0;
  bool reaerationKnown_ = false;
  // The run step works out the stretch twice (end of the reach, discharge point). Between
  // rain events their inputs repeat for an hour at a time, so each call keeps its last
  // inputs (o2Sat, t, d0, l0, q, KST, LEN and the depth the flow iteration starts from) and
  // what they gave (the stretch and the depth the iteration ended with).
  struct TStretchMemo {
    bool Known = false;
    std::array<double, 8> Inputs{};
    TAbflussParameter Result;
    double HLastAfter = 0;
  };
  std::array<TStretchMemo, 2> stretchMemo_{};
  // Stretch of the run step with the memo of call `slot`; bit for bit what Stretch gives.
  void StretchInRun(std::size_t slot, double o2Sat, double t, double d0, double l0, double q);
};

}  // namespace lomira
