// Structures in the flow path: TBauwerk with the overflow structures TEBW (TRUB, TRU, TRKB),
// the local measure TOMA and the discharge point TEST.
#pragma once

#include <memory>
#include <string>

#include "model/element.h"

namespace lomira {

// Runs an element's compiled control script inside its step. The run installs one on every
// structure whose script is active; without one, an active script is not run.
class TStepScriptRunner {
 public:
  virtual ~TStepScriptRunner() = default;
  // Executes the element's Code for the current step; the script may set the structure's QD.
  virtual void RunScript(TElement& element, TStepContext& run) = 0;
};

// A structure: splits its inflow into the throttled outflow (to Parent), the clarified
// overflow KÜ (to KUE) and the basin overflow BÜ (to GEW).
class TBauwerk : public TElement {
 public:
  TBauwerk();
  LOMIRA_ELEMENT_CLASS(TBauwerk)

  // --- input
  double QM = 0;            // configured throttle outflow, l/s
  double MaxQKUE = 0;       // maximum flow through the tank to the KÜ, l/s
  int V = 0;                // storage volume, m³
  bool Nebenschluss = false;  // off-line tank (side channel)
  double rkrit = 0;         // critical rain intensity, l/(s·ha)
  double Ased = 0;          // settling surface of a settling tank, m²
  double O2DefizitBUE = 0;  // oxygen deficit of the BÜ, % of saturation
  double O2DefizitKUE = 0;  // oxygen deficit of the KÜ, % of saturation
  double xDI = 0;           // user value of dI (0: computed)

  // Holder elements of the two overflows: their State carries the overflow in the run, their
  // Sum and Parameters the overflow in the design. Owned; Owner points back here.
  std::unique_ptr<TElement> OverflowKU;
  std::unique_ptr<TElement> OverflowBU;

  // --- run state
  // Current throttle outflow, l/s: QM at the start of a run; the one value the step throttles
  // with, so a script host changes the throttle by setting it (TScriptHost::SetQD).
  double QD = 0;
  TState Storage;  // the stored water
  TState Outflow;  // the throttled outflow
  double RetainedAFS = 0;  // AFS63 settled in a settling tank and not yet released, g
  TStepScriptRunner* ScriptRunner = nullptr;  // not owned; set by the run for active scripts

  // The base does nothing; the structures compute their own design.
  void Calculate(const TElement& collector) override;
  // One run step of a tank (storage tank, settling tank, local measure): the inflow in
  // State.Current (m³ per step with loads) is split into the throttled outflow (Outflow, to
  // the successor), the basin overflow BÜ (OverflowBU, to GEW) and the clarified overflow KÜ
  // (OverflowKU, to KUE); the rest stays in Storage. Off-line (Nebenschluss) the throttle is
  // served from the inflow first. Sets RunoffInStep and EventOverflow; sums while the
  // balance period is active.
  void Step(TStepContext& run) override;
  // Slot 7: treatment of the throttled outflow after the share `fraction` of the storage was
  // released into it; nothing in the base.
  virtual void Treat(double fraction, const TStepContext& run);
  // The stored water, m³, goes to the structure volume.
  void AddRemainingVolume(double& netVolume, double& structureVolume) const override;
  void ResetRunState() override;
  void AssignFrom(const TElement& other) override;

 protected:
  // True when an active, compiled script is to run in this step.
  bool ScriptRuns() const { return ScriptRunner && ScriptActive && !Code.empty(); }
  // A settling tank's share of the AFS63 of a clarified overflow that settles, for the
  // overflow volume `overflow` (m³ per step); 0 for the other kinds.
  virtual double SettlingEfficiency(double /*overflow*/, const TStepContext& /*run*/) const {
    return 0;
  }
};

// Base of the overflow structures; record CDSEbw.
class TEBW : public TBauwerk {
 public:
  LOMIRA_ELEMENT_CLASS(TEBW)

  // The design sums pass on as in the element base, then CalculateStructure.
  void Calculate(const TElement& collector) override;
  // Slot 8: the kind's own design, called at the end of Calculate; nothing in the base.
  virtual void CalculateStructure();

  void SaveToTables(TDataModule1& dm) const override;
  void LoadFields(TDataModule1& dm) override;
};

// Storage tank (Regenüberlaufbecken). Design results of the emission proof used by the export.
class TRUB : public TEBW {
 public:
  LOMIRA_ELEMENT_CLASS(TRUB)

  struct TResults {
    double QKRIT = 0, QRKRIT = 0, e0CSB = 0, CTaMCSB = 0, CbAFS63 = 0, CeAFS63 = 0, a_h = 0,
           x = 0, QRDr = 0, qRDr = 0, qTaM = 0, a_f = 0, QRe = 0, m = 0, m_erf = 0, x_a = 0,
           V_s = 0, V_erf = 0;
  } Results;

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
};

// Overflow without storage (Regenüberlauf); its KÜ is unlimited.
class TRU : public TEBW {
 public:
  TRU() { MaxQKUE = 999999; }
  LOMIRA_ELEMENT_CLASS(TRU)

  struct TResults {
    double QKRIT = 0, ct = 0, m = 0, m_erf = 0, QRKRIT = 0, Rkrit = 0, QD_erf = 0;
  } Results;

  // One run step without storage: the throttle volume goes to the successor, everything
  // above it to the KÜ (KUE link).
  void Step(TStepContext& run) override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
};

// Stormwater settling tank (Regenklärbecken).
class TRKB : public TEBW {
 public:
  LOMIRA_ELEMENT_CLASS(TRKB)

  double Q_krit = 0;  // critical flow of the design, l/s

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;

 protected:
  // η = 0.667·exp(−0.1279·q_A) with the surface loading q_A = overflow per hour / Ased, m/h
  // (0 without a settling surface).
  double SettlingEfficiency(double overflow, const TStepContext& run) const override;
};

// Local measure (retention, soil filter ...); record CDSOma.
class TOMA : public TBauwerk {
 public:
  TOMA();
  LOMIRA_ELEMENT_CLASS(TOMA)

  double N = 0.5;  // number of the measure (overflow frequency), kept and written back
  std::string ART = "Regenrückhaltebecken";  // kind of measure
  // Q = throttle outflow QM, l/s; BSB, NH4, AFS, CSB = removal efficiencies as fractions
  // 0..1; PHQ = outflow pH, ALK = outflow alkalinity, mmol/l (0: unchanged); DO2 = oxygen
  // deficit of the treated outflow, % (0: unchanged).
  TParameter Treatment;

  // Design of the measure: the collector's sums and load cases limited to the throttle flow
  // (everything passes when QM is 0) and the load cases treated.
  void Calculate(const TElement& collector) override;
  // Applies the removal efficiencies and the outflow pH, alkalinity and oxygen deficit to
  // the throttled outflow when stored water was released (fraction > 0).
  void Treat(double fraction, const TStepContext& run) override;

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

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

};

// Discharge point at a receiving water. (No user-declared constructor: GoogleTest's TEST
// macro would swallow "TEST(" in test files that include this header after gtest.h.)
class TEST : public TBauwerk, public TESTInput {
 public:
  LOMIRA_ELEMENT_CLASS(TEST)

  // --- design results (Calculate)
  TParameter Background;  // the river at mean low flow (l/s and loads), pH raised
  double WBPPunkte = 0;   // recolonisation points
  double WBPN = 0;        // recolonisation factor

  // MNQ = AE0·MNq and HQ1pnat = AE0·Hq1, l/s.
  double MNQ() const { return AE0 * SpendeMNQ; }
  double HQ1() const { return AE0 * SpendeHQ1; }
  // The pH raise for eutrophication: 0.5 for "1" or "2", 1.0 for "3", else 0.
  double EutrophPHRaise() const;
  // Background deficit share: 0.2 for "1" or "2", 0.4 for "3", else 0.
  double EutrophDeficitShare() const;

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

}  // namespace lomira
