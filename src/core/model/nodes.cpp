// Project node, treatment plant, connector, natural catchment and single area: input fields,
// table records and export columns (their design and run behaviour: nodes_run.cpp).
#include "model/nodes.h"

#include "base/formats.h"
#include "base/numbers.h"
#include "data/project_tables.h"
#include "model/k7model.h"
#include "model/table_io.h"
#include "model/water_chemistry.h"

namespace lomira {

using namespace table_io;

namespace {

std::string KosField(std::size_t i) {
  std::string field = std::to_string(static_cast<int>(kRainDurations[i]));
  field.insert(0, 1, 'R');
  return field;
}

}  // namespace

// --- TNET --------------------------------------------------------------------------------

TNET::TNET() : DesignRain(ReinholdRow("Reinhold (n=1,0)", 1.0)) { Derive(); }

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

void TNET::SetDesignRain(const TSpenden& row) {
  DesignRain = row;
  Coefficients = TAbflussbeiwerte::ForR15(DesignRain.R15());
}

std::string TNET::ExportHeader(std::string_view sep) const {
  return Header({"Nummer", "Name", "Variante", "Auftraggeber", "Datum", "HNA", "PSIa", "ZEBEV"},
                sep);
}

std::string TNET::ExportValues(std::string_view sep) const {
  const std::string date = DATUM.IsValid() ? DateToStr(DATUM.ToDateTime()) : std::string();
  return Join({NUMMER, Name(), VARIANTE, AUFTRAGGEBER, date, ExportNumber(HNA),
                 ExportNumber(PSIA), std::to_string(ZEBEV)},
                sep);
}

void TNET::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSNet;
  t.Append();
  PutString(t, "NUMMER", NUMMER);
  PutString(t, "PROJEKTNAME", PROJEKTNAME);
  PutString(t, "AUFTRAGGEBER", AUFTRAGGEBER);
  PutString(t, "VARIANTE", VARIANTE);
  t.SetUnchecked(t.FieldIndex("DATUM"), TValue(DATUM));
  PutFloat(t, "R15", 0.0);
  PutInt(t, "HNA", RoundToInt(HNA));
  PutFloat(t, "PSIA", PSIA);
  PutString(t, "ZEBEV", std::to_string(ZEBEV));
  PutBool(t, "NAM", NAM);
  PutFloat(t, "cS", cS);
  PutFloat(t, "cI", cI);
  PutFloat(t, "cM", cM);
  // The rain-water values go into the record as well: the node's editor shows and edits them
  // there, and LoadFields reads them back.
  PutString(t, "Regenreihe", DesignRain.Name);
  PutFloat(t, "CrBSB", CrBSB);
  PutFloat(t, "CRNH4", CRNH4);
  PutFloat(t, "CRPH", CRPH);
  PutFloat(t, "CRALK", CRALK);
  PutFloat(t, "dnBSB", dnBSB);
  PutFloat(t, "dnNH4", dnNH4);
  PutFloat(t, "crDO2", crDO2);
  PutFloat(t, "crT", crT);
  PutFloat(t, "mNN", mNN);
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

void TNET::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  const auto* o = dynamic_cast<const TNET*>(&other);
  if (!o || o == this) return;
  NUMMER = o->NUMMER;
  PROJEKTNAME = o->PROJEKTNAME;
  AUFTRAGGEBER = o->AUFTRAGGEBER;
  VARIANTE = o->VARIANTE;
  DATUM = o->DATUM;
  HNA = o->HNA;
  PSIA = o->PSIA;
  ZEBEV = o->ZEBEV;
  NAM = o->NAM;
  cS = o->cS;
  cI = o->cI;
  cM = o->cM;
  CrBSB = o->CrBSB;
  CRNH4 = o->CRNH4;
  CRPH = o->CRPH;
  CRALK = o->CRALK;
  dnBSB = o->dnBSB;
  dnNH4 = o->dnNH4;
  crDO2 = o->crDO2;
  crT = o->crT;
  mNN = o->mNN;
  crCSB = o->crCSB;
  ckCSB = o->ckCSB;
  ctAFS63 = o->ctAFS63;
  ckAFS63 = o->ckAFS63;
  DesignRain = o->DesignRain;
  Derive();
}

void TNET::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSNet;
  if (t.HasCurrent()) {
    NUMMER = t.AsString("NUMMER");
    PROJEKTNAME = t.AsString("PROJEKTNAME");
    AUFTRAGGEBER = t.AsString("AUFTRAGGEBER");
    VARIANTE = t.AsString("VARIANTE");
    DATUM = t.AsDate("DATUM");
    HNA = t.AsFloat("HNA");
    PSIA = t.AsFloat("PSIA");
    ZEBEV = static_cast<int>(ParseInteger(t.AsString("ZEBEV")).value_or(0));
    NAM = t.AsBoolean("NAM");
    cS = t.AsFloat("cS");
    cI = t.AsFloat("cI");
    cM = t.AsFloat("cM");
    CrBSB = t.AsFloat("CrBSB");
    CRNH4 = t.AsFloat("CRNH4");
    CRPH = t.AsFloat("CRPH");
    CRALK = t.AsFloat("CRALK");
    dnBSB = t.AsFloat("dnBSB");
    dnNH4 = t.AsFloat("dnNH4");
    crDO2 = t.AsFloat("crDO2");
    crT = t.AsFloat("crT");
    mNN = t.AsFloat("mNN");
  }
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
  Effluent.BSB = 5;
  Effluent.NH4 = 10;
  Effluent.AFS = TNET::AFSEffluent;
  Effluent.CSB = TNET::CSBEffluent;
  Effluent.PHQ = 7.4;
  Effluent.ALK = 2.8;
  Effluent.DO2 = 80;
}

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

void TKLG::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSKlg;
  t.Append();
  PutFloat(t, "BSB", Effluent.BSB);
  PutFloat(t, "NH4", Effluent.NH4);
  PutFloat(t, "AFS", TNET::AFSEffluent);
  PutFloat(t, "PH", Effluent.PHQ);
  PutFloat(t, "ALK", Effluent.ALK);
  PutFloat(t, "CSB", TNET::CSBEffluent);
  PutFloat(t, "O2Defizit", Effluent.DO2);
  t.Post();
}

void TKLG::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TKLG*>(&other); o && o != this) Effluent = o->Effluent;
}

void TKLG::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSKlg;
  if (!t.HasCurrent()) return;
  Effluent = TParameter{};
  Effluent.BSB = t.AsFloat("BSB");
  Effluent.NH4 = t.AsFloat("NH4");
  Effluent.PHQ = t.AsFloat("PH");
  Effluent.ALK = t.AsFloat("ALK");
  Effluent.AFS = TNET::AFSEffluent;
  Effluent.CSB = TNET::CSBEffluent;
  Effluent.DO2 = t.AsFloat("O2Defizit");
}

// --- TCON --------------------------------------------------------------------------------

void TCON::ResetRunState() {
  TElement::ResetRunState();
  DelayLine.clear();
  delayHead_ = 0;
}

std::string TCON::ExportHeader(std::string_view sep) const { return Header({"TF"}, sep); }
std::string TCON::ExportValues(std::string_view) const { return ExportNumber(TF); }

void TCON::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSCON;
  t.Append();
  PutFloat(t, "TF", TF);
  t.Post();
}

void TCON::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TCON*>(&other)) TF = o->TF;
}

void TCON::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (dm.CDSCON.HasCurrent()) TF = dm.CDSCON.AsFloat("TF");
}

// --- TAEO --------------------------------------------------------------------------------

namespace {

THRU MakeHRU(std::string name, double ae, double cn) {
  THRU u;
  u.Bezeichnung = std::move(name);
  u.AE = ae;
  u.CN = cn;
  return u;
}

}  // namespace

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

void TAEO::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSAEO;
  AppendKeyed(t, dm.CDSHyd);
  PutFloat(t, "kB", kB);
  PutFloat(t, "kD", kD);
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

void TAEO::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  const auto* o = dynamic_cast<const TAEO*>(&other);
  if (!o || o == this) return;
  kB = o->kB;
  kD = o->kD;
  HRUs.clear();
  for (const THRU& u : o->HRUs) HRUs.push_back(MakeHRU(u.Bezeichnung, u.AE, u.CN));
}

void TAEO::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (LocateKeyed(dm.CDSAEO, dm.CDSHyd)) {
    kB = dm.CDSAEO.AsFloat("kB");
    kD = dm.CDSAEO.AsFloat("kD");
  }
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
  if (const auto* o = dynamic_cast<const TAEK*>(&other)) Areas = o->Areas;
}

void TAEK::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  Areas = LoadAreas(dm);
}

}  // namespace lomira
