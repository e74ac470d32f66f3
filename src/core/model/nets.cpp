// Sewer nets: sub-areas, input fields, table records and export columns (the design pass is
// in nets_design.cpp, the run in nets_run.cpp).
#include "model/nets.h"

#include <algorithm>

#include "base/numeric.h"
#include "model/project_tables.h"
#include "model/nodes.h"
#include "model/table_io.h"

namespace lomira {

using namespace table_io;

// --- sub-areas ---------------------------------------------------------------------------

double TAreaSums::B() const { return SafeDivide(AEb, AEK) * 100.0; }
// Mean of the per-area PSIm weighted by sealed area; e.g. sealed 10 ha at 1.0 and 5 ha at 0.6 give
// AEbPSIm = 13, AEb = 15, so PSIm ≈ 0.867.
double TAreaSums::PSIm() const { return SafeDivide(AEbPSIm, AEb); }

// Sums each area into AEK, its sealed part AEb() into the sum of its category and AEb()·PSIm into
// AEbPSIm. For the default area {"Fläche 1", 20, 50, 1.0, 2} the result is AEK = 20, AEb2 = 10,
// AEbPSIm = 10, so B() = 50 and PSIm() = 1.
TAreaSums SumAreas(const std::vector<TAE>& areas) {
  TAreaSums s;
  for (const TAE& a : areas) {
    s.AEK += a.AE;
    const double aeb = a.AEb();
    switch (a.Kategorie) {
      case 1:
        s.AEb1 += aeb;
        break;
      case 3:
        s.AEb3 += aeb;
        break;
      case 2:
        s.AEb2 += aeb;
        break;
      default:
        // A category outside 1..3 belongs to no sum, as the categories are summed one by one.
        break;
    }
    s.AEbPSIm += aeb * a.PSIm;
  }
  // AEb is formed only after the loop, from the three category sums.
  s.AEb = s.AEb1 + s.AEb2 + s.AEb3;
  return s;
}

// Appends one CDSAEK row per area, posting each row before the next. The runoff coefficient PSIm
// is stored under the column "PSI", which LoadAreas reads back.
void SaveAreas(TDataModule1& dm, const std::vector<TAE>& areas) {
  TTable& t = dm.CDSAEK;
  for (const TAE& a : areas) {
    t.Append();
    PutString(t, "Bezeichnung", a.Bezeichnung);
    PutFloat(t, "AE", a.AE);
    PutFloat(t, "PSI", a.PSIm);
    PutInt(t, "B", a.B);
    PutInt(t, "Kategorie", a.Kategorie);
    t.Post();
  }
}

// Reads every row of CDSAEK from First to Eof, in table order, into a new list. An empty table
// yields an empty list.
std::vector<TAE> LoadAreas(TDataModule1& dm) {
  std::vector<TAE> areas;
  TTable& t = dm.CDSAEK;
  for (t.First(); !t.Eof(); t.Next()) {
    TAE a;
    a.Bezeichnung = t.AsString("Bezeichnung");
    a.AE = t.AsFloat("AE");
    // Null PSI and null Kategorie fall back to 1.0 and 2, the same values TAE takes by default.
    a.PSIm = t.IsNull("PSI") ? 1.0 : t.AsFloat("PSI");
    a.B = t.AsInteger("B");
    a.Kategorie = t.IsNull("Kategorie") ? 2 : t.AsInteger("Kategorie");
    areas.push_back(std::move(a));
  }
  return areas;
}

// --- TKEZ --------------------------------------------------------------------------------

namespace {

// Fills the four concentrations and the pH, and derives ALK from the pH so the set starts
// consistent; e.g. pH 7.4 gives ALK 2.8. Fields not named here keep their TParameter defaults.
TParameter Concentrations(double bsb, double nh4, double afs, double csb, double pH) {
  TParameter p;
  p.BSB = bsb;
  p.NH4 = nh4;
  p.AFS = afs;
  p.CSB = csb;
  p.PHQ = pH;
  p.ALK = TKEZ::AlkalinityFromPH(pH);
  return p;
}

}  // namespace

// Linear in pH above 6 and clamped to 0 at or below it: pH 7.4 gives 2·1.4 = 2.8 mmol/l, and pH 5
// gives 0.
double TKEZ::AlkalinityFromPH(double pH) { return std::max(0.0, 2.0 * (pH - 6.0)); }

// The domestic set CH and the commercial set CG differ only in CSB (1000 against 600 mg/l),
// matching the column defaults CHCSB and CGCSB.
TKEZInput::TKEZInput()
    : CH(Concentrations(500, 90, 150, 1000, 7.4)), CG(Concentrations(500, 90, 150, 600, 7.4)) {}

namespace {

using I = TKEZInput;

// One value of a wastewater's concentration set: the table column and the field of the file's
// concentration row of that wastewater.
TFieldBinding<I> Concentration(TParameter I::*set, double TParameter::*value, const char* art,
                               const char* field, const TNamedColumn& column) {
  // Binds one member of the set held by member set. It names the table column and the field of the
  // file row "PAR" whose Art is art.
  return Bind(set, value, field).Table(column).File(field, "PAR", art);
}

// The pH of a set; taking it forms the set's alkalinity as well.
TFieldBinding<I> ConcentrationPH(TParameter I::*set, const char* art, const TNamedColumn& column) {
  // The setter writes PHQ and then recomputes ALK. Every pH read from the table or the file
  // therefore also refreshes the alkalinity, and the two cannot drift apart.
  return Bind<I>(
             "PH", TFieldType::Float, [set](const I& o) { return TValue((o.*set).PHQ); },
             [set](I& o, const TValue& v) {
               (o.*set).PHQ = binding_detail::Number(v);
               (o.*set).ALK = TKEZ::AlkalinityFromPH((o.*set).PHQ);
             })
      .Table(column)
      .File("PH", "PAR", art);
}

// The alkalinity of a set, written for readers; it follows from the pH.
TFieldBinding<I> ConcentrationALK(TParameter I::*set, const char* art, const TNamedColumn& column) {
  // Only a getter is given, and it computes the value from PHQ on each call. The table and file
  // therefore always get the alkalinity that belongs to the current pH, not a stored ALK.
  return Bind<I>("ALK", TFieldType::Float,
                 [set](const I& o) { return TValue(TKEZ::AlkalinityFromPH((o.*set).PHQ)); })
      .Table(column)
      .File("ALK", "PAR", art);
}

}  // namespace

// The binding list of the file row "KEZ" with the table columns, defaults, ranges and labels.
// Defaults are strings written with a decimal comma ("0,9"). The "xxx" entries write a fixed 0
// only to the file rows of CH and CG.
const TBindings<TKEZ>& TKEZ::Bindings() {
  using C = TNamedColumn;
  using P = TParameter;
  // A function-local static, built on the first call and shared by every later call.
  static const TBindings<TKEZ> rows(
      "KEZ", {Bind(&I::NGM, "NGM").Def("2").Range(1, 4).Label("MittlereGeländeneigungsGruppe"),
              Bind(&I::Q1, "Q1").Def("0").Range(0, 1000000).Label("EinleitungsAbfluss"),
              Bind(&I::WS, "WS").Def("120").Range(0, 1000).Label("Wasserverbrauch"),
              Bind(&I::ED, "ED").Def("0").Range(0, 1000000).Label("EinwohnerDichte"),
              Bind(&I::X, "X").Def("12").Range(0, 24).Label("TagesmittelX"),
              Bind(&I::QG, "QG").Def("0").Range(0, 1000).Label("GewerblicheAbflussSpende"),
              Bind(&I::AG, "AG").Def("8").Range(0, 24).Label("ArbeitsstundenProTag"),
              Bind(&I::BG, "BG").Def("220").Range(0, 365).Label("ArbeitsTageProJahr"),
              Bind(&I::QF, "QF").Def("0").Range(0, 1000).Label("FremdwasserSpende"),
              Bind(&I::PQRT24, "PQRT24").Def("0").Range(0, 10000).Label("ProzentsatzQRT24"),
              Bind(&I::TF, "TF").Def("0").Range(0, 1000),
              Bind(&I::PSIb, "PSIb").Def("0,9").Range(0, 1)
                  .Label("End-Abflussbeiwert PSIe").File("PSIe"),
              Bind(&I::SWGL, "SWGL").Def("0"),
              Bind(&I::FWGL, "FWGL").Def("0"),
              Bind(&I::K, "K").Def("0").Range(0, 10000),
              Bind(&I::N, "N").Def("3").Range(1, 8),
              Bind(&I::PSIa, "PSIa").Def("0,3").Range(0, 1),
              Bind(&I::MV, "MV").Def("-1").Range(-1, 10),
              Bind(&I::BV, "BV").Def("0,3").Range(0, 2),
              Bind(&I::O2Defizit, "O2Defizit").Def("10").Range(0, 100).Optional(),
              // Domestic wastewater: the file's concentration row "CH".
              Concentration(&I::CH, &P::BSB, "CH", "BSB",
                            C("CHBSB").Def("500").Range(0, 3000).Label("CH.BSB")),
              Concentration(&I::CH, &P::NH4, "CH", "NH4",
                            C("CHNH4").Def("90").Range(0, 3000).Label("CH.NH4")),
              Concentration(&I::CH, &P::AFS, "CH", "AFS",
                            C("CHAFS").Def("150").Range(0, 10000).Label("CH.AFS")),
              Concentration(&I::CH, &P::CSB, "CH", "CSB",
                            C("CHCSB").Def("1000").Range(0, 6000).Label("CH.CSB")),
              ConcentrationPH(&I::CH, "CH", C("CHPH").Def("7,4").Range(0, 12).Label("CH.PH-Wert")),
              ConcentrationALK(&I::CH, "CH",
                               C("CHALK").Def("3").Range(0, 5).Label("CH.Alkalinität")),
              Fixed<I>("xxx", 0).NoTable().File("xxx", "PAR", "CH"),
              Bind(&I::chT, "chT").Def("15").Range(0, 100).File("T", "PAR", "CH").Optional(),
              // Commercial wastewater: the file's concentration row "CG" (or a row of an
              // Art other than "CH").
              Concentration(&I::CG, &P::BSB, "CG", "BSB",
                            C("CGBSB").Def("500").Range(0, 3000).Label("CG.BSB")).OrOtherArt(),
              Concentration(&I::CG, &P::NH4, "CG", "NH4",
                            C("CGNH4").Def("90").Range(0, 3000).Label("CG.NH4")).OrOtherArt(),
              Concentration(&I::CG, &P::AFS, "CG", "AFS",
                            C("CGAFS").Def("150").Range(0, 10000).Label("CG.AFS")).OrOtherArt(),
              Concentration(&I::CG, &P::CSB, "CG", "CSB", C("CGCSB").Def("600").Range(0, 6000))
                  .OrOtherArt(),
              ConcentrationPH(&I::CG, "CG", C("CGPH").Def("7,4").Range(0, 12).Label("CG.PH-Wert"))
                  .OrOtherArt(),
              ConcentrationALK(&I::CG, "CG",
                               C("CGALK").Def("3").Range(0, 5).Label("CG.Alkalinität")),
              Fixed<I>("xxx", 0).NoTable().File("xxx", "PAR", "CG"),
              Bind(&I::cgT, "cgT").Def("15").Range(0, 100).File("T", "PAR", "CG").Optional()
                  .OrOtherArt()});
  return rows;
}

// Plain strings refer to bound fields by their table column name. Flt and Int declare the columns
// that exist only in the table.
TFieldList TKEZ::TableFields() {
  using fld::Flt;
  using fld::Int;
  // Beside the bound fields: the area and its sums, the node's concentration sets CR and dN
  // (for the editor) and the runoff coefficients of the design.
  return lomira::TableFields(
      Bindings(),
      {Int("ID"), Flt("AEK").Def("0").Range(0, 10000).Label("Aek"),
       Int("B").Def("0").Range(0, 100).Label("Befestigungsgrad"), "NGM", "Q1", "WS", "ED", "X",
       "QG", "AG", "BG", "QF", "PQRT24", "CHBSB", "CHNH4", "CHCSB", "CHALK", "CHPH", "CHAFS",
       "CGBSB", "CGNH4", "CGPH", "CGAFS", "CGALK", "CGCSB", Flt("CRBSB").Def("20").Range(0, 1000),
       Flt("CRNH4").Def("5").Range(0, 30), Flt("CRAFS").Def("160").Range(0, 3000),
       Flt("CRPH").Def("7,4").Range(0, 12), Flt("CRCSB").Def("107").Range(0, 3000),
       Flt("CRALK").Def("3").Range(0, 5), Flt("PSI").Def("0").Range(0, 1), "TF", "PSIb",
       Flt("PSInb").Def("0").Range(0, 1), "SWGL", "FWGL", "K", "N", "PSIa", "MV", "BV",
       Flt("dNBSB").Def("10").Range(0, 1000), Flt("dNNH4").Def("2").Range(0, 30),
       Flt("dNAFS").Def("80").Range(0, 3000), Flt("PSIm").Def("0").Range(0, 1)});
}

// The base state is reset first, then the net's own run state. The kind flags are read through the
// virtuals here and then kept, so the steps need no virtual call. Clearing stepKnown_ makes the
// next step compute its record afresh.
void TKEZ::ResetRunState() {
  TElement::ResetRunState();
  RunoffState.Clear();
  stepKnown_ = false;
  routesRain_ = RoutesRain();
  carriesDryWeather_ = CarriesDryWeather();
  WetCapacity = Fill = PrevFill = 0;
  PreviousDischarge = PreviousRunoff = 0;
  EventStarts.clear();
}

// "ELEMENT" comes first, then each of the 42 columns preceded by sep. The order must stay in step
// with the value array of ExportValues.
std::string TKEZ::ExportHeader(std::string_view sep) const {
  static constexpr const char* kColumns[] = {
      "CR BSB5",  "CR NH4-N", "CR AFS",   "CR CSB",    "CR pH",     "CR ALK",  "CR BSB5 (dN)",
      "CR NH4-N (dN)", "CR AFS (dN)", "CH BSB5", "CH NH4-N", "CH AFS", "CH CSB", "CH pH",
      "CH ALK",   "CG BSB5",  "CG NH4-N", "CG AFS",    "CG CSB",    "CG pH",   "CG ALK",
      "NGM",      "ED",       "WS",       "QG",        "AG",        "BG",      "QF",
      "PQRT24",   "X",        "PSIa",     "PSIe",      "AE",        "TF",      "B",
      "QR1",      "SW-GANGL.", "FW-GANGL.", "n",       "k",         "MV",      "BV"};
  std::string out = "ELEMENT";
  for (const char* c : kColumns) {
    out += sep;
    out += c;
  }
  return out;
}

// Without a project node, the CR and dN columns take a default TParameter. The "CR AFS" column
// carries the design result CRAFS63, not the node's CR.AFS. Area and sealing come from the
// sub-areas, and integer fields are written as doubles.
std::string TKEZ::ExportValues(std::string_view sep) const {
  const TNET* node = ProjectNode();
  const TParameter cr = node ? node->CR : TParameter{};
  const TParameter dn = node ? node->dN : TParameter{};
  const TAreaSums areas = SumAreas(Areas);
  const double values[] = {cr.BSB,  cr.NH4,  CRAFS63, cr.CSB,  cr.PHQ, cr.ALK, dn.BSB,
                           dn.NH4,  dn.AFS,  CH.BSB,  CH.NH4,  CH.AFS, CH.CSB, CH.PHQ,
                           CH.ALK,  CG.BSB,  CG.NH4,  CG.AFS,  CG.CSB, CG.PHQ, CG.ALK,
                           NGM,     ED,      WS,      QG,      AG,     BG,     QF,
                           PQRT24,  X,       PSIa,    PSIb,    areas.AEK, TF,  areas.B(),
                           Q1,      double(SWGL), double(FWGL), double(N), K, MV, BV};
  std::string out;
  bool first = true;
  // sep goes before every value but the first, so there is no leading or trailing separator.
  for (double v : values) {
    if (!first) out += sep;
    out += ExportNumber(v);
    first = false;
  }
  return out;
}

// The base record is saved first, then one CDSKEZ row. After the bound fields, AEK and B are
// overwritten from the sub-area sums. CR and dN columns are written only when a project node
// exists; otherwise those columns are not written. PSInb is always 0.
void TKEZ::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSKEZ;
  t.Append();
  PutBound(*this, Bindings(), t);
  const TAreaSums areas = SumAreas(Areas);
  PutFloat(t, "AEK", areas.AEK);
  // B is rounded to a whole percent; e.g. sealed 7 ha of 20 ha gives 35.
  PutInt(t, "B", RoundToInt(areas.B()));
  if (const TNET* node = ProjectNode()) {
    PutFloat(t, "CRBSB", node->CR.BSB);
    PutFloat(t, "CRNH4", node->CR.NH4);
    PutFloat(t, "CRPH", node->CR.PHQ);
    PutFloat(t, "CRALK", node->CR.ALK);
    PutFloat(t, "CRCSB", node->CR.CSB);
    PutFloat(t, "dNBSB", node->dN.BSB);
    PutFloat(t, "dNNH4", node->dN.NH4);
  }
  PutFloat(t, "PSI", PSI);
  PutFloat(t, "PSInb", 0.0);
  PutFloat(t, "PSIm", areas.PSIm());
  t.Post();
  // The sub-area rows are written after the master row is posted, so they follow the record just
  // saved.
  SaveAreas(dm, Areas);
}

// The TKEZInput part, including Areas, is copied as a whole. AEK and B lie outside it and are
// copied only when other is a TKEZ.
void TKEZ::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  AssignInput<TKEZInput>(*this, other);
  if (const auto* o = dynamic_cast<const TKEZ*>(&other)) {
    AEK = o->AEK;
    B = o->B;
  }
}

// Defaulted TKEZInput equality also compares the sub-area lists element by element. AEK and B take
// no part in it.
bool TKEZ::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TKEZInput>(*this, other);
}

// Without a current CDSKEZ record the element keeps its present fields.
void TKEZ::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSKEZ;
  if (!t.HasCurrent()) return;
  GetBound(*this, Bindings(), t);
  AEK = t.AsFloat("AEK");
  B = t.AsInteger("B");
  // E.g. AEK 12 and B 40 with no CDSAEK rows give the single area {" ", 12, 40, 1.0, 2}.
  Areas = LoadAreas(dm);
  // Records without sub-area rows (older projects) keep their area as one sub-area.
  if (Areas.empty() && AEK > 0) Areas.push_back(TAE{" ", AEK, B, 1.0, 2});
}

}  // namespace lomira
