// Project node, treatment plant, connector, natural catchment and single area: input fields,
// table records and export columns (their design and run behaviour: nodes_run.cpp).
#include "model/nodes.h"

#include "base/formats.h"
#include "base/numbers.h"
#include "model/project_tables.h"
#include "model/k7model.h"
#include "model/table_io.h"
#include "model/water_chemistry.h"

namespace lomira {

using namespace table_io;

namespace {

// Builds a KOS column name from a rain duration. A duration of 15 gives "R15".
std::string KosField(std::size_t i) {
  std::string field = std::to_string(static_cast<int>(kRainDurations[i]));
  field.insert(0, 1, 'R');
  return field;
}

}  // namespace

// --- TNET --------------------------------------------------------------------------------

TNET::TNET() { Derive(); }

// One static table serves every TNET and is built on the first call. Each entry ties an input
// field to its table column, default, range and label. File() entries also give the field, section
// and row it takes in the project file.
const TBindings<TNET>& TNET::Bindings() {
  using I = TNETInput;
  static const TBindings<TNET> rows(
      "NET",
      {Bind(&I::NUMMER, "NUMMER").Def("'1'").Label("ProjektNummer").Width(20),
       Bind(&I::PROJEKTNAME, "PROJEKTNAME").Def("'Projekt 1'").Label("PRrojektName").Width(40),
       Bind(&I::AUFTRAGGEBER, "AUFTRAGGEBER").Def("'Stadt A'").Label("Auftraggeber").Width(40),
       Bind(&I::VARIANTE, "VARIANTE").Def("'Variante 1'").Label("Variante").Width(40),
       // A date that is no date is left out of the file.
       Bind<I>(
           "DATUM", TFieldType::Date, [](const I& o) { return TValue(o.DATUM); },
           [](I& o, const TValue& v) {
             // Only a TDatum value is taken. Any other value leaves DATUM as it was.
             if (const auto* d = std::get_if<TDatum>(&v)) o.DATUM = *d;
           })
           .Label("Datum"),
       Bind(&I::HNA, "HNA").Stored(TFieldType::Integer).Def("800").Range(0, 2000)
           .Label("JahresNiederschlagsHöhe"),
       Bind(&I::PSIA, "PSIA").Def("0,7").Range(0, 1).Label("JahresAbflussbeiwert"),
       Bind(&I::ZEBEV, "ZEBEV").Stored(TFieldType::String, 1).Def("'0'")
           .Label("ZeitbeiwertVerfahren anwenden?"),
       Bind(&I::NAM, "NAM").Def("FALSE"),
       Bind(&I::cS, "cS").Def("0,7").Range(0, 1),
       Bind(&I::cI, "cI").Def("0,05").Range(0, 1),
       Bind(&I::cM, "cM").Def("2,47").Range(0, 10),
       // The rain-water values travel in the file's concentration rows "CR" and "CDN", with
       // the fixed values of rain runoff beside them.
       Bind(&I::CrBSB, "CrBSB").Def("20").Range(0, 1000).Obj("CDSNetCRBSB").File("BSB", "PAR", "CR"),
       Bind(&I::CRNH4, "CRNH4").Def("5").Range(0, 30).File("NH4", "PAR", "CR"),
       Fixed<I>("AFS", 0).NoTable().File("AFS", "PAR", "CR"),
       Fixed<I>("CSB", CSBRain).NoTable().File("CSB", "PAR", "CR"),
       Bind(&I::CRPH, "CRPH").Def("7,4").Range(0, 12).File("PH", "PAR", "CR"),
       Bind(&I::CRALK, "CRALK").Def("2,8").Range(0, 5).File("ALK", "PAR", "CR"),
       Bind(&I::dnBSB, "dnBSB").Def("10").Range(0, 1000).File("BSB", "PAR", "CDN"),
       Bind(&I::dnNH4, "dnNH4").Def("2").Range(0, 30).File("NH4", "PAR", "CDN"),
       Fixed<I>("AFS", 0).NoTable().File("AFS", "PAR", "CDN"),
       Fixed<I>("CSB", 0).NoTable().File("CSB", "PAR", "CDN"),
       Fixed<I>("PH", 0).NoTable().File("PH", "PAR", "CDN"),
       Fixed<I>("ALK", 0).NoTable().File("ALK", "PAR", "CDN"),
       // The deficit in % (the node keeps the derived mg/l in CR).
       Bind(&I::crDO2, "crDO2").Def("10").Range(0, 100).File("DO2", "PAR", "CR"),
       Bind(&I::crT, "T").NoTable().File("T", "PAR", "CR").WriteOnly(),
       Bind(&I::crT, "crT").Def("20").Range(0, 100).File("Temperatur").Optional(),
       Bind(&I::mNN, "mNN").Def("0").Range(0, 4000).Optional(),
       // Selection settings of the result views: in the file only.
       Bind(&I::crCSB, "crCSB").NoTable().Optional(),
       Bind(&I::ckCSB, "ckCSB").NoTable().Optional(),
       Bind(&I::ctAFS63, "ctAFS63").NoTable().Optional(),
       Bind(&I::ckAFS63, "ckAFS63").NoTable().Optional()});
  return rows;
}

// The string entries name bound fields. ID, R15 and Regenreihe are columns defined only here.
TFieldList TNET::TableFields() {
  // The design rain's name is kept apart from the bound fields (the rain row has a table of
  // its own); R15 is a leftover column the node writes as 0.
  return lomira::TableFields(
      Bindings(),
      {fld::Int("ID"), "NUMMER", "PROJEKTNAME", "AUFTRAGGEBER", "VARIANTE", "DATUM",
       fld::Flt("R15").Def("100").Range(0, 300).Label("r15,1"),
       "HNA", "PSIA", "ZEBEV", "NAM", "cS", "cI", "cM",
       fld::Str("Regenreihe", 32).Def("'Reinhold (n=1,0)'")});
}

// The constructor, AssignFrom and LoadFields call this after the inputs change. O2SatProject is
// computed first because the DO2 conversion from percent to mg/l uses it. CR and dN are rebuilt
// from a default TParameter, so fields not set here are reset. Coefficients follow the design
// rain's R15.
void TNET::Derive() {
  O2SatProject = O2Saturation(crT, mNN);
  PKaProject = PKaNH4(crT);
  CR = TParameter{};
  CR.BSB = CrBSB;
  CR.NH4 = CRNH4;
  CR.PHQ = CRPH;
  CR.ALK = CRALK;
  CR.CSB = CSBRain;
  CR.DO2 = O2DeficitFromPercent(crDO2, O2SatProject);
  dN = TParameter{};
  dN.BSB = dnBSB;
  dN.NH4 = dnNH4;
  Coefficients = TAbflussbeiwerte::ForR15(DesignRain.R15());
}

// Only Coefficients is refreshed here; the rest of Derive is not rerun.
void TNET::SetDesignRain(const TSpenden& row) {
  DesignRain = row;
  Coefficients = TAbflussbeiwerte::ForR15(DesignRain.R15());
}

std::string TNET::ExportHeader(std::string_view sep) const {
  return Header({"Nummer", "Name", "Variante", "Auftraggeber", "Datum", "HNA", "PSIa", "ZEBEV"},
                sep);
}

std::string TNET::ExportValues(std::string_view sep) const {
  // An invalid date is exported as an empty field.
  const std::string date = DATUM.IsValid() ? DateToStr(DATUM.ToDateTime()) : std::string();
  return Join({NUMMER, Name(), VARIANTE, AUFTRAGGEBER, date, ExportNumber(HNA),
                 ExportNumber(PSIA), std::to_string(ZEBEV)},
                sep);
}

// Each call appends one node record. The rain table is then emptied row by row and refilled with
// exactly one row, this node's design rain.
void TNET::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSNet;
  t.Append();
  // The rain-water values go into the record as well: the node's editor shows and edits them
  // there, and LoadFields reads them back.
  PutBound(*this, Bindings(), t);
  PutFloat(t, "R15", 0.0);
  PutString(t, "Regenreihe", DesignRain.Name);
  t.Post();

  TTable& kos = dm.CDSKOS;
  while (!kos.IsEmpty()) {
    kos.First();
    kos.Delete();
  }
  kos.Append();
  PutString(kos, "Name", DesignRain.Name);
  PutFloat(kos, "T", DesignRain.n);
  for (std::size_t i = 0; i < kRainDurations.size(); ++i) PutFloat(kos, KosField(i), DesignRain.R[i]);
  kos.Post();
}

// The base is assigned first. If other is this very node, nothing else is copied. Otherwise the
// input is copied and the derived values are rebuilt.
void TNET::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  if (dynamic_cast<const TNET*>(&other) == this) return;
  AssignInput<TNETInput>(*this, other);
  Derive();
}

bool TNET::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TNETInput>(*this, other);
}

// Bound fields are read only when the node table has a current record. If the KOS table is empty
// and no model exists, or the named row is missing and the list is empty, DesignRain is left as it
// was. Derive runs last, so Coefficients always match the design rain chosen.
void TNET::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSNet;
  if (t.HasCurrent()) GetBound(*this, Bindings(), t);
  // The design rain: the node's rain-intensity row, else the row named in the record, else
  // the first row of the program's rain table.
  TTable& kos = dm.CDSKOS;
  const TK7Model* model = Model();
  if (!kos.IsEmpty()) {
    kos.First();
    TSpenden row;
    row.Name = kos.AsString("Name");
    row.n = kos.AsFloat("T");
    for (std::size_t i = 0; i < kRainDurations.size(); ++i) row.R[i] = kos.AsFloat(KosField(i));
    DesignRain = row;
  } else if (model) {
    const TKostraList& list = model->Kostra();
    if (const TSpenden* named = list.Find(t.AsString("Regenreihe"))) {
      DesignRain = *named;
    } else if (list.Count() > 0) {
      DesignRain = list.Item(0);
    }
  }
  Derive();
}

// --- TKLG --------------------------------------------------------------------------------

TKLG::TKLG() {
  // These effluent defaults match the bound Def values for BSB, NH4, PH, ALK and DO2. AFS and CSB
  // come from the TNET constants.
  Effluent.BSB = 5;
  Effluent.NH4 = 10;
  Effluent.AFS = TNET::AFSEffluent;
  Effluent.CSB = TNET::CSBEffluent;
  Effluent.PHQ = 7.4;
  Effluent.ALK = 2.8;
  Effluent.DO2 = 80;
}

// The base is reset first, then the treatment plant's own Output record is cleared.
void TKLG::ResetRunState() {
  TElement::ResetRunState();
  Output.Clear();
}

std::string TKLG::ExportHeader(std::string_view sep) const {
  return Header({"eta BSB5", "eta NH4-N", "eta AFS", "eta CSB", "eta pH", "eta ALK"}, sep);
}

std::string TKLG::ExportValues(std::string_view sep) const {
  return Join({ExportNumber(Effluent.BSB), ExportNumber(Effluent.NH4), ExportNumber(Effluent.AFS),
                 ExportNumber(Effluent.CSB), ExportNumber(Effluent.PHQ), ExportNumber(Effluent.ALK)},
                sep);
}

// The eta helper binds one TParameter member of Effluent to its table column and to the same field
// in the file row ETA.
const TBindings<TKLG>& TKLG::Bindings() {
  using I = TKLGInput;
  using P = TParameter;
  // The effluent travels in the file's concentration row "ETA"; AFS and CSB are the fixed
  // effluent values, shown and written but never taken.
  auto eta = [](double P::*value, const char* column, const char* field) {
    return Bind(&I::Effluent, value, column).File(field, "PAR", "ETA");
  };
  static const TBindings<TKLG> rows(
      "KLG", {eta(&P::BSB, "BSB", "BSB").Def("5").Range(0, 3000).Label("AblaufKonzentrationBSB"),
              eta(&P::NH4, "NH4", "NH4").Def("10").Range(0, 300).Label("AblaufKonzentrationNH4"),
              eta(&P::AFS, "AFS", "AFS").Def("15").Range(0, 3000)
                  .Label("AblaufKonzentrationAFS").WriteOnly(),
              eta(&P::PHQ, "PH", "PH").Def("7,4").Range(0, 12).Label("AblaufKonzentrationPH"),
              eta(&P::ALK, "ALK", "ALK").Def("2,8").Range(0, 5).Label("AblaufKonzentrationALK"),
              eta(&P::CSB, "CSB", "CSB").Def("70").Range(0, 6000)
                  .Label("AblaufKonzentrationCSB").WriteOnly(),
              eta(&P::DO2, "O2Defizit", "DO2").Def("80").Range(0, 100)});
  return rows;
}

TFieldList TKLG::TableFields() {
  return lomira::TableFields(Bindings(), {fld::Int("ID"), "BSB", "NH4", "AFS", "PH", "ALK", "CSB",
                                          "O2Defizit", fld::Flt("T").Def("20").Range(0, 100)});
}

// Appends one treatment plant record with all bound fields.
void TKLG::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSKlg;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

void TKLG::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  AssignInput<TKLGInput>(*this, other);
}

bool TKLG::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TKLGInput>(*this, other);
}

// The bound fields are read only when CDSKlg has a current record; otherwise the current values
// stay.
void TKLG::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (dm.CDSKlg.HasCurrent()) GetBound(*this, Bindings(), dm.CDSKlg);
}

// --- TCON --------------------------------------------------------------------------------

void TCON::ResetRunState() {
  // The delay line and its head index are reset together, so the head never points into an emptied
  // line.
  TElement::ResetRunState();
  DelayLine.clear();
  delayHead_ = 0;
}

std::string TCON::ExportHeader(std::string_view sep) const { return Header({"TF"}, sep); }
// There is a single value, so the separator is not used.
std::string TCON::ExportValues(std::string_view) const { return ExportNumber(TF); }

const TBindings<TCON>& TCON::Bindings() {
  static const TBindings<TCON> rows("CON", {Bind(&TCONInput::TF, "TF").Def("0").Range(0, 1000)});
  return rows;
}

TFieldList TCON::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

void TCON::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSCON;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

void TCON::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  AssignInput<TCONInput>(*this, other);
}

bool TCON::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TCONInput>(*this, other);
}

void TCON::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (dm.CDSCON.HasCurrent()) GetBound(*this, Bindings(), dm.CDSCON);
}

// --- TAEO --------------------------------------------------------------------------------

namespace {

// Sets only the unit's name, area and CN; the other members keep their defaults.
THRU MakeHRU(std::string name, double ae, double cn) {
  THRU u;
  u.Bezeichnung = std::move(name);
  u.AE = ae;
  u.CN = cn;
  return u;
}

}  // namespace

// Storages, step starts, event starts and runoff concentrations are zeroed, both for the catchment
// and for each unit. kB, kD and the unit list itself stay.
void TAEO::ResetRunState() {
  TElement::ResetRunState();
  Snow = Store = BaseStore = AreaSum = 0;
  StepStart = {};
  EventStarts.clear();
  RunoffConcentrations = {};
  for (THRU& h : HRUs) {
    h.Interception = h.Soil = 0;
    h.StepStart = {};
    h.EventStarts.clear();
  }
}

const TBindings<TAEO>& TAEO::Bindings() {
  using I = TAEOInput;
  static const TBindings<TAEO> rows("AEO", {Bind(&I::kB, "kB").Def("1").Range(0, 100).Optional(),
                                            Bind(&I::kD, "kD").Def("1").Range(0, 100).Optional()});
  return rows;
}

TFieldList TAEO::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

// The catchment record and each unit's row are keyed to the current CDSHyd record, one CDSHRU row
// per unit in list order.
void TAEO::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSAEO;
  AppendKeyed(t, dm.CDSHyd);
  PutBound(*this, Bindings(), t);
  t.Post();
  TTable& h = dm.CDSHRU;
  for (const THRU& u : HRUs) {
    AppendKeyed(h, dm.CDSHyd);
    PutString(h, "Bezeichnung", u.Bezeichnung);
    PutFloat(h, "AE", u.AE);
    PutFloat(h, "CN", u.CN);
    h.Post();
  }
}

// Nothing is copied when other is not a TAEO or is this same object. The units are rebuilt from
// name, AE and CN only.
void TAEO::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  const auto* o = dynamic_cast<const TAEO*>(&other);
  if (!o || o == this) return;
  kB = o->kB;
  kD = o->kD;
  // The units' run state stays behind.
  HRUs.clear();
  for (const THRU& u : o->HRUs) HRUs.push_back(MakeHRU(u.Bezeichnung, u.AE, u.CN));
}

bool TAEO::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TAEOInput>(*this, other);
}

// The unit list is emptied first, so without a current hydrology record the catchment ends up with
// no units. Otherwise the whole CDSHRU table is scanned, and every row whose ID matches is taken
// in table order.
void TAEO::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (LocateKeyed(dm.CDSAEO, dm.CDSHyd)) GetBound(*this, Bindings(), dm.CDSAEO);
  HRUs.clear();
  if (!dm.CDSHyd.HasCurrent()) return;
  const TValue id = dm.CDSHyd.Value("ID");
  TTable& h = dm.CDSHRU;
  for (h.First(); !h.Eof(); h.Next()) {
    if (!ValuesMatch(h.Value("ID"), id)) continue;
    HRUs.push_back(MakeHRU(h.AsString("Bezeichnung"), h.AsFloat("AE"), h.AsFloat("CN")));
  }
}

// --- TAEK --------------------------------------------------------------------------------

void TAEK::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  SaveAreas(dm, Areas);
}

void TAEK::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  AssignInput<TAEKInput>(*this, other);
}

bool TAEK::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TAEKInput>(*this, other);
}

// The sub-areas loaded by LoadAreas replace the current list completely.
void TAEK::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  Areas = LoadAreas(dm);
}

}  // namespace lomira
