// Structures in the flow path: TBauwerk with the overflow structures TEBW (TRUB, TRU, TRKB),
// the local measure TOMA. The discharge point TEST lives in model/discharge_point.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/element.h"

namespace lomira {


// Input of a structure (file row BAU; the kinds keep it in their own tables).
struct TBauwerkInput {
  double QM = 0;            // configured throttle outflow, l/s
  double MaxQKUE = 0;       // maximum flow through the tank to the KÜ, l/s
  int V = 0;                // storage volume, m³
  bool Nebenschluss = false;  // off-line tank (side channel)
  double rkrit = 0;         // critical rain intensity, l/(s·ha)
  double Ased = 0;          // settling surface of a settling tank, m²
  double O2DefizitBUE = 0;  // oxygen deficit of the BÜ, % of saturation
  double O2DefizitKUE = 0;  // oxygen deficit of the KÜ, % of saturation
  double xDI = 0;           // user value of dI (0: computed)
  bool operator==(const TBauwerkInput&) const = default;
};

// The columns of the structure's input fields in a kind's project table, with their
// definitions (a column without name: the table has no such field).
struct TStructureTableFields {
  TNamedColumn QM{};
  TNamedColumn V{};
  TNamedColumn Nebenschluss{};
  TNamedColumn MaxQKUE{};
  TNamedColumn Ased{};
  TNamedColumn O2DefizitBUE{};
  TNamedColumn O2DefizitKUE{};
  TNamedColumn rkrit{};
  TNamedColumn xDI{};
};
// The binding rows of the structure's input: the file row BAU and the given table fields.
std::vector<TFieldBinding<TBauwerkInput>> StructureBindingRows(const TStructureTableFields& table);

// A structure: splits its inflow into the throttled outflow (to Parent), the clarified
// overflow KÜ (to KUE) and the basin overflow BÜ (to GEW).
class TBauwerk : public TElement, public TBauwerkInput {
 public:
  TBauwerk();
  LOMIRA_ELEMENT_CLASS(TBauwerk)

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
  // Quiet steps: a tank is at rest after a step that began and ended with the same empty
  // storage and had no overflow; an overflow without storage after a step without overflow.
  bool MayStepQuietly() const override { return true; }
  // The kept throttle outflow to the successor; the inflow and the throttle outflow into
  // the sums; the event flag of a step with storm water.
  void QuietStep(TStepContext& run) override;
  // The stored water, m³, goes to the structure volume.
  void AddRemainingVolume(double& netVolume, double& structureVolume) const override;
  void ResetRunState() override;
  void AssignFrom(const TElement& other) override;
  bool SameInput(const TElement& other) const override;

 protected:
  // True when an active, compiled script is to run in this step.
  // The run's script runner executes an active, compiled script within the step.
  bool ScriptRuns(const TStepContext& run) const {
    return run.Scripts != nullptr && ScriptActive && !Code.empty();
  }
  // A settling tank's share of the AFS63 of a clarified overflow that settles, for the
  // overflow volume `overflow` (m³ per step); 0 for the other kinds.
  virtual double SettlingEfficiency(double /*overflow*/, const TStepContext& /*run*/) const {
    return 0;
  }

  // What a quiet step repeats of the last step worked out: whether it set RunoffInStep and
  // whether it handed the throttle outflow on.
  bool quietRunoff_ = false;
  bool quietPassOn_ = false;

 private:
  // The storage record at the start of the step (kept only while the storage is empty).
  TFrachten storageAtStart_;
};

// One row of a structure's result list as the structure form shows it. A section starts with
// a row whose caption is the section title and whose other cells are empty.
struct TResultRow {
  std::string Caption;
  std::string Symbol;
  std::string Value;  // formatted with the German separators
  std::string Unit;
  bool Section = false;
  double Number = 0;  // the value behind Value, in Unit (0 for a section)
};

// Base of the overflow structures; record CDSEbw.
class TEBW : public TBauwerk {
 public:
  LOMIRA_ELEMENT_CLASS(TEBW)

  // What the collector held at the last Calculate: the structure's inflow in the design.
  TSUM Inflow;
  TParameterArray InflowCases;

  // Emission proof: splits the collector's design sums and load cases into the throttle
  // outflow (Sum, Parameters), the KÜ (OverflowKU) and the BÜ (OverflowBU) by QM and MaxQKUE,
  // clears Messages, then CalculateStructure. Flows in l/s.
  void Calculate(const TElement& collector) override;
  // Slot 8: the kind's own design on Inflow and InflowCases, called at the end of Calculate;
  // nothing in the base.
  virtual void CalculateStructure();
  // The result list of the structure form for the last Calculate; empty in the base.
  virtual std::vector<TResultRow> ResultRows() const;

  // The fields of CDSEbw and of the file row BAU.
  static const TBindings<TEBW>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();
  void SaveToTables(TDataModule1& dm) const override;
  void LoadFields(TDataModule1& dm) override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TEBW>();
  }
};

// Storage tank (Regenüberlaufbecken). Design results of the emission proof used by the export.
class TRUB : public TEBW {
 public:
  LOMIRA_ELEMENT_CLASS(TRUB)

  // Named after the symbols of the result list (e0CSB = e_0,CSB, QRDr = Q_R,Dr, ...).
  struct TResults {
    double QKRIT = 0, QRKRIT = 0, e0CSB = 0, CTaMCSB = 0, CbAFS63 = 0, CeAFS63 = 0, a_h = 0,
           x = 0, QRDr = 0, qRDr = 0, qTaM = 0, a_f = 0, QRe = 0, m = 0, m_erf = 0, x_a = 0,
           V_s = 0, V_erf = 0;
    double hNaM = 0;                                    // annual precipitation, mm
    double A_ba = 0, A_baI = 0, A_baII = 0, A_baIII = 0;  // sealed areas, ha
    double f_D = 0, t_f = 0, NG_m = 0, dI = 0;          // -, min, -, -
    double QTaM = 0, QT = 0, QRTr = 0;                  // l/s
    double a_C = 0, tau = 0, a_a = 0, CbCSB = 0;        // -, -, -, mg/l
    double bRAFS63 = 0, aRAFS63 = 0, CRaCSB = 0, CeCSB = 0;  // kg/(ha·a), -, mg/l, mg/l
    double H1 = 0, H2 = 0;
    double V_ges = 0, V_vor = 0;                        // m³
    double CRAFS63 = 0;                                 // mg/l
    double V_e = 0, V_RK = 0;                           // m³/ha
    double FRKAFS63 = 0, FeAFS63 = 0, FRausAFS63 = 0;   // kg/ha
    double FRKCSB = 0, FeCSB = 0, FRausCSB = 0;         // kg/ha
  } Results;

  // Storage method with the CSB design concentration and the AFS63 balance.
  void CalculateStructure() override;
  std::vector<TResultRow> ResultRows() const override;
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

  // Critical flow and required throttle flow.
  void CalculateStructure() override;
  std::vector<TResultRow> ResultRows() const override;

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

  // Named after the symbols of the result list; flows l/s, loads kg/a, specific loads
  // kg/(ha·a), the efficiencies and a_BÜ as fractions.
  struct TResults {
    double Q_krit = 0, Q_rkrit = 0, r_krit = 0;          // l/s, l/s, l/(s·ha)
    double a_BUE = 0, B_AFS63zu = 0, b_AFS63zu = 0, b_BUEAFS63 = 0;
    double ETA_ges = 0, q_Ab = 0;                       // -, m/h
    double Q_bem = 0, A_erf = 0, V_erf = 0;             // m³/h, m², m³
    double C_RAFS63 = 0, ETA_sed = 0, C_eKUE = 0;       // mg/l, -, mg/l
    double e0 = 0;                                      // %
    double b_eK = 0, b_eKUE = 0, b_eges = 0;            // kg/(ha·a)
    double B_AFS63e = 0;                                // kg/a
    // ETA_ges > 0: a removal is needed and the surface loading and what follows from it
    // have values.
    bool Settles = false;
  } Results;

  // Required settling surface from the AFS63 balance.
  void CalculateStructure() override;
  std::vector<TResultRow> ResultRows() const override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;

 protected:
  // η = 0.667·exp(−0.1279·q_A) with the surface loading q_A = overflow per hour / Ased, m/h
  // (0 without a settling surface).
  double SettlingEfficiency(double overflow, const TStepContext& run) const override;
};

// Input of a local measure besides the structure's (record CDSOma, file row OMA).
struct TOMAInput {
  double N = 0.5;  // number of the measure (overflow frequency), kept and written back
  std::string ART = "Regenrückhaltebecken";  // kind of measure
  // Q = throttle outflow QM, l/s; BSB, NH4, AFS, CSB = removal efficiencies as fractions
  // 0..1; PHQ = outflow pH, ALK = outflow alkalinity, mmol/l (0: unchanged); DO2 = oxygen
  // deficit of the treated outflow, % (0: unchanged).
  TParameter Treatment;
  bool operator==(const TOMAInput&) const = default;
};

// Local measure (retention, soil filter ...); record CDSOma.
class TOMA : public TBauwerk, public TOMAInput {
 public:
  TOMA();
  LOMIRA_ELEMENT_CLASS(TOMA)

  // The fields of CDSOma and of the file rows BAU and OMA.
  static const TBindings<TOMA>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // Design of the measure: the collector's sums and load cases limited to the throttle flow
  // (everything passes when QM is 0) and the load cases treated.
  void Calculate(const TElement& collector) override;
  // Applies the removal efficiencies and the outflow pH, alkalinity and oxygen deficit to
  // the throttled outflow when stored water was released (fraction > 0).
  void Treat(double fraction, const TStepContext& run) override;
  // The treated outflow takes its oxygen from the hour's saturation.
  bool StepReadsClimate() const override { return true; }

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TOMA>();
  }
};

}  // namespace lomira
