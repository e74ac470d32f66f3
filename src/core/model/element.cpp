// The element base, the design sums and the element factory.
#include "model/element.h"

#include <algorithm>
#include <cctype>

#include "base/formats.h"
#include "base/numeric.h"
#include "model/project_tables.h"
#include "model/design_rain.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"

namespace lomira {

// --- TSUM --------------------------------------------------------------------------------

double TSUM::NGm() const { return SafeDivide(NGMSum, SumAE); }
// Both ratios divide by the upstream totals SumAE and SumAEb, not by the element's own AE and AEb,
// because AddTo sums NGMSum and FDSum together with those totals.
double TSUM::fD() const { return SafeDivide(FDSum, SumAEb); }

void TSUM::AddTo(TSUM& c, const TSpenden* rain) const {
  // Flow time: the mean of the contributions' flow times weighted with their reduced areas,
  // kept as running sums so that every order of the same contributions gives the same time.
  // A contribution without a flow time does not shorten it; without any reduced area (only
  // throttle outflows) the longest flow time counts.
  TJunction& j = c.Junction;
  // A contribution with SumTF 0 adds nothing to Weight or Weighted. For example, (AU 2, TF 10)
  // followed by (AU 1, TF 0) gives Weighted 20 and Weight 2, so the flow time stays 10.
  if (SumTF > 0) {
    j.Weight += AU;
    j.Weighted += AU * SumTF;
  }
  j.LongestTF = std::max(j.LongestTF, SumTF);
  j.LargestQR = std::max(j.LargestQR, QR);
  // The flow time is recomputed from the junction after every contribution, so the collector's
  // earlier SumTF is replaced, not combined. For example, (AU 2, TF 10) and (AU 1, TF 4) give 24 /
  // 3 = 8 min.
  c.SumTF = j.Weight > 0 ? SafeDivide(j.Weighted, j.Weight) : j.LongestTF;
  c.lTF = std::max(c.lTF, lTF);
  c.E += E;
  c.QHx += QHx;
  c.QH24 += QH24;
  c.QGx += QGx;
  c.QG24 += QG24;
  c.QF += QF;
  c.QT24direkt += QT24direkt;
  c.UQR += UQR;
  c.QRT24 += QRT24;
  c.NGMSum += NGMSum;
  c.SumQD += SumQD;
  c.SumV += SumV;
  c.BSCSB += BSCSB;
  c.AE += AE;
  c.AEb += AEb;
  c.AEb1 += AEb1;
  c.AEb2 += AEb2;
  c.AEb3 += AEb3;
  c.AUVers += AUVers;
  c.SumAE += SumAE;
  c.SumAEb += SumAEb;
  c.SumAEb1 += SumAEb1;
  c.SumAEb2 += SumAEb2;
  c.SumAEb3 += SumAEb3;
  c.FDSum += FDSum;
  // AU is added before QR is worked out below, so r·c.AU already includes this contribution's
  // area.
  c.AU += AU;
  c.AFS63r += AFS63r;
  c.AFS63e += AFS63e;
  c.VSum += VSum;
  // A junction carries at least the largest design flow that reaches it.
  const double r = rain ? RainIntensity(*rain, c.SumTF) : 0.0;
  // For example, r = 120 and c.AU = 0.5 give 60; if one contribution had QR 80, the junction's 80
  // wins. Without a rain row, r is 0 and QR is only the largest contribution QR.
  c.QR = std::max(j.LargestQR, r * c.AU);
}

// The whole struct is assigned and the own fields are then put back. A field added to TSUM is
// therefore copied by default, and a new own field has to be saved and restored here as well.
void TSUM::CopyFrom(const TSUM& c) {
  const double cs = CSB, rw = RW, hw = HW, gel = GELAENDE, au = AU, k7 = SumAEK7, bk7 = SumAEbK7;
  const double fdk7 = FDSumK7;
  std::string street = STRASSE;
  *this = c;
  FDSumK7 = fdk7;
  // The assignment took over the collector's junction. Clearing it keeps later AddTo calls into
  // this element from continuing the collector's weighting.
  Junction = {};
  CSB = cs;
  RW = rw;
  HW = hw;
  GELAENDE = gel;
  AU = au;
  SumAEK7 = k7;
  SumAEbK7 = bk7;
  STRASSE = std::move(street);
}

namespace {

// The order must match the values in ExportValues one to one: 37 names, with QSx, QTx, QS24, QT24,
// NGm and fD worked out at export time.
constexpr const char* kSumColumns[] = {
    "E",        "QHx",       "QGx",        "QSx",         "QF",       "QTx",      "QH24",
    "QG24",     "QS24",      "QT24",       "UQR",         "QR",       "AE",       "AEb",
    "Sum AE",   "Sum AEb",   "Sum AE K7",  "Sum AEb K7",  "NGm",      "Sum TF",   "l TF",
    "QRT24",    "Sum QD",    "Sum V",      "CSB",         "BSCSB",    "QT24 direkt",
    "RW",       "HW",        "STRASSE",    "fD",          "SUM AEb1", "SUM AEb2", "SUM AEb3",
    "AU",       "AFS63r",    "AFS63e"};

// Works for any range of strings or C strings. The separator goes only between items, so an empty
// range gives "" and one item gives that item alone.
template <typename T>
std::string Joined(const T& items, std::string_view sep) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += sep;
    out += item;
    first = false;
  }
  return out;
}

}  // namespace

std::string TSUM::ExportHeader(std::string_view sep) { return Joined(kSumColumns, sep); }

std::string TSUM::ExportValues(std::string_view sep) const {
  // Same order as kSumColumns. STRASSE is written as it is, with no quoting, so a separator inside
  // the street name shifts the columns that follow.
  const std::vector<std::string> v = {
      ExportNumber(E),        ExportNumber(QHx),      ExportNumber(QGx),
      ExportNumber(QSx()),    ExportNumber(QF),       ExportNumber(QTx()),
      ExportNumber(QH24),     ExportNumber(QG24),     ExportNumber(QS24()),
      ExportNumber(QT24()),   ExportNumber(UQR),      ExportNumber(QR),
      ExportNumber(AE),       ExportNumber(AEb),      ExportNumber(SumAE),
      ExportNumber(SumAEb),   ExportNumber(SumAEK7),  ExportNumber(SumAEbK7),
      ExportNumber(NGm()),    ExportNumber(SumTF),    ExportNumber(lTF),
      ExportNumber(QRT24),    ExportNumber(SumQD),    ExportNumber(SumV),
      ExportNumber(CSB),      ExportNumber(BSCSB),    ExportNumber(QT24direkt),
      ExportNumber(RW),       ExportNumber(HW),       STRASSE,
      ExportNumber(fD()),     ExportNumber(SumAEb1),  ExportNumber(SumAEb2),
      ExportNumber(SumAEb3),  ExportNumber(AU),       ExportNumber(AFS63r),
      ExportNumber(AFS63e)};
  return Joined(v, sep);
}

// --- helpers -----------------------------------------------------------------------------

std::string JoinLines(const std::vector<std::string>& lines) { return Joined(lines, "\r\n"); }

// For example, "a\r\nb\n" gives {"a", "b", ""}: a trailing break yields a final empty line. Empty
// text yields no lines at all.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // CR LF counts as one break. A lone CR or LF, or LF followed by CR, counts as separate
      // breaks.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

std::string ExportNumber(double value) { return FloatToStr(value); }
// True is written as "-1", not "1".
std::string BoolText(bool value) { return value ? "-1" : "0"; }
std::string BoolWord(bool value) { return value ? "True" : "False"; }

// --- TElement ----------------------------------------------------------------------------

std::string TElement::Name() const { return Shape ? Shape->Name : std::string(); }

// Only one leading T is removed. "TNET" becomes "NET", and "TEST" becomes "EST".
std::string TElement::TypeCode() const {
  std::string name = ClassName();
  if (!name.empty() && name.front() == 'T') name.erase(0, 1);
  return name;
}

// The shape's model comes first, then the owner chain (recursively), then ModelRef. If the shape
// has a model that is not a TK7Model, the result is nullptr and the owner is not asked.
TK7Model* TElement::Model() const {
  if (Shape && Shape->Model) return dynamic_cast<TK7Model*>(Shape->Model);
  if (Owner) return Owner->Model();
  return ModelRef;
}

const TNET* TElement::ProjectNode() const {
  const TK7Model* m = Model();
  return m ? m->CurrentNet() : nullptr;
}

const TSpenden* TElement::DesignRain() const {
  const TNET* node = ProjectNode();
  return node ? &node->DesignRain : nullptr;
}

// Clearing runLinksBound_ makes the first NextInRun/KUEInRun/GEWInRun of the next run look the
// links up again, so changes to the shapes between runs take effect.
void TElement::ResetRunState() {
  State.Clear();
  RunScratch = {};
  runLinksBound_ = false;
  next_ = nullptr;
  kueTarget_ = nullptr;
  gewTarget_ = nullptr;
  AtRest = false;
  Quiet = false;
}

// The cached links are mutable members, so they can be filled lazily from the const accessors.
// Without a shape, all three are nullptr.
void TElement::BindRunLinks() const {
  runLinksBound_ = true;
  next_ = Shape ? ElementOf(Shape->Parent()) : nullptr;
  kueTarget_ = Shape ? ElementOf(Shape->KUE()) : nullptr;
  gewTarget_ = Shape ? ElementOf(Shape->GEW()) : nullptr;
}

void TElement::Calculate(const TElement& collector) {
  Sum.CopyFrom(collector.Sum);
  collector.Parameters.CopyTo(Parameters);
}

// A record whose Q is not > 0, including NaN, is neither summed nor passed on. The balance is
// counted before the record is handed to the successor.
void TElement::Step(TStepContext& run) {
  TFrachten& current = State.Current;
  if (!(current.Q > 0)) return;
  if (run.BalanceActive) current.AddToSum(State.BalanceSum);
  if (TElement* next = NextInRun()) current.AddToAllLazy(next->State.Current);
}

// A quiet successor is skipped because it keeps its own last records. Adding to it would change a
// state that is meant to repeat exactly.
void TElement::QuietStep(TStepContext& run) {
  const TFrachten& current = State.Current;
  if (!(current.Q > 0)) return;
  if (run.BalanceActive) current.AddToSum(State.BalanceSum);
  TElement* next = NextInRun();
  if (next && !next->Quiet) current.AddToAllLazy(next->State.Current);
}

// The element's own model supplies the rain row first. Collector elements, which reach their model
// only through ModelRef, supply it when this element has none.
void TElement::AddTo(TElement& collector) const {
  const TSpenden* rain = DesignRain();
  if (!rain) rain = collector.DesignRain();
  Sum.AddTo(collector.Sum, rain);
  Parameters.AddTo(collector.Parameters);
}

std::string TElement::ExportHeader(std::string_view) const { return {}; }
std::string TElement::ExportValues(std::string_view) const { return {}; }

void TElement::SaveToTables(TDataModule1& dm) const {
  TTable& t = dm.CDSHyd;
  t.Append();
  (void)t.SetString("VON", Name());
  // BIS stays unset for an element without a successor, for example an element at the end of a
  // line.
  if (const TElement* next = Successor()) (void)t.SetString("BIS", next->Name());
  (void)t.SetString("TYP", TypeCode());
  // Values outside a field's range are kept as they are: the table holds what the element has.
  t.SetUnchecked(t.FieldIndex("RW"), Sum.RW);
  t.SetUnchecked(t.FieldIndex("HW"), Sum.HW);
  t.SetUnchecked(t.FieldIndex("GELAENDE"), Sum.GELAENDE);
  (void)t.SetString("MEMO", JoinLines(Memo));
  (void)t.SetString("STRASSE", Sum.STRASSE);
  (void)t.SetString("Script", JoinLines(Script));
  (void)t.SetBoolean("ScriptAktiv", ScriptActive);
  // Every field is set before Post, which writes the appended record.
  t.Post();
}

// The self-check keeps the vectors from being assigned to themselves. The location fields in Sum
// are not copied here.
void TElement::AssignFrom(const TElement& other) {
  if (&other == this) return;
  Memo = other.Memo;
  Script = other.Script;
  Code = other.Code;
  ScriptActive = other.ScriptActive;
}

void TElement::LoadFields(TDataModule1& dm) {
  const TTable& t = dm.CDSHyd;
  Sum.RW = t.AsFloat("RW");
  Sum.HW = t.AsFloat("HW");
  Sum.GELAENDE = t.AsFloat("GELAENDE");
  Sum.STRASSE = t.AsString("STRASSE");
  Memo = SplitLines(t.AsString("MEMO"));
  Script = SplitLines(t.AsString("Script"));
  ScriptActive = t.AsBoolean("ScriptAktiv");
}

// RW, HW and GELAENDE are compared exactly as doubles, so values that differ by any rounding count
// as different input.
bool TElement::SameInput(const TElement& other) const {
  return ClassName() == other.ClassName() && Memo == other.Memo && Script == other.Script &&
         ScriptActive == other.ScriptActive && Sum.RW == other.Sum.RW && Sum.HW == other.Sum.HW &&
         Sum.GELAENDE == other.Sum.GELAENDE && Sum.STRASSE == other.Sum.STRASSE;
}

// The function-local static lives for the whole program, so the returned reference stays valid.
const std::vector<TBoundField<TElement>>& TElement::InputFields() const {
  static const std::vector<TBoundField<TElement>> none;
  return none;
}

// --- factory -----------------------------------------------------------------------------

namespace {

std::string Upper(std::string_view code) {
  std::string s(code);
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// For example, "kez" becomes "KEZ" and then "KEM". A code that is not one of the three aliases is
// returned upper-cased but otherwise unchanged.
std::string NormaliseTypeCode(std::string_view code) {
  const std::string c = Upper(code);
  if (c == "KEZ") return "KEM";
  if (c == "RUE") return "RU";
  if (c == "EBW") return "RUB";
  return c;
}

// Codes are normalised first, so aliases and lower case give the same element. An unknown code
// gives nullptr, which callers must check.
std::unique_ptr<TElement> CreateElement(std::string_view code) {
  const std::string c = NormaliseTypeCode(code);
  if (c == "NET") return std::make_unique<TNET>();
  if (c == "KEM") return std::make_unique<TKEM>();
  if (c == "KES") return std::make_unique<TKES>();
  if (c == "KER") return std::make_unique<TKER>();
  if (c == "RUB") return std::make_unique<TRUB>();
  if (c == "RU") return std::make_unique<TRU>();
  if (c == "RKB") return std::make_unique<TRKB>();
  if (c == "OMA") return std::make_unique<TOMA>();
  if (c == "KLG") return std::make_unique<TKLG>();
  if (c == "EST") return std::make_unique<TEST>();
  if (c == "CON") return std::make_unique<TCON>();
  if (c == "REG") return std::make_unique<TREG>();
  if (c == "AEO") return std::make_unique<TAEO>();
  if (c == "AEK") return std::make_unique<TAEK>();
  if (c == "VFL") return std::make_unique<TVFL>();
  if (c == "VBE") return std::make_unique<TVBE>();
  if (c == "VSC") return std::make_unique<TVSC>();
  if (c == "VMU") return std::make_unique<TVMU>();
  if (c == "VRI") return std::make_unique<TVRI>();
  return nullptr;
}

// LoadFields is virtual, so each subclass also reads its own detail records.
void LoadElement(TDataModule1& dm, TElement& element) { element.LoadFields(dm); }

}  // namespace lomira
