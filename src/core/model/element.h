// The element base of every component, its design sums TSUM, and the element factory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/shapes.h"
#include "data/field_binding.h"
#include "model/loads.h"
#include "model/run_context.h"

namespace lomira {

class TDataModule1;
class TK7Model;
class TNET;
struct TSpenden;

// The design sums of an element. Flows in l/s, areas in ha, times in min. The comments give
// how AddTo combines a contribution into the collector ("add": collector += contribution) and
// whether the base Calculate copies the field from the collector ("copy").
struct TSUM {
  double E = 0;           // inhabitants; add, copy
  double QHx = 0;         // domestic wastewater flow, peak hour, l/s; add, copy
  double QH24 = 0;        // domestic wastewater flow, daily mean, l/s; add, copy
  double QGx = 0;         // commercial wastewater flow, peak, l/s; add, copy
  double QG24 = 0;        // commercial wastewater flow, daily mean, l/s; add, copy
  double QF = 0;          // infiltration water flow, l/s; add, copy
  double QT24direkt = 0;  // "QT24 direkt": dry-weather flow passed directly, l/s; add, copy
  double UQR = 0;         // rain runoff sum, l/s; add, copy
  double QR = 0;          // design rain runoff, l/s; see AddTo; copy
  double QRT24 = 0;       // rain runoff share of the dry-weather flow, l/s; add, copy
  double NGMSum = 0;      // area-weighted slope sum Σ NGM·AE; add, copy
  double SumTF = 0;       // "Sum TF": flow time, min; AU-weighted, see AddTo; copy
  double lTF = 0;         // "l TF": longest flow time, min; larger; copy
  double SumQD = 0;       // "Sum QD": sum of throttle outflows, l/s; add, copy
  double SumV = 0;        // "Sum V": required storage volumes upstream, m³; add, copy
  double CSB = 0;         // CSB value; own
  double BSCSB = 0;       // CSB load sum; add, copy
  double RW = 0;          // easting, m; own
  double HW = 0;          // northing, m; own
  double GELAENDE = 0;    // ground level, m; own
  double AE = 0;          // catchment area of the element, ha; add, copy
  double AEb = 0;         // sealed area of the element, ha; add, copy
  double AEb1 = 0;        // own sealed area of category 1, ha (filled by the nets); add, copy
  double AEb2 = 0;        // own sealed area of category 2, ha; add, copy
  double AEb3 = 0;        // own sealed area of category 3, ha; add, copy
  double AUVers = 0;      // reduced area for infiltration Σ AEb·fD, ha; add, copy
  double SumAE = 0;       // "Sum AE": total catchment area upstream, ha; add, copy
  double SumAEb = 0;      // "Sum AEb": total sealed area upstream, ha; add, copy
  double SumAEb1 = 0;     // "SUM AEb1": sealed area of category 1, ha; add, copy
  double SumAEb2 = 0;     // "SUM AEb2"; add, copy
  double SumAEb3 = 0;     // "SUM AEb3"; add, copy
  double FDSum = 0;       // fD sum Σ AEb·fD, ha; add, copy
  double AU = 0;          // reduced (effective) area, ha; add, not copied
  double SumAEK7 = 0;     // "Sum AE K7": catchment area reaching a water through here, ha
  double SumAEbK7 = 0;    // "Sum AEb K7": sealed area reaching a water through here, ha
  double FDSumK7 = 0;     // Σ AEb·fD over the sealed area of "Sum AEb K7", ha
  double AFS63r = 0;      // AFS63 load of the rain runoff, kg/a; add, copy
  double AFS63e = 0;      // AFS63 load emitted, kg/a; add, copy
  int VSum = 0;           // existing storage volumes upstream, m³; add, copy
  std::string STRASSE;    // street; own

  // What a collector keeps of the contributions it has received, so that its flow time and
  // design rain flow depend only on the set of contributions, not on their order. Not a sum of
  // the element: CopyFrom leaves it empty.
  struct TJunction {
    double Weight = 0;    // Σ AU of the contributions with a flow time, ha
    double Weighted = 0;  // Σ AU·Sum TF of those, ha·min
    double LongestTF = 0; // largest Sum TF of any contribution, min
    double LargestQR = 0; // largest QR of any contribution, l/s
  } Junction;

  double QSx() const { return QHx + QGx; }
  double QTx() const { return QSx() + QF; }
  double QS24() const { return QH24 + QG24; }
  double QT24() const { return QS24() + QF; }
  double TotalFlow() const { return QT24() + UQR + QR + QRT24; }
  double NGm() const;  // NGMSum / SumAE (0 without area)
  double fD() const;   // FDSum / SumAEb (0 without sealed area)
  // Annual AFS63 potential 280·SUM AEb1 + 530·SUM AEb2 + 760·SUM AEb3, kg/a.
  double AFS63Potential() const { return 280 * SumAEb1 + 530 * SumAEb2 + 760 * SumAEb3; }

  // Combines this contribution into the collector: the sums are added; the flow time becomes
  // the AU-weighted mean of the contributions' flow times (those > 0; the largest when none
  // of them has an AU); the design rain flow becomes the largest of every contribution's QR
  // and r(collector.SumTF)·collector.AU, with r the intensity of the design rain row (0
  // without a row). The result does not depend on the order of the contributions. The "K7"
  // sums and the own fields are not touched.
  void AddTo(TSUM& collector, const TSpenden* rain) const;
  // Copies the "copy" fields from the collector; the own fields, AU and the K7 sums stay.
  void CopyFrom(const TSUM& collector);

  // The 37 columns of the system summary, from "E" to "AFS63e", joined by sep.
  static std::string ExportHeader(std::string_view sep);
  // Their values (numbers in the general float format, STRASSE as text), joined by sep.
  std::string ExportValues(std::string_view sep) const;
};

// What an element's Step needs of the run; the simulation passes one per step.

// Base of every component's element. The element belongs to its shape (TCadShape::Element),
// which holds the name and the links. Input data are plain members of the subclasses; design
// results live in Sum, Parameters and Messages; run state in State and the run members.
class TElement : public TCadElementBase {
 public:
  TElement() : TCadElementBase(this) {}
  ~TElement() override = default;
  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  // --- input
  std::vector<std::string> Memo;    // remarks (table field MEMO)
  std::vector<std::string> Script;  // lines of the control script
  bool ScriptActive = false;        // the script runs in the simulation (ScriptAktiv)

  TCadShape* Shape = nullptr;  // the shape that owns this element; none for collectors/holders
  // Holder elements of a structure name the structure here (they have no shape).
  const TElement* Owner = nullptr;
  // The model of a collector element (it has neither shape nor owner).
  TK7Model* ModelRef = nullptr;

  // --- design results
  TSUM Sum;
  TParameterArray Parameters;
  std::vector<std::string> Messages;  // notes of Calculate, shown in forms and sheets

  // --- run state
  std::array<int32_t, 3> RunScratch{};  // reset to 0 when a run is prepared
  TState State;
  // Quiet steps (TStepContext::SkipQuiet). AtRest: the element's state after its last step
  // makes a step with the same inflow repeat that step exactly (same outputs, same state);
  // the element sets it at the end of each step it works out. Quiet: set by the run before
  // the step when the element is at rest and every element that hands it water is quiet
  // too: the step keeps the last step's records (State.Current, outputs) and only adds them
  // to the sums and hands them on to elements that are not quiet (QuietStep).
  bool AtRest = false;
  bool Quiet = false;
  std::vector<std::string> Code;  // the compiled script

 private:
  // The elements the steps hand water to, looked up once per run (the run order is fixed
  // for the whole run, and so are the links it was built from). Kept next to the run state
  // the steps read.
  mutable bool runLinksBound_ = false;
  mutable TElement* next_ = nullptr;       // the parent's element
  mutable TElement* kueTarget_ = nullptr;  // the element of the KÜ link
  mutable TElement* gewTarget_ = nullptr;  // the element of the GEW (BÜ) link
  void BindRunLinks() const;

 public:
  // The shape's name ("" without a shape).
  std::string Name() const;
  // The element of the shape's Parent, or nullptr.
  TElement* Successor() const;
  // Successor(), KÜ and GEW target for the steps of a run: looked up at the first step after
  // ResetRunState and kept for the run, so a step reads no shape.
  TElement* NextInRun() const;
  TElement* KUEInRun() const;
  TElement* GEWInRun() const;
  // The class name without the leading "T" ("KEM", "RUB", "NET").
  std::string TypeCode() const;
  virtual std::string ClassName() const { return "TElement"; }
  // The model the element belongs to (through its shape, owner or ModelRef), or nullptr.
  TK7Model* Model() const;
  // The project node element of the model, or nullptr.
  const TNET* ProjectNode() const;
  // The design rain row of the project node, or nullptr.
  const TSpenden* DesignRain() const;
  // Reads the current table records of this component (LoadElement).
  void LoadFromTables(TDataModule1& dm) { LoadFields(dm); }
  // State cleared and RunScratch 0 (the run set-up).
  virtual void ResetRunState();

  // Slot 0: Sum := the collector's "copy" fields; Parameters := the collector's.
  virtual void Calculate(const TElement& collector);
  // Slot 1: passes the current record on: when its Q > 0 it is added to State.BalanceSum
  // (balance period active) and into the successor's current record.
  virtual void Step(TStepContext& run);
  // Run set-up after the step is chosen (a connector's delay line, a net's PrepareRun and
  // StartRun, a discharge point's PrepareRun and StartRun, a catchment's PrepareCatchment).
  virtual void PrepareRun(TStepContext& /*run*/) {}
  // A rain gauge hands the value of the step to a net or natural catchment linked to it:
  // x >= 0 is the rain depth in mm, x < 0 minus the evaporation of a dry step.
  virtual void RainStep(double /*x*/, TStepContext& /*run*/) {}
  // Whether the kind can take quiet steps: its step depends on nothing but its inflow record,
  // its own state and constants of the run, and it sets AtRest. Kinds that cannot are never
  // quiet, and neither is anything downstream of them in the same step.
  virtual bool MayStepQuietly() const { return false; }
  // Whether the outputs of a step also depend on the hourly climate of the run (a quiet step
  // then needs TStepContext::ClimateChanged false).
  virtual bool StepReadsClimate() const { return false; }
  // The step of a quiet element: the outputs of the last step, kept, go into the sums as
  // Step would add them and to the targets that are not quiet; the run flags it would set
  // are set. Base: that part of the base Step.
  virtual void QuietStep(TStepContext& run);
  // Post-pass of a step, before the current record is cleared (previous discharge, per-event
  // lists); eventBegan is true when an event began in this step.
  virtual void AfterStep(TStepContext& /*run*/, bool /*eventBegan*/) {}
  // Whether AfterStep does anything: a kind that overrides it returns true, so that the run
  // calls it; the run's post-pass skips the others. A kind that may step quietly keeps in
  // AfterStep nothing but what its records give, and event lists that change only when an
  // event begins: the post-pass skips it in a quiet step in which no event began.
  virtual bool HasAfterStep() const { return false; }
  // End processing: water left in the element, added to the run's net volume (nets: mm·ha,
  // as the balance report multiplies it by 10) or structure volume (m³).
  virtual void AddRemainingVolume(double& /*netVolume*/, double& /*structureVolume*/) const {}
  // Slot 2: collector.Sum += Sum (TSUM rules), collector.Parameters += Parameters.
  virtual void AddTo(TElement& collector) const;
  // Slot 3: "ELEMENT", sep, the type's columns joined by sep; empty in the base.
  virtual std::string ExportHeader(std::string_view sep) const;
  // Slot 4: the values in the same order; empty in the base.
  virtual std::string ExportValues(std::string_view sep) const;
  // Slot 5: appends and posts the CDSHyd record; subclasses append their detail records.
  virtual void SaveToTables(TDataModule1& dm) const;
  // Slot 6: copies Memo, Script, Code and ScriptActive; subclasses add their input fields
  // when other is of their class.
  virtual void AssignFrom(const TElement& other);
  // Reads the current CDSHyd record (and, in subclasses, the detail records) into the element.
  virtual void LoadFields(TDataModule1& dm);
  // True when other is of the same class with the same input: Memo, Script, ScriptActive, the
  // location fields of Sum (RW, HW, GELAENDE, STRASSE) and the kind's input struct.
  virtual bool SameInput(const TElement& other) const;
  // The kind's bound input fields for a form (none in the base). The TFieldDef of the field in
  // the kind's project table gives label, range and format.
  virtual const std::vector<TBoundField<TElement>>& InputFields() const;
};

// Helpers of the kinds' AssignFrom and SameInput: the input struct Input of the kind Kind.
template <class Input, class Kind>
void AssignInput(Kind& self, const TElement& other) {
  const auto* o = dynamic_cast<const Kind*>(&other);
  if (o && o != &self) static_cast<Input&>(self) = static_cast<const Input&>(*o);
}
template <class Input, class Kind>
bool SameInputAs(const Kind& self, const TElement& other) {
  const auto* o = dynamic_cast<const Kind*>(&other);
  return o && static_cast<const Input&>(self) == static_cast<const Input&>(*o);
}
// The form view of a kind's binding table, built once.
template <class Kind>
const std::vector<TBoundField<TElement>>& BoundFieldsOf() {
  static const std::vector<TBoundField<TElement>> fields = EraseBindings<TElement>(Kind::Bindings());
  return fields;
}

#define LOMIRA_ELEMENT_CLASS(Cls) \
  std::string ClassName() const override { return #Cls; }

// The type code of new components: KEZ -> KEM, RUE -> RU, EBW -> RUB; others unchanged
// (upper case).
std::string NormaliseTypeCode(std::string_view code);
// The element factory: NET, KEM, KES, KER, KEZ, RUB, EBW, RU, RUE, RKB, OMA, KLG, EST, CON,
// REG, AEO, AEK, VFL, VBE, VSC, VMU, VRI (case-insensitive) -> the element; other codes
// nullptr.
std::unique_ptr<TElement> CreateElement(std::string_view code);
// The element of a shape, or nullptr.
inline TElement* ElementOf(const TCadShape* shape) {
  return shape && shape->Element ? shape->Element->AsModelElement() : nullptr;
}
inline TElement* TElement::Successor() const {
  return Shape ? ElementOf(Shape->Parent()) : nullptr;
}
inline TElement* TElement::NextInRun() const {
  if (!runLinksBound_) BindRunLinks();
  return next_;
}
inline TElement* TElement::KUEInRun() const {
  if (!runLinksBound_) BindRunLinks();
  return kueTarget_;
}
inline TElement* TElement::GEWInRun() const {
  if (!runLinksBound_) BindRunLinks();
  return gewTarget_;
}
// Copies the current table records into the element (dispatch by class).
void LoadElement(TDataModule1& dm, TElement& element);

// Text helpers shared by the element files.
std::string JoinLines(const std::vector<std::string>& lines);  // CR LF between lines
std::vector<std::string> SplitLines(std::string_view text);    // at CR LF, LF or CR
std::string ExportNumber(double value);                        // the general float format
std::string BoolText(bool value);                              // "-1" / "0"
std::string BoolWord(bool value);                              // "True" / "False"

}  // namespace lomira
