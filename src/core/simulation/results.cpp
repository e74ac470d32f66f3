// The result store: table definitions, filter lists and the rows of events, years and run end.
#include "simulation/results.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/datetime.h"
#include "base/formats.h"
#include "base/numeric.h"
#include "data/row_writer.h"

namespace lomira {
namespace {

using fld::Bool;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Str;

// Element names are up to 31 characters; every column that holds one is 32 wide.
constexpr int kNameWidth = 32;
// Also used for the text columns Dauer, Parameter and OKS.
constexpr int kTextWidth = 20;  // text columns without a stated width

// IsDateTimeField recognises exactly this pairing of Float type and display format. The filter
// therefore reads values in these columns as date-times.
TFieldDef DateTimeField(std::string name) {
  return Flt(std::move(name)).Display(std::string(kDateTimeDisplay));
}

void AddFloats(TFieldList& fields, std::initializer_list<const char*> names) {
  for (const char* n : names) fields.push_back(Flt(n));
}

// The four groups of six columns of the event and loads tables.
void AddLoadGroups(TFieldList& fields) {
  // This gives 24 columns in the order Q, BSB, NH4, AFS, CSB, T, first without a suffix and then
  // with "_KUE", "_BUE" and "_ges" (e.g. "BSB_KUE"). AddGroup writes under the same names.
  for (const char* suffix : {"", "_KUE", "_BUE", "_ges"}) {
    for (const char* col : {"Q", "BSB", "NH4", "AFS", "CSB", "T"}) {
      fields.push_back(Flt(std::string(col) + suffix));
    }
  }
}

TFieldList ReportFields() { return {Str("S1", 32), Str("S2", 64), Str("S3", 32)}; }
// The error table's text quotes whole file names (a path has up to 4096 bytes) and what is
// wrong in a line of the file.
TFieldList ErrorFields() { return {Str("S1", 32), Str("S2", 64), Str("S3", 4352)}; }

// CDSEreignisseBauwerke and CDSEreignisseGewaesser both use these fields, so RecordEvent's
// writeRow fits either table.
TFieldList EventStructureFields() {
  TFieldList f = {Int("Nr"),       Str("Name", kNameWidth), Str("Typ", 3),
                  Str("Jahr", 32), DateTimeField("Start"),  DateTimeField("Ende"),
                  Flt("Dauer")};
  AddLoadGroups(f);
  return f;
}

// These are the event columns without Start, Ende and Dauer, plus AFS_Vorbelastung, which
// WriteLoadsRow fills only for discharge points.
TFieldList LoadsFields() {
  TFieldList f = {Int("Nr"), Str("Name", kNameWidth), Str("Typ", 3), Str("Jahr", 32)};
  AddLoadGroups(f);
  f.push_back(Flt("AFS_Vorbelastung"));
  return f;
}

// withTyp must agree with the flag later passed to WriteSumStructure for the same table: true for
// CDSSumA128, false for CDSSumOMA.
TFieldList SumStructureFields(bool withTyp) {
  TFieldList f = {Str("Jahr", 32), Str("Element", kNameWidth)};
  if (withTyp) f.push_back(Str("Typ", 3));
  AddFloats(f, {"AU", "QZU", "QS", "QF", "QR", "QD", "QKUE", "TKUE", "QBUE", "TBUE"});
  // Overflows per year: whole numbers in the year and run rows, yearly means in the others.
  f.push_back(Flt("n").Display("0.0"));
  f.push_back(Flt("E0"));
  return f;
}

struct TTableDef {
  const char* name;
  TFieldList fields;
};

// Each definition becomes a table in this order. Table() searches by name and takes the first
// match, so every name here has to be distinct.
std::vector<TTableDef> TableDefs() {
  std::vector<TTableDef> defs;
  defs.push_back({"CDSReport", ReportFields()});
  defs.push_back({"CDSFehler", ErrorFields()});
  // Dauer here is text (hours formatted by RecordEvent), unlike the numeric Dauer of the structure
  // event tables.
  defs.push_back({"CDSEreignisse",
                  {Int("Nr."), DateTimeField("Beginn"), DateTimeField("Ende"),
                   Str("Dauer", kTextWidth), Bool("Entlastung")}});
  defs.push_back({"CDSEreignisseBauwerke", EventStructureFields()});
  defs.push_back({"CDSEreignisseGewaesser", EventStructureFields()});
  {
    TFieldList f = {Int("Nr"),
                    Str("Name", kNameWidth),
                    DateTimeField("Start"),
                    DateTimeField("Ende"),
                    Flt("Dauer"),
                    Int("Klasse")};
    AddFloats(f, {"MAXQ", "Q", "QE", "MinO2", "MaxNH3", "MaxAFS", "MedO2_kurz", "MedO2_mittel",
                  "MedO2_lang", "MedNH3_kurz", "MedNH3_mittel", "MedNH3_lang", "MedAFS_kurz",
                  "MedAFS_mittel", "MedAFS_lang"});
    defs.push_back({"CDSESTEreignisse", std::move(f)});
  }
  defs.push_back({"CDSFrachtenBauwerke", LoadsFields()});
  defs.push_back({"CDSFrachtenGewaesser", LoadsFields()});
  {
    TFieldList f = {Str("Jahr", 32), Str("Element", kNameWidth), Str("Typ", 3)};
    AddFloats(f, {"AU", "N", "NEFF", "PSI", "QGES", "QS", "QF", "QR", "_QR", "SUMQGES", "SUMQS",
                  "SUMQF", "SUMQR", "_SUMQR"});
    defs.push_back({"CDSSumKEZ", std::move(f)});
  }
  defs.push_back({"CDSSumA128", SumStructureFields(true)});
  defs.push_back({"CDSSumOMA", SumStructureFields(false)});
  {
    TFieldList f = {Str("Jahr", 32), Str("Element", kNameWidth)};
    AddFloats(f, {"JAM", "JSM", "QRbehandelt", "QRentlastet", "E0"});
    defs.push_back({"CDSSUMKLG", std::move(f)});
  }
  defs.push_back({"CDSSumEST",
                  {Str("Jahr", 32), Str("Element", kNameWidth), Flt("HQ1"), Flt("QE1zul"),
                   Flt("maxQE"), Int("eQ"), Flt("MNQ"), Flt("minO2"), Int("eO2"), Flt("maxNH3"),
                   Int("eNH3"), Flt("maxAFS"), Int("eAFS"), Flt("maxCSB"), Int("eCSB")}});
  defs.push_back(
      {"CDSSumREG",
       {Str("Jahr", 32), Str("Regenschreiber", kNameWidth), Flt("N"), Flt("V"), Flt("Stunden")}});
  {
    TFieldList f = {Str("Element", kNameWidth), Str("Parameter", kTextWidth)};
    // G1-G9 and E1-E9, then M1-M12 and OK1-OK16, after Element and Parameter: 48 columns in all.
    for (char group : {'G', 'E'}) {
      for (int i = 1; i <= 9; ++i) f.push_back(Flt(fmt::format("{}{}", group, i)));
    }
    for (int i = 1; i <= 12; ++i) f.push_back(Flt(fmt::format("M{}", i)));
    for (int i = 1; i <= 16; ++i) f.push_back(Bool(fmt::format("OK{}", i)));
    defs.push_back({"CDSHDAuswertung", std::move(f)});
  }
  {
    TFieldList f = {Str("Element", kNameWidth)};
    AddFloats(f,
              {"MNQ", "HQ1pnat", "HQ2pnat", "HQ1vorh", "HQ2vorh", "QE1vorh", "QE2vorh", "A", "B"});
    f.push_back(Bool("OK"));
    f.push_back(Str("OKS", kTextWidth));
    defs.push_back({"CDSHDAbfluss", std::move(f)});
  }
  defs.push_back(
      {"CDSBilSystem",
       {Str("Element", 32), Str("Typ", 3), Str("Folgeelement", 32), Str("Klaerueberlauf", 32),
        Str("Beckenueberlauf", 32), Str("Gewaesserzuordnung", 32), Str("Regenschreiber", 32)}});
  defs.push_back({"CDSBilBauwerke",
                  {Str("Element", 32), Str("Typ", 3), Int("V"), Int("VSR"), Flt("QD"), Int("SUMV"),
                   Int("SUMVSR"), Flt("MAXQKUE"), Bool("NS")}});
  {
    TFieldList f = {Str("Element", 32), Str("Typ", 3)};
    AddFloats(f, {"A_EK", "A_RED", "A_NB", "A_U", "MV", "K", "TF", "QT24", "SUM_AE_K", "SUM_A_RED",
                  "SUM_A_NB", "SUM_A_U", "SUM_TF", "SUM_QT24"});
    f.push_back(Int("SWGL"));
    f.push_back(Int("FWGL"));
    f.push_back(Int("n"));
    f.push_back(Flt("BV"));
    defs.push_back({"CDSBilFlaechen", std::move(f)});
  }
  defs.push_back({"CDSBilHRU", {Str("Element", 32), Str("Bezeichnung", 32), Flt("AE"), Flt("CN")}});
  defs.push_back({"CDSBilAEO", {Str("Element", 32), Flt("KC"), Flt("KG"), Flt("KD"), Flt("KK")}});
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"ED", "E", "X", "WS", "_qg", "QG", "AG", "BG", "_qf", "QF"});
    f.push_back(Int("SWGL"));
    f.push_back(Int("FWGL"));
    defs.push_back({"CDSKEZTW", std::move(f)});
  }
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"CHBSB", "CHNH4", "CHCSB", "CHALK", "CHPH", "CHAFS", "CGBSB", "CGNH4", "CGAFS",
                  "CGPH", "CGALK", "CGCSB", "CRCSB", "CRPH", "CRALK", "dNBSB", "dNNH4", "dNAFS"});
    defs.push_back({"CDSKEZC", std::move(f)});
  }
  defs.push_back({"CDSKEZRW",
                  {Str("Element", 32), Flt("AEK"), Int("B"), Flt("NGM"), Flt("TF"), Flt("K"),
                   Int("N"), Flt("PSI"), Flt("PSIa"), Flt("MV"), Flt("BV")}});
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"BSB", "NH4", "AFS", "PH", "ALK", "CSB"});
    defs.push_back({"CDSKLGETA", std::move(f)});
  }
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"BSB", "NH4", "AFS", "CSB", "PH", "ALK"});
    defs.push_back({"CDSOMAETA", std::move(f)});
  }
  // The gauge table of the report: name, interval in minutes, first and last date of its file.
  defs.push_back({"CDSREG1",
                  {Str("Regenschreiber", 32), Flt("Intervall"), DateTimeField("Beginn"),
                   DateTimeField("Ende")}});
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"SohleOben", "SohleUnten", "Länge", "Sohlbreite", "Boeschungshoehe",
                  "Spiegelbreite", "KST", "hMNQ", "vMNQ"});
    f.push_back(Int("Volumen"));
    f.push_back(Flt("QD"));
    defs.push_back({"CDSESTHydaulik", std::move(f)});
  }
  {
    TFieldList f = {Str("Element", 32)};
    AddFloats(f, {"AEO", "MNq", "Hq1", "Quellabstand", "x"});
    for (const char* b : {"Quelle", "Quellauf", "Temporaer", "Organisch", "Stau", "Salmoniden"}) {
      f.push_back(Bool(b));
    }
    f.push_back(Str("Lage", 16));
    defs.push_back({"CDSESTHydrologie", std::move(f)});
  }
  {
    TFieldList f = {Str("Name", 32)};
    AddFloats(f, {"Temperatur", "pH", "Alkalinitaet", "BSB5", "NH4", "AFS"});
    f.push_back(Str("Eutroph", 32));
    f.push_back(Str("Gueteklasse", 20));
    f.push_back(Int("StrukturGK"));
    f.push_back(Int("WBPVerfahren"));
    defs.push_back({"cdsEstGuete", std::move(f)});
  }
  defs.push_back({"CDSWBP", {Str("Element", 32)}});
  defs.push_back({"CDSWBP1",
                  {Str("Element", 32), Int("StrukturO"), Int("StrukturU"),
                   Str("Aufwanderhindernisse", 32), Str("AufUndAbwanderhindernisse", 32),
                   Bool("ZusammenflussO"), Bool("ZusammenflussU"), Flt("Punkte"), Flt("n")}});
  defs.push_back({"CDSScripts", {Str("Element", 32), Memo("Script"), Str("Aktiv", 6)}});
  {
    TFieldList f = {DateTimeField("Zeit")};
    AddFloats(f, {"Q", "P1", "P2", "P3", "P4", "P5"});
    defs.push_back({"CDSAnimation", std::move(f)});
  }
  return defs;
}

// One shared empty record that At hands out for a missing state, so writers can read its fields
// without checking for null.
const TFrachten kEmpty{};

// The record of a state at a balance level; a missing state reads as empty.
enum TLevel { kYear, kRun, kEvent };
// kYear reads BalanceSum, kRun reads AggregateSum, and any other level reads EventSum.
const TFrachten& At(const TState* s, int level) {
  if (s == nullptr) return kEmpty;
  switch (level) {
    case kYear:
      return s->BalanceSum;
    case kRun:
      return s->AggregateSum;
    default:
      return s->EventSum;
  }
}

// The run adds into the element sums through TFrachten::AddToSum, which leaves their pH to
// the reader: the sums chosen by `sum` get it here, before any of them is read.
void UpdateSumsPH(std::span<TResultElement> elements, TFrachten TState::*sum) {
  // All six state pointers of each element are resolved, skipping null ones. This includes Storage
  // and Runoff, which the event and year writers do not always read.
  for (TResultElement& e : elements) {
    for (TState* s : {e.State, e.OverflowKU, e.OverflowBU, e.Outflow, e.Storage, e.Runoff}) {
      if (s != nullptr) (s->*sum).ResolvePH();
    }
  }
}

// Adds `from` into `to` and then empties `from`, as when a year's sum is carried into the run sum
// at the year end.
void MoveInto(TFrachten& from, TFrachten& to) {
  from.AddToAll(to);
  from.Clear();
}

// The divisor is applied through SafeReciprocal; the four loads are also divided by 1000. With
// divisor 2, Q = 1000 is written as 500 and BSB = 4000 as 2.
void AddGroup(TRowWriter& row, std::string_view suffix, const TFrachten& r, double divisor) {
  const double f = SafeReciprocal(divisor);
  const std::string s(suffix);
  row.F("Q" + s, r.Q * f)
      .F("BSB" + s, r.BSB / 1000 * f)
      .F("NH4" + s, r.NH4 / 1000 * f)
      .F("AFS" + s, r.AFS / 1000 * f)
      .F("CSB" + s, r.CSB / 1000 * f)
      .F("T" + s, r.Duration * f);
}

// QR is derived rather than stored: QGES - QS - QF, e.g. Q 100, sewage 30, infiltration 10 gives
// 60. The SUM columns add the element's own record to its inflow. PSI is NEFF / N, and both
// quotients go through SafeDivide.
void WriteSumKEZ(TTable& t, std::string_view jahr, std::string_view element, std::string_view typ,
                 double au, const TFrachten& own, const TFrachten& in, double divisor) {
  const double f = SafeReciprocal(divisor);
  const double n = own.RainPart * f;
  const double neff = own.EffectiveDepth * f;
  const double qges = own.Q * f;
  const double qs = own.Sewage * f;
  const double qf = own.Infiltration * f;
  const double qr = qges - qs - qf;
  const double sumQges = (own.Q + in.Q) * f;
  const double sumQs = (own.Sewage + in.Sewage) * f;
  const double sumQf = (own.Infiltration + in.Infiltration) * f;
  const double sumQr = sumQges - sumQs - sumQf;
  TRowWriter(t)
      .S("Jahr", jahr)
      .S("Element", element)
      .S("Typ", typ)
      .F("AU", au)
      .F("N", n)
      .F("NEFF", neff)
      .F("PSI", SafeDivide(neff, n))
      .F("QGES", qges)
      .F("QS", qs)
      .F("QF", qf)
      .F("QR", qr)
      .F("_QR", SafeDivide(qr, au))
      .F("SUMQGES", sumQges)
      .F("SUMQS", sumQs)
      .F("SUMQF", sumQf)
      .F("SUMQR", sumQr)
      .F("_SUMQR", SafeDivide(sumQr, au));
}

// QR is inflow minus sewage and infiltration. E0 is the overflow share in percent, taken from the
// undivided values so the divisor does not change it: KU 20 + BU 10 over QR 300 gives 10. n
// divides the event count, so mean rows get events per year.
void WriteSumStructure(TTable& t, bool withTyp, std::string_view jahr, std::string_view element,
                       std::string_view typ, double au, const TFrachten& in, const TFrachten& ku,
                       const TFrachten& bu, const TFrachten& out, double divisor) {
  const double f = SafeReciprocal(divisor);
  const double rain = in.Q - in.Sewage - in.Infiltration;  // QR before the division
  TRowWriter row(t);
  row.S("Jahr", jahr).S("Element", element);
  if (withTyp) row.S("Typ", typ);
  row.F("AU", au)
      .F("QZU", in.Q * f)
      .F("QS", in.Sewage * f)
      .F("QF", in.Infiltration * f)
      .F("QR", rain * f)
      .F("QD", out.Q * f)
      .F("QKUE", ku.Q * f)
      .F("TKUE", ku.Duration * f)
      .F("QBUE", bu.Q * f)
      .F("TBUE", bu.Duration * f)
      .F("n", in.Events * f)
      .F("E0", SafeDivide(ku.Q + bu.Q, rain) * 100);
}

// JSM is the dry-weather part and QRbehandelt the rest of the inflow. E0 relates Losses to
// RainPart, both of which CloseYear's downstream walk adds in from the structures above the plant.
void WriteSumKLG(TTable& t, std::string_view jahr, std::string_view element, const TFrachten& r,
                 double divisor) {
  const double f = SafeReciprocal(divisor);
  TRowWriter(t)
      .S("Jahr", jahr)
      .S("Element", element)
      .F("JAM", r.Q * f)
      .F("JSM", r.DryWeather() * f)
      .F("QRbehandelt", (r.Q - r.DryWeather()) * f)
      .F("QRentlastet", r.Losses * f)
      .F("E0", SafeDivide(r.Losses, r.RainPart) * 100);
}

// The gauge's record is written as N from Q, V from the absolute value of BSB, and Stunden from
// Duration.
void WriteSumREG(TTable& t, std::string_view jahr, std::string_view gauge, const TFrachten& r,
                 double divisor) {
  const double f = SafeReciprocal(divisor);
  TRowWriter(t)
      .S("Jahr", jahr)
      .S("Regenschreiber", gauge)
      .F("N", r.Q * f)
      .F("V", std::fabs(r.BSB) * f)
      .F("Stunden", r.Duration * f);
}

// The three kinds that get loads and event rows. Only the first two also get sum rows in
// CDSSumA128 or CDSSumOMA.
bool IsStructure(TResultKind k) {
  return k == TResultKind::OverflowStructure || k == TResultKind::LocalMeasure ||
         k == TResultKind::DischargePoint;
}

// Whether the water that leaves an element towards index `to` enters a structure of the
// given kind, passing over the elements that only carry it on (nets, connectors, plants).
// Another kind of structure, a discharge point and the project node take it out.
bool EntersStructureOfKind(std::span<const TResultElement> elements, int to, TResultKind kind) {
  const int count = static_cast<int>(elements.size());
  // Bounded, so that a faulty Parent cycle cannot hang the year end.
  for (int steps = 0; to >= 0 && to < count && steps < count; ++steps) {
    const TResultElement& e = elements[to];
    if (e.Kind == kind) return true;
    if (IsStructure(e.Kind) || e.Kind == TResultKind::ProjectNode) return false;
    to = e.Parent;
  }
  return false;
}

// Adds 1 to the count "n" of the row of `element` and `jahr`, if the table has it.
void CountInRow(TTable& t, std::string_view jahr, std::string_view element) {
  const int j = t.FieldIndex("Jahr");
  const int e = t.FieldIndex("Element");
  for (int i = 0; i < t.TotalCount(); ++i) {
    const auto* jv = std::get_if<std::string>(&t.Row(i).values[j]);
    const auto* ev = std::get_if<std::string>(&t.Row(i).values[e]);
    if (!jv || !ev || *jv != jahr || *ev != element) continue;
    if (!t.MoveTo(i)) return;
    t.Edit();
    (void)t.SetFloat("n", t.AsFloat("n") + 1);
    t.Post();
    return;
  }
}

// "Typ = 'KES'" for one code. For several codes the result is "(Typ = 'KES' or Typ = 'KER')" in
// brackets, because BuildFilterText joins parts with " and ", which binds tighter than "or".
std::string TypePart(std::initializer_list<const char*> codes) {
  std::string text;
  for (const char* c : codes) {
    if (!text.empty()) text += " or ";
    text += "Typ = " + QuoteFilterValue(c);
  }
  return codes.size() > 1 ? "(" + text + ")" : text;
}

std::string NamePart(std::string_view column, std::string_view name) {
  return std::string(column) + " = " + QuoteFilterValue(name);
}

// A lasting empty string, so Current can return a reference when no item is selected.
const std::string kNone;

}  // namespace

bool IsDateTimeField(const TFieldDef& field) {
  return field.type == TFieldType::Float && field.displayFormat == kDateTimeDisplay;
}

// The run length in years: 730 days gives 2 and 182 days about 0.499. A run of 0 days gives 1/365,
// so a mean row divided by it shows 365 times the total.
double YearDivisor(int runDays) {
  const double y = runDays / 365.0;
  return y == 0 ? 1.0 / 365.0 : y;
}

// The fixed items come first and FixedCount marks where they end. The first item is selected, or
// none (-1) when the list is empty.
void TFilterList::Reset(std::vector<std::string> fixed) {
  Items = std::move(fixed);
  FixedCount = static_cast<int>(Items.size());
  ItemIndex = Items.empty() ? -1 : 0;
}

// Duplicates are dropped by exact, case-sensitive comparison, so adding the same name again leaves
// the list and its selection unchanged.
void TFilterList::Add(std::string item) {
  for (const std::string& s : Items) {
    if (s == item) return;
  }
  Items.push_back(std::move(item));
}

// A selection of -1 or beyond the list reads as the empty string.
const std::string& TFilterList::Current() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return kNone;
  return Items[ItemIndex];
}

// Quotes are doubled, matching the parser's rule, so O'Neil becomes 'O''Neil'. Any text therefore
// stays one value in the filter.
std::string QuoteFilterValue(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// Entry 0 of the element, time and linked lists means "all" and adds no condition. A fixed element
// entry adds its stored part, where an empty part adds nothing; a later entry adds "column =
// 'name'". The parts are joined with " and ".
std::string BuildFilterText(const TResultPage& page, const TTable& table) {
  std::vector<std::string> parts;
  const int e = page.Elements.ItemIndex;
  if (e > 0 && e < static_cast<int>(page.Elements.Items.size())) {
    if (e < page.Elements.FixedCount) {
      if (e < static_cast<int>(page.FixedParts.size()) && !page.FixedParts[e].empty()) {
        parts.push_back(page.FixedParts[e]);
      }
    } else {
      parts.push_back(NamePart(page.ElementColumn, page.Elements.Items[e]));
    }
  }
  if (page.Kind == TResultPageKind::System) {
    if (page.LinkedElements.ItemIndex > 0 && !page.LinkColumns.Current().empty()) {
      parts.push_back(NamePart(page.LinkColumns.Current(), page.LinkedElements.Current()));
    }
  }
  if (page.HasTimeList && page.Times.ItemIndex > 0) {
    const std::string& t = page.Times.Current();
    // Event pages compare Start with the event's start text; all other time pages compare Jahr
    // with the page's TimeComparison.
    if (page.TimeIsEvent) {
      parts.push_back("Start = " + QuoteFilterValue(t));
    } else {
      parts.push_back("Jahr " + page.TimeComparison + " " + QuoteFilterValue(t));
    }
  }
  // The parameter list has no "all" entry; -1 means no value condition. Its labels start at
  // FirstParameterColumn, so first + index is the chosen field. An unset comparison defaults to
  // ">=" and an empty value to '0'.
  if (page.HasValueCondition && page.Parameters.ItemIndex >= 0) {
    const int first = table.FieldIndex(page.FirstParameterColumn);
    const int column = first + page.Parameters.ItemIndex;
    if (first >= 0 && column < table.FieldCount()) {
      const std::string cmp =
          page.Comparisons.Current().empty() ? ">=" : page.Comparisons.Current();
      parts.push_back(table.Field(column).name + " " + cmp + " " +
                      QuoteFilterValue(page.Value.empty() ? "0" : page.Value));
    }
  }
  std::string text;
  for (const std::string& p : parts) {
    if (!text.empty()) text += " and ";
    text += p;
  }
  return text;
}

TDataModule2::TDataModule2() : tables_(CreateTables()) { InitPages(); }

std::vector<TTable> TDataModule2::CreateTables() {
  std::vector<TTable> tables;
  for (TTableDef& def : TableDefs()) tables.emplace_back(def.name, std::move(def.fields));
  return tables;
}

// A linear search by name; an unknown name throws instead of returning a table.
TTable& TDataModule2::Table(std::string_view name) {
  for (TTable& t : tables_) {
    if (t.Name() == name) return t;
  }
  throw std::logic_error("Unbekannte Ergebnistabelle " + std::string(name));
}

const TTable& TDataModule2::Table(std::string_view name) const {
  // The non-const lookup changes nothing, so casting away const here only shares its search.
  return const_cast<TDataModule2*>(this)->Table(name);
}

void TDataModule2::SwapTables(std::vector<TTable>& tables) { tables_.swap(tables); }

// Every table and system sum is emptied and the pages return to their definitions. The filter
// lists are then empty until PrepareResultViews fills their fixed entries.
void TDataModule2::ResetResults() {
  for (TTable& t : tables_) t.Clear();
  Animation.Clear();
  for (TState& s : SystemSums) s.Clear();
  ExternalTransfer = 0;
  ExternalStormWater = 0;
  ExternalDryWeather = 0;
  CsbOverflowLoad = 0;
  CsbOverflowMean = 0;
  firstClosedYear_ = 0;
  lastClosedYear_ = 0;
  InitPages();
}

void TDataModule2::InitPages() {
  struct TPageDef {
    TResultPageKind kind;
    const char* table;
    const char* elementColumn;
    bool time;
    bool event;
    const char* firstParameter;  // nullptr: no value condition
  };
  // kDefs must hold one entry per page kind; a page missing from it would keep its old contents.
  static const TPageDef kDefs[kResultPageCount] = {
      {TResultPageKind::System, "CDSBilSystem", "Element", false, false, nullptr},
      {TResultPageKind::Netze, "CDSSumKEZ", "Element", true, false, "AU"},
      {TResultPageKind::Bauwerke, "CDSSumA128", "Element", true, false, "AU"},
      {TResultPageKind::Massnahmen, "CDSSumOMA", "Element", true, false, "AU"},
      {TResultPageKind::Klaeranlagen, "CDSSUMKLG", "Element", true, false, "JAM"},
      {TResultPageKind::Regenschreiber, "CDSSumREG", "Regenschreiber", true, false, "N"},
      {TResultPageKind::Einleitungsstellen, "CDSSumEST", "Element", true, false, "HQ1"},
      {TResultPageKind::FrachtenBauwerke, "CDSFrachtenBauwerke", "Name", true, false, "Q"},
      {TResultPageKind::FrachtenGewaesser, "CDSFrachtenGewaesser", "Name", true, false, "Q"},
      {TResultPageKind::EreignisseBauwerke, "CDSEreignisseBauwerke", "Name", true, true, "Dauer"},
      {TResultPageKind::EreignisseGewaesser, "CDSEreignisseGewaesser", "Name", true, true, "Dauer"},
      {TResultPageKind::GewaesserEreignisse, "CDSESTEreignisse", "Name", true, true, "Dauer"},
  };
  for (const TPageDef& d : kDefs) {
    TResultPage& p = Page(d.kind);
    // The page is first replaced by a default one, so its lists, parts and selections start empty.
    p = TResultPage{};
    p.Kind = d.kind;
    p.Table = d.table;
    p.ElementColumn = d.elementColumn;
    p.HasTimeList = d.time;
    p.TimeIsEvent = d.event;
    p.HasValueCondition = d.firstParameter != nullptr;
    if (d.firstParameter != nullptr) p.FirstParameterColumn = d.firstParameter;
  }
}

void TDataModule2::PrepareResultViews() {
  const std::string gs(kGesamtsystem);
  const std::string gs365(kGesamtsystem365);
  const std::string gsPart = NamePart("Element", kGesamtsystem);
  const std::string gs365Part = NamePart("Element", kGesamtsystem365);
  // FixedParts is rebuilt in step with the fixed items, so entry e of the list and FixedParts[e]
  // belong together in BuildFilterText.
  auto setElements = [&](TResultPageKind kind,
                         std::vector<std::pair<std::string, std::string>> fixed) {
    TResultPage& p = Page(kind);
    std::vector<std::string> items;
    p.FixedParts.clear();
    for (auto& [item, part] : fixed) {
      items.push_back(item);
      p.FixedParts.push_back(part);
    }
    // Names added during the run set-up stay behind the fixed entries.
    std::vector<std::string> names;
    // Names beyond the old FixedCount were added during the set-up. They are collected before
    // Reset and appended after the new fixed entries, so calling this twice loses no names.
    for (int i = p.Elements.FixedCount; i < static_cast<int>(p.Elements.Items.size()); ++i) {
      names.push_back(p.Elements.Items[i]);
    }
    p.Elements.Reset(std::move(items));
    for (std::string& n : names) p.Elements.Add(std::move(n));
  };
  setElements(TResultPageKind::System,
              {{"<alle Elemente>", ""},
               {gs, gsPart},
               {"alle Netze", TypePart({"KES", "KER", "KEM"})},
               {"SW-Netze", TypePart({"KES"})},
               {"RW-Netze", TypePart({"KER"})},
               {"MW-Netze", TypePart({"KEM"})},
               {"alle Entlastungsbauwerke", TypePart({"RUB", "RU", "RKB"})},
               {"RÜB", TypePart({"RUB"})},
               {"RÜ", TypePart({"RU"})},
               {"RKB", TypePart({"RKB"})},
               {"Maßnahmen", TypePart({"OMA"})},
               {"Kläranlagen", TypePart({"KLG"})},
               {"Einleitungsstellen", TypePart({"EST"})},
               {"Connectoren", TypePart({"CON"})}});
  setElements(TResultPageKind::Netze, {{"<alle Netze>", ""},
                                       {"SW-Netze", TypePart({"KES"})},
                                       {"RW-Netze", TypePart({"KER"})},
                                       {"MW-Netze", TypePart({"KEM"})},
                                       {gs, gsPart},
                                       {gs365, gs365Part}});
  setElements(TResultPageKind::Bauwerke, {{"<alle Bauwerke>", ""},
                                          {"RÜB", TypePart({"RUB"})},
                                          {"RÜ", TypePart({"RU"})},
                                          {"RKB", TypePart({"RKB"})},
                                          {gs, gsPart},
                                          {gs365, gs365Part}});
  setElements(TResultPageKind::Massnahmen,
              {{"<alle Bauwerke>", ""}, {gs, gsPart}, {gs365, gs365Part}});
  setElements(TResultPageKind::Klaeranlagen,
              {{"<alle Kläranlagen>", ""}, {gs, gsPart}, {gs365, gs365Part}});
  setElements(TResultPageKind::Regenschreiber,
              {{"<alle Regenschreiber>", ""},
               {gs, NamePart("Regenschreiber", kGesamtsystem)},
               {gs365, NamePart("Regenschreiber", kGesamtsystem365)}});
  setElements(TResultPageKind::Einleitungsstellen, {{"<alle Einleitungsstellen>", ""}});
  setElements(TResultPageKind::FrachtenBauwerke, {{"<alle Bauwerke>", ""}});
  setElements(TResultPageKind::FrachtenGewaesser, {{"<alle Einleitungsstellen>", ""}});
  setElements(TResultPageKind::EreignisseBauwerke, {{"<alle Bauwerke>", ""}});
  setElements(TResultPageKind::EreignisseGewaesser, {{"<alle Einleitungsstellen>", ""}});
  setElements(TResultPageKind::GewaesserEreignisse, {{"<alle Einleitungsstellen>", ""}});

  // Event pages get one fixed time entry, Einleitungsstellen two and the other time pages four.
  // Years or event starts added earlier are kept behind them.
  for (TResultPage& p : pages_) {
    if (p.HasTimeList) {
      std::vector<std::string> fixed;
      if (p.TimeIsEvent) {
        fixed = {"<alle Ereignisse>"};
      } else if (p.Kind == TResultPageKind::Einleitungsstellen) {
        fixed = {"<alle Zeiträume>", std::string(kJahrSimulation)};
      } else {
        fixed = {"<alle Zeiträume>", std::string(kJahrSimulation), std::string(kJahrSystemMittel),
                 std::string(kJahrMittel)};
      }
      // std::min guards against a FixedCount larger than the list, so the copy never starts past
      // its end.
      std::vector<std::string> added(
          p.Times.Items.begin() + std::min<std::size_t>(p.Times.FixedCount, p.Times.Items.size()),
          p.Times.Items.end());
      p.Times.Reset(std::move(fixed));
      for (std::string& a : added) p.Times.Add(std::move(a));
    }
    if (p.HasValueCondition) {
      const TTable& t = Table(p.Table);
      std::vector<std::string> labels;
      // If the first parameter column is not found, the labels start at field 0. BuildFilterText
      // then adds no value condition, because its index lookup is negative.
      for (int i = std::max(0, t.FieldIndex(p.FirstParameterColumn)); i < t.FieldCount(); ++i) {
        labels.push_back(t.Field(i).Label());
      }
      p.Parameters.Reset(std::move(labels));
      p.Parameters.ItemIndex = -1;  // no value condition until a column is chosen
      p.Comparisons.Reset({"=", "<>", ">", ">=", "<", "<="});
      // Index 3 is ">=" in the list just set, the same default BuildFilterText uses.
      p.Comparisons.ItemIndex = 3;
      p.Value.clear();
    }
    if (p.Kind == TResultPageKind::System) {
      // These are column names of CDSBilSystem, used as the left side of the linked-element
      // condition.
      p.LinkColumns.Reset({"Folgeelement", "Klaerueberlauf", "Beckenueberlauf",
                           "Gewaesserzuordnung", "Regenschreiber"});
      std::vector<std::string> added(
          p.LinkedElements.Items.begin() +
              std::min<std::size_t>(p.LinkedElements.FixedCount, p.LinkedElements.Items.size()),
          p.LinkedElements.Items.end());
      // "<beliebig>" is entry 0, which BuildFilterText treats as no link condition.
      p.LinkedElements.Reset({"<beliebig>"});
      for (std::string& a : added) p.LinkedElements.Add(std::move(a));
    }
  }
}

void TDataModule2::AddToFilterLists(const TResultElement& element) {
  // Every element is offered on the system page; the switch below adds it to the pages of its
  // kind.
  Page(TResultPageKind::System).Elements.Add(element.Name);
  Page(TResultPageKind::System).LinkedElements.Add(element.Name);
  auto add = [&](TResultPageKind k) { Page(k).Elements.Add(element.Name); };
  switch (element.Kind) {
    case TResultKind::Net:
      add(TResultPageKind::Netze);
      break;
    case TResultKind::OverflowStructure:
    case TResultKind::LocalMeasure:
      // Both structure kinds share the loads and event pages; only their sum page differs.
      add(element.Kind == TResultKind::LocalMeasure ? TResultPageKind::Massnahmen
                                                    : TResultPageKind::Bauwerke);
      add(TResultPageKind::FrachtenBauwerke);
      add(TResultPageKind::EreignisseBauwerke);
      break;
    case TResultKind::TreatmentPlant:
      add(TResultPageKind::Klaeranlagen);
      break;
    case TResultKind::DischargePoint:
      add(TResultPageKind::Einleitungsstellen);
      add(TResultPageKind::FrachtenGewaesser);
      add(TResultPageKind::EreignisseGewaesser);
      add(TResultPageKind::GewaesserEreignisse);
      break;
    default:
      break;
  }
}

void TDataModule2::AddGaugeToFilterLists(std::string_view name) {
  Page(TResultPageKind::Regenschreiber).Elements.Add(std::string(name));
  Page(TResultPageKind::System).Elements.Add(std::string(name));
  Page(TResultPageKind::System).LinkedElements.Add(std::string(name));
}

// Rebuilds the filter lists from rows already in the tables rather than from a run. Type codes not
// listed below leave e.Kind as constructed.
void TDataModule2::FillFilterListsFromTables() {
  auto text = [](const TTable& t, const TRecord& r, std::string_view field) -> std::string {
    const int i = t.FieldIndex(field);
    const auto* s = i >= 0 ? std::get_if<std::string>(&r.values[i]) : nullptr;
    return s != nullptr ? *s : std::string();
  };
  const TTable& system = Table("CDSBilSystem");
  for (const TRecord& r : system.Rows()) {
    TResultElement e;
    e.Name = text(system, r, "Element");
    e.TypeCode = text(system, r, "Typ");
    if (e.Name.empty()) continue;
    const std::string& c = e.TypeCode;
    if (c == "KEM" || c == "KES" || c == "KER")
      e.Kind = TResultKind::Net;
    else if (c == "RUB" || c == "RU" || c == "RKB")
      e.Kind = TResultKind::OverflowStructure;
    else if (c == "OMA")
      e.Kind = TResultKind::LocalMeasure;
    else if (c == "KLG")
      e.Kind = TResultKind::TreatmentPlant;
    else if (c == "EST")
      e.Kind = TResultKind::DischargePoint;
    AddToFilterLists(e);
  }
  const TTable& reg = Table("CDSSumREG");
  for (const TRecord& r : reg.Rows()) {
    const std::string name = text(reg, r, "Regenschreiber");
    if (!name.empty()) AddGaugeToFilterLists(name);
  }
  for (const char* name : {"CDSSumKEZ", "CDSSumA128", "CDSSumOMA", "CDSSUMKLG", "CDSSumEST",
                           "CDSSumREG", "CDSFrachtenBauwerke", "CDSFrachtenGewaesser"}) {
    const TTable& t = Table(name);
    for (const TRecord& r : t.Rows()) {
      const std::string jahr = text(t, r, "Jahr");
      // Only four-digit Jahr texts become time entries; rows holding other labels in Jahr are
      // passed over.
      if (jahr.size() != 4 || jahr.find_first_not_of("0123456789") != std::string::npos) continue;
      for (TResultPage& p : pages_) {
        if (p.HasTimeList && !p.TimeIsEvent) p.Times.Add(jahr);
      }
    }
  }
  const TTable& events = Table("CDSEreignisse");
  const int beginn = events.FieldIndex("Beginn");
  for (const TRecord& r : events.Rows()) {
    // Empty Beginn fields are skipped. The text comes from DateTimeToStr, as in RecordEvent, so an
    // event already listed is not added twice.
    if (const auto* start = std::get_if<double>(&r.values[beginn])) {
      for (TResultPage& p : pages_) {
        if (p.TimeIsEvent) p.Times.Add(DateTimeToStr(*start));
      }
    }
  }
}

void TDataModule2::AddError(std::string_view severity, std::string_view subject,
                            std::string_view text) {
  TRowWriter(Table("CDSFehler")).S("S1", severity).S("S2", subject).S("S3", text);
}

void TDataModule2::AddReport(std::string_view s1, std::string_view s2, std::string_view s3) {
  TRowWriter(Table("CDSReport")).S("S1", s1).S("S2", s2).S("S3", s3);
}

std::string TDataModule2::FilterText(TResultPageKind kind) const {
  const TResultPage& p = Page(kind);
  return BuildFilterText(p, Table(p.Table));
}

// Selections go back to the first entry, no parameter and ">=", and the value is emptied. The
// items themselves stay.
void TDataModule2::ResetFilter() {
  for (TResultPage& p : pages_) {
    for (TFilterList* l : {&p.Elements, &p.Times, &p.LinkColumns, &p.LinkedElements}) {
      l->ItemIndex = l->Items.empty() ? -1 : 0;
    }
    p.Parameters.ItemIndex = -1;
    if (!p.Comparisons.Items.empty()) p.Comparisons.ItemIndex = 3;
    p.Value.clear();
  }
}

void TDataModule2::WriteLoadsRow(TTable& table, const TResultElement& e, std::string_view jahr,
                                 int level, double divisor) {
  // Nr is the row count before writing, so rows are numbered 0, 1, 2, ... in the order written.
  const int nr = table.TotalCount();
  double vorbelastung = 0;
  if (e.Kind == TResultKind::DischargePoint) {
    // Only discharge points get this value, derived from AE0, SumAEbK7 and MNQ through SafeDivide;
    // every other kind writes 0.
    vorbelastung = SafeDivide((e.AE0 - e.SumAEbK7 / 100) * 320000 / 365 / 86400 * 1000, e.MNQ);
  }
  TRowWriter row(table);
  row.I("Nr", nr).S("Name", e.Name).S("Typ", e.TypeCode).S("Jahr", jahr);
  AddGroup(row, "", At(e.State, level), divisor);
  AddGroup(row, "_KUE", At(e.OverflowKU, level), divisor);
  AddGroup(row, "_BUE", At(e.OverflowBU, level), divisor);
  AddGroup(row, "_ges", At(e.Outflow, level), divisor);
  row.F("AFS_Vorbelastung", vorbelastung);
}

// The columns are filled from two records of the chosen level. Extremes holds the values (Q
// maximum, oxygen minimum in BSB, NH4 and AFS maxima) and ExtremeIndex the matching e-numbers,
// which are rounded.
void TDataModule2::WriteSumESTRow(const TResultElement& e, std::string_view jahr, int level) {
  const TFrachten& x = At(e.Extremes, level);
  const TFrachten& k = At(e.ExtremeIndex, level);
  TRowWriter(Table("CDSSumEST"))
      .S("Jahr", jahr)
      .S("Element", e.Name)
      .F("HQ1", e.HQ1pnat)
      .F("QE1zul", e.HQ1pnat * (1 + e.X) - e.HQ1ist)
      .F("maxQE", x.Q)
      .I("eQ", Round(k.Q))
      .F("MNQ", e.MNQ)
      .F("minO2", x.BSB)
      .I("eO2", Round(k.BSB))
      .F("maxNH3", x.NH4)
      .I("eNH3", Round(k.NH4))
      .F("maxAFS", x.AFS)
      .I("eAFS", Round(k.AFS));
}

// pH is resolved before any event sum is read, and those sums are cleared only after all rows are
// written.
void TDataModule2::RecordEvent(const TEreignis& event, std::span<TResultElement> elements,
                               const TResultRun& run) {
  UpdateSumsPH(elements, &TState::EventSum);
  // Dates are in days, so an event of 0.5 days lasts 12 hours.
  const double hours = (event.End - event.Start) * 24;
  TRowWriter(Table("CDSEreignisse"))
      .I("Nr.", run.EventCount)
      .F("Beginn", event.Start)
      .F("Ende", event.End)
      .S("Dauer", FormatFloat("###,##0.00", hours))
      .B("Entlastung", event.Overflowed);
  const std::string startText = DateTimeToStr(event.Start);
  for (TResultPageKind k :
       {TResultPageKind::EreignisseBauwerke, TResultPageKind::EreignisseGewaesser,
        TResultPageKind::GewaesserEreignisse}) {
    Page(k).Times.Add(startText);
  }
  const int startYear = YearOf(event.Start);
  const std::string year = fmt::format("{:04}", startYear);
  // An event that starts in a year CloseYear has already written counts its overflow in that
  // year's written rows and run sums. Adding it to BalanceSum would carry it into the following
  // year.
  const bool yearClosed =
      lastClosedYear_ != 0 && startYear >= firstClosedYear_ && startYear <= lastClosedYear_;
  auto writeRow = [&](TTable& t, const TResultElement& e) {
    TRowWriter row(t);
    row.I("Nr", run.EventCount)
        .S("Name", e.Name)
        .S("Typ", e.TypeCode)
        .S("Jahr", year)
        .F("Start", event.Start)
        .F("Ende", event.End)
        .F("Dauer", hours);
    // Event rows are absolute values, so the divisor is 1.
    AddGroup(row, "", At(e.State, kEvent), 1);
    AddGroup(row, "_KUE", At(e.OverflowKU, kEvent), 1);
    AddGroup(row, "_BUE", At(e.OverflowBU, kEvent), 1);
    AddGroup(row, "_ges", At(e.Outflow, kEvent), 1);
  };
  for (TResultElement& e : elements) {
    if (!IsStructure(e.Kind)) continue;
    if (e.Kind == TResultKind::DischargePoint) {
      writeRow(Table("CDSEreignisseGewaesser"), e);
    } else {
      // Discharge points always get an event row. Overflow structures and local measures get one
      // only when they had inflow or overflowed by more than 0.0001.
      const double overflow = At(e.OverflowKU, kEvent).Q + At(e.OverflowBU, kEvent).Q;
      const bool overflowed = overflow > 0.0001;
      if (At(e.State, kEvent).Q > 0 || overflowed) {
        if (overflowed && e.State != nullptr) {
          if (yearClosed) {
            CountOverflowInClosedYear(e, year);
          } else {
            e.State->BalanceSum.Events += 1;
          }
        }
        writeRow(Table("CDSEreignisseBauwerke"), e);
      }
    }
    // Only structures reach this point, because the continue above skips the rest; the event sums
    // of other elements are not cleared here.
    for (TState* s : {e.OverflowKU, e.OverflowBU, e.Outflow, e.State}) {
      if (s != nullptr) s->EventSum.Clear();
    }
  }
}

// Adds 1 to n of the element's row and of the Gesamtsystem row of that year. It also adds 1 to the
// run sums of the element and of the system inflow group, so the run rows count the event too.
void TDataModule2::CountOverflowInClosedYear(const TResultElement& e, std::string_view year) {
  const bool oma = e.Kind == TResultKind::LocalMeasure;
  TTable& t = Table(oma ? "CDSSumOMA" : "CDSSumA128");
  CountInRow(t, year, e.Name);
  CountInRow(t, year, kGesamtsystem);
  e.State->AggregateSum.Events += 1;
  SystemSums[oma ? kSysOMAInflow : kSysA128Inflow].AggregateSum.Events += 1;
}

// Must be called at each year end and before CloseRun. Its final step carries the system year sums
// into the run sums that CloseRun reads.
void TDataModule2::CloseYear(std::span<TResultElement> elements, std::span<TResultGauge> gauges,
                             const TResultRun& run) {
  UpdateSumsPH(elements, &TState::BalanceSum);
  // The clock stands at the start of the new year, so one day back gives the year being closed: a
  // clock of 01.01.2021 00:00 closes 2020.
  const int closing = YearOf(run.Clock - 1);
  if (lastClosedYear_ == 0) firstClosedYear_ = closing;
  lastClosedYear_ = closing;
  const std::string year = fmt::format("{:04}", closing);
  for (TResultPage& p : pages_) {
    if (p.HasTimeList && !p.TimeIsEvent) p.Times.Add(year);
  }
  auto sys = [&](int g) -> TFrachten& { return SystemSums[g].BalanceSum; };
  const int count = static_cast<int>(elements.size());

  for (TResultElement& e : elements) {
    const TFrachten& in = At(e.State, kYear);
    // 1. Loads row of every structure; its part sums go into their run sums.
    if (IsStructure(e.Kind)) {
      WriteLoadsRow(Table(e.Kind == TResultKind::DischargePoint ? "CDSFrachtenGewaesser"
                                                                : "CDSFrachtenBauwerke"),
                    e, year, kYear, 1);
      // The part sums are added, not moved, because steps 2 and 3 still read the year values; step
      // 4 clears them.
      for (TState* s : {e.OverflowKU, e.OverflowBU, e.Outflow}) {
        if (s != nullptr) s->BalanceSum.AddToAll(s->AggregateSum);
      }
    }
    // 2. Overflow structures and local measures.
    if (e.Kind == TResultKind::OverflowStructure || e.Kind == TResultKind::LocalMeasure) {
      const TFrachten& ku = At(e.OverflowKU, kYear);
      const TFrachten& bu = At(e.OverflowBU, kYear);
      const TFrachten& out = At(e.Outflow, kYear);
      // Every treatment plant downstream learns what was overflowed upstream of it. The walk
      // is bounded so that a faulty Parent cycle cannot hang the year end.
      int p = e.Parent;
      // Walks the whole way down, past other structures and several plants, and stops only at the
      // project node or the end of the chain. Each plant on the way adds this structure's overflow
      // and storm inflow.
      for (int steps = 0; p >= 0 && p < count && steps < count; ++steps) {
        TResultElement& down = elements[p];
        if (down.Kind == TResultKind::ProjectNode) break;
        if (down.Kind == TResultKind::TreatmentPlant && down.State != nullptr) {
          down.State->BalanceSum.Losses += ku.Q + bu.Q;
          down.State->BalanceSum.RainPart += in.Q - in.DryWeather();
        }
        p = down.Parent;
      }
      const bool oma = e.Kind == TResultKind::LocalMeasure;
      WriteSumStructure(Table(oma ? "CDSSumOMA" : "CDSSumA128"), !oma, year, e.Name, e.TypeCode,
                        e.AEb, in, ku, bu, out, 1);
      // The system row: water handed to another structure of the same kind entered the
      // system before; it is no new inflow, and a throttle outflow handed on that way does
      // not leave the system.
      TFrachten& sysIn = sys(oma ? kSysOMAInflow : kSysA128Inflow);
      // Every structure's inflow is added to the group, and then its parts that enter another
      // structure of the same kind are subtracted. If A hands 50 to B, inflows A 100 and B 80
      // count as 130.
      in.AddToAll(sysIn);
      for (const auto& [part, target] : {std::pair{&out, e.Parent}, std::pair{&ku, e.KUETarget},
                                         std::pair{&bu, e.GEWTarget}}) {
        if (EntersStructureOfKind(elements, target, e.Kind)) sysIn.SubtractAll(1.0, *part);
      }
      if (!EntersStructureOfKind(elements, e.Parent, e.Kind)) {
        out.AddToAll(sys(oma ? kSysOMAOutflow : kSysA128Outflow));
      }
      // The overflows are counted twice on purpose: once in their kind's group and once in the
      // totals kSysKU and kSysBU, from which CloseRun takes the CSB overflow load.
      ku.AddToAll(sys(oma ? kSysOMAKU : kSysA128KU));
      bu.AddToAll(sys(oma ? kSysOMABU : kSysA128BU));
      ku.AddToAll(sys(kSysKU));
      bu.AddToAll(sys(kSysBU));
    }
    // 3. Class-specific rows.
    switch (e.Kind) {
      case TResultKind::Net:
        if (e.Runoff != nullptr) {
          if (e.Gauge >= 0 && e.Gauge < static_cast<int>(gauges.size()) &&
              gauges[e.Gauge].State != nullptr) {
            // The runoff year sum gets the gauge's rain of the year as RainPart before the row is
            // written, so column N shows the gauge's depth.
            e.Runoff->BalanceSum.RainPart = gauges[e.Gauge].State->BalanceSum.Q;
          }
          WriteSumKEZ(Table("CDSSumKEZ"), year, e.Name, e.TypeCode, e.AU, e.Runoff->BalanceSum, in,
                      1);
          e.Runoff->BalanceSum.AddToAll(sys(kSysNetRunoff));
          in.AddToAll(sys(kSysNetInflow));
          // The runoff record is carried into the run sum here; steps 4 and 5 do not handle it.
          MoveInto(e.Runoff->BalanceSum, e.Runoff->AggregateSum);
        } else {
          WriteSumKEZ(Table("CDSSumKEZ"), year, e.Name, e.TypeCode, e.AU, kEmpty, in, 1);
          in.AddToAll(sys(kSysNetInflow));
        }
        break;
      case TResultKind::TreatmentPlant:
        WriteSumKLG(Table("CDSSUMKLG"), year, e.Name, in, 1);
        in.AddToAll(sys(kSysPlant));
        break;
      case TResultKind::DischargePoint:
        WriteSumESTRow(e, year, kYear);
        if (e.Extremes != nullptr && e.ExtremeIndex != nullptr) {
          TFrachten& yx = e.Extremes->BalanceSum;
          TFrachten& rx = e.Extremes->AggregateSum;
          TFrachten& yi = e.ExtremeIndex->BalanceSum;
          TFrachten& ri = e.ExtremeIndex->AggregateSum;
          // Year extremes are merged into the run extremes: higher Q, NH4 and AFS, and lower BSB
          // (the oxygen minimum) replace them, each together with its index.
          if (yx.Q > rx.Q) {
            rx.Q = yx.Q;
            ri.Q = yi.Q;
          }
          if (yx.BSB < rx.BSB) {
            rx.BSB = yx.BSB;
            ri.BSB = yi.BSB;
          }
          if (yx.NH4 > rx.NH4) {
            rx.NH4 = yx.NH4;
            ri.NH4 = yi.NH4;
          }
          if (yx.AFS > rx.AFS) {
            rx.AFS = yx.AFS;
            ri.AFS = yi.AFS;
          }
          yx.Clear();
          yi.Clear();
          yx.BSB = 9.1;  // mg/l, the oxygen minimum starts every year here
        }
        break;
      case TResultKind::ProjectNode:
        in.AddToAll(sys(kSysProjectNode));
        break;
      case TResultKind::NaturalCatchment:
        in.AddToAll(sys(kSysNatural));
        break;
      default:
        break;
    }
    // 4. The part sums of a structure start the new year empty.
    if (IsStructure(e.Kind)) {
      for (TState* s : {e.OverflowKU, e.OverflowBU, e.Outflow, e.Storage}) {
        if (s != nullptr) s->BalanceSum.Clear();
      }
    }
    // 5. The element's own year into its run sum.
    if (e.State != nullptr) MoveInto(e.State->BalanceSum, e.State->AggregateSum);
  }

  for (TResultGauge& g : gauges) {
    if (g.State == nullptr) continue;
    // Each gauge writes its year row, adds into the system gauge sum and is then carried into its
    // run sum.
    WriteSumREG(Table("CDSSumREG"), year, g.Name, g.State->BalanceSum, 1);
    g.State->BalanceSum.AddToAll(sys(kSysGauge));
    MoveInto(g.State->BalanceSum, g.State->AggregateSum);
  }

  const std::string_view gs = kGesamtsystem;
  // The system rows of the year are written from the year sums gathered above, before they are
  // moved; the nets use their runoff as their own part and their inflow as inflow.
  WriteSumKEZ(Table("CDSSumKEZ"), year, gs, kSystemTyp, run.NetSealedArea, sys(kSysNetRunoff),
              sys(kSysNetInflow), 1);
  WriteSumStructure(Table("CDSSumA128"), true, year, gs, kSystemTyp, run.NetSealedArea,
                    sys(kSysA128Inflow), sys(kSysA128KU), sys(kSysA128BU), sys(kSysA128Outflow), 1);
  WriteSumStructure(Table("CDSSumOMA"), false, year, gs, kSystemTyp, run.NetSealedArea,
                    sys(kSysOMAInflow), sys(kSysOMAKU), sys(kSysOMABU), sys(kSysOMAOutflow), 1);
  WriteSumKLG(Table("CDSSUMKLG"), year, gs, sys(kSysPlant), 1);
  // After this every system year sum is empty for the next year, and the run sums hold all closed
  // years.
  for (TState& s : SystemSums) MoveInto(s.BalanceSum, s.AggregateSum);
}

double PavedStormWater(const TFrachten& f) {
  // Storm water of a record: Q minus dry weather minus natural runoff, never below 0.
  return std::max(f.Q - f.DryWeather() - f.NaturalRunoff, 0.0);
}

std::string BalanceErrorText(double v) {
  const std::string fixed = FormatFloat(kBilanzFormat, v);
  // Zero, values of magnitude 0.0005 or more, and non-finite values use the fixed format. Smaller
  // nonzero values get one decimal in scientific notation with a comma: 0.00012 gives "1,2e-04".
  if (v == 0 || std::fabs(v) >= 0.0005 || !std::isfinite(v)) return fixed;
  std::string text = fmt::format("{:.1e}", v);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Reads only run sums, which CloseYear fills, so the last year must be closed first. The External
// totals only add up here and are reset only by ResetResults.
void TDataModule2::CloseRun(std::span<TResultElement> elements, std::span<TResultGauge> gauges,
                            const TResultRun& run) {
  const double y = YearDivisor(run.RunDays);
  auto sys = [&](int g) -> const TFrachten& { return SystemSums[g].AggregateSum; };

  // 1. System rows and the CSB overflow load.
  struct TSystemRow {
    std::string_view element;
    std::string_view jahr;
    double divisor;
  };
  // Gesamtsystem holds the run's totals, and Gesamtsystem365 the same totals divided by the run
  // length in years.
  const TSystemRow rows[2] = {{kGesamtsystem, kJahrSimulation, 1},
                              {kGesamtsystem365, kJahrSystemMittel, y}};
  for (const TSystemRow& r : rows) {
    WriteSumKEZ(Table("CDSSumKEZ"), r.jahr, r.element, kSystemTyp, run.NetSealedArea,
                sys(kSysNetRunoff), sys(kSysNetInflow), r.divisor);
  }
  for (const TSystemRow& r : rows) {
    WriteSumStructure(Table("CDSSumA128"), true, r.jahr, r.element, kSystemTyp, run.NetSealedArea,
                      sys(kSysA128Inflow), sys(kSysA128KU), sys(kSysA128BU), sys(kSysA128Outflow),
                      r.divisor);
  }
  for (const TSystemRow& r : rows) {
    WriteSumStructure(Table("CDSSumOMA"), false, r.jahr, r.element, kSystemTyp, run.NetSealedArea,
                      sys(kSysOMAInflow), sys(kSysOMAKU), sys(kSysOMABU), sys(kSysOMAOutflow),
                      r.divisor);
  }
  for (const TSystemRow& r : rows) {
    WriteSumKLG(Table("CDSSUMKLG"), r.jahr, r.element, sys(kSysPlant), r.divisor);
  }
  // CSB overflow load over the whole run from both overflow totals, and its mean per year;
  // SafeDivide covers a divisor of 0.
  CsbOverflowLoad = sys(kSysKU).CSB + sys(kSysBU).CSB;
  CsbOverflowMean = SafeDivide(CsbOverflowLoad, y);

  // 2. Element rows. The run sums are read, never rescaled: they stay whole-run totals.
  struct TElementRow {
    std::string_view jahr;
    double divisor;
  };
  const TElementRow elementRows[2] = {{kJahrSimulation, 1}, {kJahrMittel, y}};
  for (TResultElement& e : elements) {
    const TFrachten& in = At(e.State, kRun);
    switch (e.Kind) {
      case TResultKind::OverflowStructure:
      case TResultKind::LocalMeasure: {
        const bool oma = e.Kind == TResultKind::LocalMeasure;
        for (const TElementRow& r : elementRows) {
          WriteSumStructure(Table(oma ? "CDSSumOMA" : "CDSSumA128"), !oma, r.jahr, e.Name,
                            e.TypeCode, e.AEb, in, At(e.OverflowKU, kRun), At(e.OverflowBU, kRun),
                            At(e.Outflow, kRun), r.divisor);
        }
        // What leaves the system: its storm water is part of QR, its dry-weather flow is not.
        for (const auto& [linked, part] : {std::pair{e.HasKUE, e.OverflowKU}, std::pair{e.HasGEW, e.OverflowBU}}) {
          if (linked) continue;
          const TFrachten& away = At(part, kRun);
          ExternalTransfer += away.Q;
          ExternalStormWater += PavedStormWater(away);
          ExternalDryWeather += away.DryWeather();
        }
        break;
      }
      case TResultKind::Net:
        for (const TElementRow& r : elementRows) {
          WriteSumKEZ(Table("CDSSumKEZ"), r.jahr, e.Name, e.TypeCode, e.AU, At(e.Runoff, kRun), in,
                      r.divisor);
        }
        break;
      case TResultKind::TreatmentPlant:
        for (const TElementRow& r : elementRows) {
          WriteSumKLG(Table("CDSSUMKLG"), r.jahr, e.Name, in, r.divisor);
        }
        break;
      case TResultKind::DischargePoint:
        WriteSumESTRow(e, kJahrSimulation, kRun);
        break;
      default:
        break;
    }
  }
  for (const TResultGauge& g : gauges) {
    for (const TElementRow& r : elementRows) {
      WriteSumREG(Table("CDSSumREG"), r.jahr, g.Name, At(g.State, kRun), r.divisor);
    }
  }
  for (const TResultElement& e : elements) {
    if (!IsStructure(e.Kind)) continue;
    TTable& t = Table(e.Kind == TResultKind::DischargePoint ? "CDSFrachtenGewaesser"
                                                            : "CDSFrachtenBauwerke");
    // Each structure gets two loads rows: the run total and the yearly mean.
    for (const TElementRow& r : elementRows) WriteLoadsRow(t, e, r.jahr, kRun, r.divisor);
  }

  // 3. The balance report.
  double p = 0;  // gross rain, m³
  // p sums, over all gauges, the served area times the run's rain depth times 10; s below uses the
  // same factor of 10 for evaporation and trough volume.
  for (const TResultGauge& g : gauges) p += g.ServedArea * At(g.State, kRun).Q * 10;
  const TFrachten& netRunoff = sys(kSysNetRunoff);
  // QR of the nets is their runoff minus its dry-weather part.
  const double r = netRunoff.Q - netRunoff.DryWeather();
  const double nat = netRunoff.NaturalRunoff;
  const double ev = netRunoff.Losses;
  // The runoff of the nets already holds the storm water that is still in the tanks at the
  // end and the storm water that left the system over an overflow without target: both are
  // parts of QR, shown as such, and not added to it a second time. The tanks and overflows
  // carry dry-weather flow too; that is no part of QR: what left the system of it is shown
  // on its own, below the balance. What remains of P − S is the water still in the nets'
  // transport and the rounding of the run.
  const double s = (r - nat) + ev * 10 + run.NetVolume * 10;
  double storedStorm = 0;
  for (const TResultElement& e : elements) {
    // The storm-water part of what each storage holds at the end; elements without storage add
    // nothing.
    if (e.Storage) storedStorm += PavedStormWater(e.Storage->Current);
  }
  auto num = [](double v) { return FormatFloat(kBilanzFormat, v); };
  // Every share is relative to the gross rain p; with p = 0, SafeDivide decides the shown value.
  auto pct = [&](double v) { return FormatFloat(kBilanzProzentFormat, SafeDivide(v * 100, p)) + " %"; };
  auto when = [](double t) { return FormatDateTime("dd.mm.yy hh:nn:ss", t); };

  AddReport("Bilanzierungsdauer", fmt::format("{} Tage", run.RunDays));
  AddReport("letzte Regenstunde", when(run.RainEnd));
  AddReport("letztes Intervall", when(run.Clock));
  AddReport("Zeitschrittweite dt", FloatToStr(run.StepMinutes) + " min");
  AddReport("Zeitschritte", fmt::format("{}", run.StepCount));
  AddReport("Rechenzeit", fmt::format("{} sec", run.RunSeconds));
  AddReport({});
  AddReport("Volumenbilanz befestigte Flächen");
  AddReport("Regenwasserabfluss QR", num(r) + " cbm");
  AddReport("- Abfluss natürlicher Flächen", num(nat) + " cbm");
  AddReport("= QR befestigter Flächen", num(r - nat) + " cbm", pct(r - nat));
  AddReport("  davon Restinhalt Speicher", num(storedStorm) + " cbm", pct(storedStorm));
  AddReport("  davon Überleitung extern", num(ExternalStormWater) + " cbm", pct(ExternalStormWater));
  AddReport("+ Verdunstung und Versickerung", num(ev * 10) + " cbm", pct(ev * 10));
  AddReport("+ Restinhalt Mulden", num(run.NetVolume * 10) + " cbm", pct(run.NetVolume * 10));
  AddReport("= Niederschlagsbelastung", num(s) + " cbm", pct(s));
  AddReport("Brutto-Niederschlag", num(p) + " cbm", FormatFloat(kBilanzProzentFormat, 100) + " %");
  // The difference between gross rain and the accounted load shows what remains in the nets'
  // transport or was lost to rounding.
  AddReport("Volumenfehler/Systeminhalt", BalanceErrorText(p - s) + " cbm", pct(p - s));
  AddReport("Trockenwetterabfluss extern", num(ExternalDryWeather) + " cbm",
            "(nicht Teil von QR)");
  AddReport({});
  // Loads are divided by 1000 and rounded for the kg figures.
  AddReport("gesamte CSB-Entlastungsfracht", fmt::format("{}   kg", Round(CsbOverflowLoad / 1000)),
            "(QRT-A 3-2)");
  AddReport("mittlere CSB Entlastungsfracht", fmt::format("{} kg/a", Round(CsbOverflowMean / 1000)),
            "(QRT-A 3-2)");
}

}  // namespace lomira
