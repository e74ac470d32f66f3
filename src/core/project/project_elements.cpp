#include "project/project_elements.h"

#include <variant>

#include <fmt/format.h>

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/project_rows.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"

namespace lomira {

namespace {

// ------------------------------------------------------------------ member tables

// A field of a file row bound to a member of an element class (or of TESTInput).
template <class T>
using TMemberPtr = std::variant<double T::*, int T::*, bool T::*, std::string T::*>;

template <class T>
struct TMemberField {
  const char* name;
  TMemberPtr<T> member;
  int width = 0;  // text fields
};

template <class T>
using TMemberFields = std::vector<TMemberField<T>>;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

template <class T>
void AppendFieldDefs(TFieldList& list, const TMemberFields<T>& fields) {
  for (const TMemberField<T>& f : fields) {
    std::visit(Overloaded{[&](double T::*) { list.push_back(fld::Flt(f.name)); },
                          [&](int T::*) { list.push_back(fld::Int(f.name)); },
                          [&](bool T::*) { list.push_back(fld::Bool(f.name)); },
                          [&](std::string T::*) { list.push_back(fld::Str(f.name, f.width)); }},
               f.member);
  }
}

template <class T>
TFieldList FieldDefs(const TMemberFields<T>& fields) {
  TFieldList list;
  AppendFieldDefs(list, fields);
  return list;
}

template <class T>
void WriteMembers(const T& obj, const TMemberFields<T>& fields, TRowBuilder& b) {
  for (const TMemberField<T>& f : fields) {
    std::visit(Overloaded{[&](double T::*m) { b.Flt(f.name, obj.*m); },
                          [&](int T::*m) { b.Int(f.name, obj.*m); },
                          [&](bool T::*m) { b.Bool(f.name, obj.*m); },
                          [&](std::string T::*m) { b.Str(f.name, obj.*m); }},
               f.member);
  }
}

// Optional fields: a field the file lacks leaves the member as it is.
template <class T>
void ReadMembers(T& obj, const TMemberFields<T>& fields, const TRowReader& in) {
  for (const TMemberField<T>& f : fields) {
    std::visit([&](auto m) { in.Read(f.name, obj.*m); }, f.member);
  }
}

// EST fields beyond the documented row (the integer SO, SU, LO are declared there).
const TMemberFields<TESTInput>& EstExtraFields() {
  using I = TESTInput;
  static const TMemberFields<I> fields = {
      {"SOEH", &I::SOEH},
      {"SUEH", &I::SUEH},
      {"SUEH2", &I::SUEH2},
      {"N", &I::N},
      {"DIVERSITAETO", &I::DIVERSITAETO, 1},
      {"DIVERSITAETU", &I::DIVERSITAETU, 1},
      {"STRUKTURENO", &I::STRUKTURENO, 1},
      {"STRUKTURENU", &I::STRUKTURENU, 1},
      {"MAKROPHYTENO", &I::MAKROPHYTENO, 1},
      {"MAKROPHYTENU", &I::MAKROPHYTENU, 1},
      {"AUFUNDABO", &I::AUFUNDABO, 1},
      {"AUFUNDABU", &I::AUFUNDABU, 1},
      // Field names compare without regard to case: "AUFWANDER" would be the documented
      // integer field "Aufwander".
      {"AufwanderHindernisse", &I::AUFWANDER, 1},
      {"ZUSAMMENFLUESSEO", &I::ZUSAMMENFLUESSEO, 1},
      {"ZUSAMMENFLUESSEU", &I::ZUSAMMENFLUESSEU, 1},
      {"SUBSTRATO", &I::SUBSTRATO, 2},
      {"SUBSTRATU", &I::SUBSTRATU, 2},
      {"WBP_ERHOBEN", &I::WBP_ERHOBEN, 1},
      {"WBP1StrukturO", &I::WBP1StrukturO, 1},
      {"WBP1StrukturU", &I::WBP1StrukturU, 1},
      {"WBP1AufUndAb", &I::WBP1AufUndAb, 1},
      {"WBP1Aufwander", &I::WBP1Aufwander, 1},
  };
  return fields;
}

// The documented EST fields that map one to one onto the input.
const TMemberFields<TESTInput>& EstPlainFields() {
  using I = TESTInput;
  static const TMemberFields<I> fields = {
      {"KST", &I::KST},       {"BSO", &I::BSO},
      {"BWSP", &I::BWSP},     {"HB", &I::HB},
      {"HMNQ", &I::HMNQ},     {"VMNQ", &I::VMNQ},
      {"AEO", &I::AE0},       {"_MNQ", &I::SpendeMNQ},
      {"_HQ1", &I::SpendeHQ1}, {"LQUELL", &I::LQUELL},
      {"QUELLE", &I::QUELLE}, {"QUELLLAUF", &I::QUELLLAUF},
      {"TEMPORAER", &I::TEMPORAER}, {"ORGANISCH", &I::ORGANISCH},
      {"STAU", &I::STAU},     {"GUETE", &I::GUETE, 6},
      {"STRUKTUR", &I::STRUKTUR, 1}, {"EUTROPH", &I::EUTROPH, 1},
      {"SOLO", &I::SOLO},     {"SOLU", &I::SOLU},
      {"LEN", &I::LEN},       {"ZuflussO", &I::WBP1ZuflussO},
      {"ZuflussU", &I::WBP1ZuflussU}, {"Abflussdrosselung", &I::Abflussdrosselung},
      {"Salmoniden", &I::Salmoniden},
  };
  return fields;
}

const TMemberFields<TVFL>& VflFields() {
  static const TMemberFields<TVFL> fields = {{"Regen", &TVFL::Regen, 32}, {"FZ", &TVFL::FZ},
                                             {"KF", &TVFL::KF},          {"N", &TVFL::N},
                                             {"R", &TVFL::R},            {"D", &TVFL::D}};
  return fields;
}

const TMemberFields<TVBE>& VbeFields() {
  static const TMemberFields<TVBE> fields = {
      {"Regen", &TVBE::Regen, 32}, {"FZ", &TVBE::FZ},   {"FA", &TVBE::FA},   {"LS", &TVBE::LS},
      {"BS", &TVBE::BS},           {"M", &TVBE::M},     {"Z", &TVBE::Z},     {"KFS", &TVBE::KFS},
      {"KFB", &TVBE::KFB},         {"Vorreinigung", &TVBE::Vorreinigung}};
  return fields;
}

const TMemberFields<TVMU>& VmuFields() {
  static const TMemberFields<TVMU> fields = {{"Reihe", &TVMU::Regen, 32}, {"FZ", &TVMU::FZ},
                                             {"KF", &TVMU::KF}, {"L", &TVMU::L}, {"B", &TVMU::B},
                                             {"Z", &TVMU::Z},   {"M", &TVMU::M}};
  return fields;
}

const TMemberFields<TVRI>& VriFields() {
  static const TMemberFields<TVRI> fields = {
      {"Regen", &TVRI::Regen, 32}, {"FZ", &TVRI::FZ}, {"KF", &TVRI::KF}, {"LR", &TVRI::LR},
      {"BR", &TVRI::BR},           {"HR", &TVRI::HR}, {"SR", &TVRI::SR}, {"DI", &TVRI::DI},
      {"DA", &TVRI::DA},           {"AAUS", &TVRI::AAUS}, {"A", &TVRI::A}};
  return fields;
}

const TMemberFields<TVSC>& VscFields() {
  static const TMemberFields<TVSC> fields = {
      {"Regen", &TVSC::Regen, 32}, {"FZ", &TVSC::FZ}, {"KF", &TVSC::KF}, {"KFF", &TVSC::KFF},
      {"HR", &TVSC::HR},           {"DI", &TVSC::DI}, {"DA", &TVSC::DA}, {"HF", &TVSC::HF},
      {"HS", &TVSC::HS}};
  return fields;
}

const TMemberFields<TAEO>& AeoFields() {
  static const TMemberFields<TAEO> fields = {{"kB", &TAEO::kB}, {"kD", &TAEO::kD}};
  return fields;
}

// ------------------------------------------------------------------ field lists

using fld::Bool;
using fld::Date;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Nested;
using fld::Str;

constexpr const char* kKosFields[18] = {"R5m",  "R10m", "R15m", "R20m", "R30m", "R45m",
                                        "R60m", "R90m", "R2h",  "R3h",  "R4h",  "R6h",
                                        "R9h",  "R12h", "R18h", "R24h", "R48h", "R72h"};

std::string HourField(int h) { return "H" + std::to_string(h); }

TFieldList ParFields() {
  return {Str("Name", 32), Str("Art", 3), Flt("Q"),  Flt("BSB"), Flt("NH4"), Flt("AFS"),
          Flt("CSB"),      Flt("PH"),     Flt("ALK"), Flt("DO2"), Flt("xxx"), Flt("T")};
}

TFieldList KosFields() {
  TFieldList f = {Str("Name", 32)};
  for (const char* d : kKosFields) f.push_back(Flt(d));
  f.push_back(Flt("T"));
  return f;
}

TFieldList SwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  for (int h = 0; h <= 23; ++h) f.push_back(Flt(HourField(h)));
  return f;
}

TFieldList FwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  for (int m = 1; m <= 12; ++m) f.push_back(Flt(HourField(m)));
  return f;
}

TFieldList NetRowFields() {
  return {Str("NUMMER", 20), Str("PROJEKTNAME", 40), Str("AUFTRAGGEBER", 40), Str("VARIANTE", 40),
          Date("DATUM"), Flt("R15"), Flt("HNA"), Flt("PSIA"), Int("ZEBEV"), Bool("NAM"),
          Flt("cS"), Flt("cI"), Flt("cM"), Int("crCSB"), Int("ckCSB"), Int("ctAFS63"),
          Int("ckAFS63"), Flt("Temperatur"),
          Nested("KOS", KosFields()), Nested("SWGL", SwglFields()), Nested("FWGL", FwglFields()),
          Flt("mNN")};
}

TFieldList AesFields() {
  return {Str("Name", 32), Flt("AE"), Int("B"), Flt("fD"), Int("Kategorie")};
}

TFieldList KezRowFields() {
  return {Flt("AEK"), Int("B"), Flt("NGM"), Flt("Q1"), Flt("WS"), Flt("ED"), Flt("X"), Flt("QG"),
          Flt("AG"), Flt("BG"), Flt("QF"), Flt("PQRT24"), Flt("PSI"), Flt("TF"), Flt("PSIe"),
          Int("SWGL"), Int("FWGL"), Flt("K"), Int("N"), Flt("PSIa"), Flt("MV"), Flt("BV"),
          Nested("AES", AesFields()), Flt("O2Defizit")};
}

TFieldList EstRowFields() {
  TFieldList f = {
      Flt("KST"), Flt("BSO"), Flt("BWSP"), Flt("HB"), Flt("HMNQ"), Flt("VMNQ"), Flt("AEO"),
      Flt("_MNQ"), Flt("_HQ1"), Flt("LQUELL"), Bool("QUELLE"), Bool("QUELLLAUF"),
      Bool("TEMPORAER"), Bool("ORGANISCH"), Bool("STAU"), Str("GUETE", 6),
      Str("STRUKTUR", 1), Str("EUTROPH", 1), Flt("SOLO"), Flt("SOLU"), Flt("LEN"), Int("SO"),
      Int("SU"), Int("LO"), Int("StrukturO"), Int("StrukturU"), Bool("ZuflussO"),
      Bool("ZuflussU"), Int("AufUndAb"), Int("Aufwander"), Flt("X"),
      Bool("Abflussdrosselung"), Flt("QD"), Int("Volumen"), Int("Lage"), Bool("Salmoniden")};
  AppendFieldDefs(f, EstExtraFields());
  return f;
}

TFieldList BauRowFields() {
  return {Flt("QD"), Int("V"), Bool("Nebenschluss"), Flt("MaxQKUE"), Flt("O2DefizitBUE"),
          Flt("O2DefizitKUE"), Flt("Ased"), Flt("rkrit"), Flt("xDI"),
          Nested("EST", EstRowFields()), Nested("OMA", {Flt("N"), Str("ART", 60)})};
}

TFieldList AeoRowFields() {
  TFieldList f = FieldDefs(AeoFields());
  f.push_back(Nested("HRU", {Str("Bezeichnung", 32), Flt("AE"), Flt("CN")}));
  return f;
}

// ------------------------------------------------------------------ writing

// A PAR row below HYD. The substance values are given in field order.
struct TParValues {
  double Q = 0, BSB = 0, NH4 = 0, AFS = 0, CSB = 0, PH = 0, ALK = 0, DO2 = 0;
};

enum TParParts : unsigned { kParQ = 1, kParDO2 = 2, kParXxx = 4, kParT = 8 };

void AppendPar(TTable& par, const char* art, const TParValues& v, unsigned parts, double t = 0) {
  TRowBuilder b(par);
  b.Str("Art", art);
  if (parts & kParQ) b.Flt("Q", v.Q);
  b.Flt("BSB", v.BSB).Flt("NH4", v.NH4).Flt("AFS", v.AFS).Flt("CSB", v.CSB).Flt("PH", v.PH).Flt("ALK", v.ALK);
  if (parts & kParDO2) b.Flt("DO2", v.DO2);
  if (parts & kParXxx) b.Flt("xxx", 0);
  if (parts & kParT) b.Flt("T", t);
  b.AppendTo(par);
}

TParValues FromParameter(const TParameter& p) {
  return {p.Q, p.BSB, p.NH4, p.AFS, p.CSB, p.PHQ, p.ALK, p.DO2};
}

void AppendAreas(TTable& aes, const std::vector<TAE>& areas) {
  for (const TAE& a : areas) {
    TRowBuilder r(aes);
    r.Str("Name", a.Bezeichnung).Flt("AE", a.AE).Int("B", a.B).Flt("fD", a.PSIm).Int("Kategorie", a.Kategorie);
    r.AppendTo(aes);
  }
}

void WriteNet(const TNET& n, const TK7Model& model, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested("NET");
  TRowBuilder b(rows);
  b.Str("NUMMER", n.NUMMER)
      .Str("PROJEKTNAME", n.PROJEKTNAME)
      .Str("AUFTRAGGEBER", n.AUFTRAGGEBER)
      .Str("VARIANTE", n.VARIANTE)
      .Flt("HNA", n.HNA)
      .Flt("PSIA", n.PSIA)
      .Int("ZEBEV", n.ZEBEV)
      .Bool("NAM", n.NAM)
      .Flt("cS", n.cS)
      .Flt("cI", n.cI)
      .Flt("cM", n.cM)
      .Int("crCSB", n.crCSB)
      .Int("ckCSB", n.ckCSB)
      .Int("ctAFS63", n.ctAFS63)
      .Int("ckAFS63", n.ckAFS63)
      .Flt("Temperatur", n.crT)
      .Flt("mNN", n.mNN);
  if (n.DATUM.IsValid()) b.Set("DATUM", TValue(n.DATUM));

  TTable& kos = b.Nested("KOS");
  TRowBuilder k(kos);
  k.Str("Name", n.DesignRain.Name).Flt("T", n.DesignRain.n);
  for (std::size_t i = 0; i < n.DesignRain.R.size(); ++i) k.Flt(kKosFields[i], n.DesignRain.R[i]);
  k.AppendTo(kos);

  TTable& sw = b.Nested("SWGL");
  for (int i = 0; i < model.SWGanglinien.Count(); ++i) {
    const TSWGanglinie& g = model.SWGanglinien.Item(i);
    TRowBuilder r(sw);
    r.Int("Nr", i).Str("Name", g.Name);
    for (int h = 0; h < 24; ++h) r.Flt(HourField(h), g.H[static_cast<std::size_t>(h)]);
    r.AppendTo(sw);
  }
  TTable& fw = b.Nested("FWGL");
  for (int i = 0; i < model.FWGanglinien.Count(); ++i) {
    const TFWGanglinie& g = model.FWGanglinien.Item(i);
    TRowBuilder r(fw);
    r.Int("Nr", i).Str("Name", g.Name);
    for (int m = 1; m <= 12; ++m) r.Flt(HourField(m), g.H[static_cast<std::size_t>(m - 1)]);
    r.AppendTo(fw);
  }
  b.AppendTo(rows);

  TTable& par = hyd.Nested("PAR");
  // DO2 carries the entered deficit in % (the node keeps the derived mg/l in CR).
  TParValues cr = FromParameter(n.CR);
  cr.DO2 = n.crDO2;
  AppendPar(par, "CR", cr, kParDO2 | kParT, n.crT);
  AppendPar(par, "CDN", FromParameter(n.dN), 0);
}

void WriteNetz(const TKEZ& k, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested("KEZ");
  TRowBuilder b(rows);
  b.Flt("AEK", SumAreas(k.Areas).AEK)
      .Int("B", 0)
      .Flt("NGM", k.NGM)
      .Flt("Q1", k.Q1)
      .Flt("WS", k.WS)
      .Flt("ED", k.ED)
      .Flt("X", k.X)
      .Flt("QG", k.QG)
      .Flt("AG", k.AG)
      .Flt("BG", k.BG)
      .Flt("QF", k.QF)
      .Flt("PQRT24", k.PQRT24)
      .Flt("PSI", k.PSI)
      .Flt("TF", k.TF)
      .Flt("PSIe", k.PSIb)
      .Int("SWGL", k.SWGL)
      .Int("FWGL", k.FWGL)
      .Flt("K", k.K)
      .Int("N", k.N)
      .Flt("PSIa", k.PSIa)
      .Flt("MV", k.MV)
      .Flt("BV", k.BV)
      .Flt("O2Defizit", k.O2Defizit);
  AppendAreas(b.Nested("AES"), k.Areas);
  b.AppendTo(rows);
  TTable& par = hyd.Nested("PAR");
  AppendPar(par, "CH", FromParameter(k.CH), kParXxx | kParT, k.chT);
  AppendPar(par, "CG", FromParameter(k.CG), kParXxx | kParT, k.cgT);
}

// The pH a discharge point stores: its background pH lowered by the eutrophication raise.
double StoredBackgroundPH(const TEST& e) { return e.PH - e.EutrophPHRaise(); }

std::optional<int> DigitValue(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

void WriteStructure(const TBauwerk& s, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested("BAU");
  TRowBuilder b(rows);
  b.Flt("QD", s.QM)
      .Int("V", s.V)
      .Bool("Nebenschluss", s.Nebenschluss)
      .Flt("MaxQKUE", s.MaxQKUE)
      .Flt("O2DefizitBUE", s.O2DefizitBUE)
      .Flt("O2DefizitKUE", s.O2DefizitKUE)
      .Flt("Ased", s.Ased)
      .Flt("rkrit", s.rkrit)
      .Flt("xDI", s.xDI);
  if (const auto* oma = dynamic_cast<const TOMA*>(&s)) {
    TTable& o = b.Nested("OMA");
    TRowBuilder r(o);
    r.Flt("N", oma->N).Str("ART", oma->ART);
    r.AppendTo(o);
    AppendPar(hyd.Nested("PAR"), "ETA", FromParameter(oma->Treatment), kParQ | kParDO2 | kParXxx);
  }
  if (const auto* est = dynamic_cast<const TEST*>(&s)) {
    const TESTInput& in = *est;
    TTable& t = b.Nested("EST");
    TRowBuilder r(t);
    WriteMembers(in, EstPlainFields(), r);
    r.Int("SO", in.SO).Int("SU", in.SU).Int("LO", in.LO).Flt("X", in.X).Int("Lage", in.LAGE);
    // The recolonisation values are digits in the input; a text that is none ("?") is
    // carried by the text field alone.
    const std::pair<const char*, const std::string*> digits[] = {
        {"StrukturO", &in.WBP1StrukturO}, {"StrukturU", &in.WBP1StrukturU},
        {"AufUndAb", &in.WBP1AufUndAb}, {"Aufwander", &in.WBP1Aufwander}};
    for (const auto& [field, text] : digits) {
      if (auto v = DigitValue(*text)) r.Int(field, *v);
    }
    WriteMembers(in, EstExtraFields(), r);
    r.AppendTo(t);
    const TParValues vb{0, in.BSB, in.NH4, in.AFS, in.CSB, StoredBackgroundPH(*est), in.ALK,
                        est->Background.DO2};
    AppendPar(hyd.Nested("PAR"), "VB", vb, kParDO2 | kParXxx | kParT, in.T);
  }
  b.AppendTo(rows);
}

template <class T>
void WriteOwnRow(const T& e, const TMemberFields<T>& fields, const char* nested, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested(nested);
  TRowBuilder b(rows);
  WriteMembers(e, fields, b);
  b.AppendTo(rows);
}

void WriteTypeRows(const TElement& e, const TK7Model& model, TRowBuilder& hyd) {
  if (const auto* n = dynamic_cast<const TNET*>(&e)) return WriteNet(*n, model, hyd);
  if (const auto* r = dynamic_cast<const TREG*>(&e)) {
    TTable& rows = hyd.Nested("REG");
    TRowBuilder b(rows);
    b.Str("FileName", r->FileName);
    return b.AppendTo(rows);
  }
  if (const auto* c = dynamic_cast<const TCON*>(&e)) {
    TTable& rows = hyd.Nested("CON");
    TRowBuilder b(rows);
    b.Flt("TF", c->TF);
    return b.AppendTo(rows);
  }
  if (const auto* k = dynamic_cast<const TKEZ*>(&e)) return WriteNetz(*k, hyd);
  if (const auto* s = dynamic_cast<const TBauwerk*>(&e)) return WriteStructure(*s, hyd);
  if (const auto* k = dynamic_cast<const TKLG*>(&e)) {
    return AppendPar(hyd.Nested("PAR"), "ETA", FromParameter(k->Effluent), kParDO2);
  }
  if (const auto* a = dynamic_cast<const TAEO*>(&e)) {
    TTable& rows = hyd.Nested("AEO");
    TRowBuilder b(rows);
    WriteMembers(*a, AeoFields(), b);
    TTable& hru = b.Nested("HRU");
    for (const THRU& u : a->HRUs) {
      TRowBuilder r(hru);
      r.Str("Bezeichnung", u.Bezeichnung).Flt("AE", u.AE).Flt("CN", u.CN);
      r.AppendTo(hru);
    }
    return b.AppendTo(rows);
  }
  if (const auto* a = dynamic_cast<const TAEK*>(&e)) return AppendAreas(hyd.Nested("AES"), a->Areas);
  if (const auto* v = dynamic_cast<const TVFL*>(&e)) return WriteOwnRow(*v, VflFields(), "VFL", hyd);
  if (const auto* v = dynamic_cast<const TVBE*>(&e)) return WriteOwnRow(*v, VbeFields(), "VBE", hyd);
  if (const auto* v = dynamic_cast<const TVMU*>(&e)) return WriteOwnRow(*v, VmuFields(), "VMU", hyd);
  if (const auto* v = dynamic_cast<const TVRI*>(&e)) return WriteOwnRow(*v, VriFields(), "VRI", hyd);
  if (const auto* v = dynamic_cast<const TVSC*>(&e)) return WriteOwnRow(*v, VscFields(), "VSC", hyd);
}

// ------------------------------------------------------------------ reading

// Reads the rows of one component; the first problem (a value of the wrong kind) is kept.
class TComponentReader {
 public:
  TComponentReader(TK7Model& model, const TTable& hyd) : model_(model), hyd_(hyd, 0, &problem_) {}

  const std::string& Problem() const { return problem_; }

  void Read(TElement& e) {
    e.Sum.RW = hyd_.Flt("RW");
    e.Sum.HW = hyd_.Flt("HW");
    e.Sum.GELAENDE = hyd_.Flt("GELAENDE");
    e.Sum.STRASSE = hyd_.Str("STRASSE");
    e.Memo = SplitLines(hyd_.Str("MEMO"));
    e.Script = SplitLines(hyd_.Str("Script"));
    e.ScriptActive = hyd_.Bool("ScriptAktiv");

    if (auto* n = dynamic_cast<TNET*>(&e)) return ReadNet(*n);
    if (auto* r = dynamic_cast<TREG*>(&e)) {
      if (auto row = First("REG")) r->FileName = row->Str("FileName");
      return;
    }
    if (auto* c = dynamic_cast<TCON*>(&e)) {
      if (auto row = First("CON")) c->TF = row->Flt("TF");
      return;
    }
    if (auto* k = dynamic_cast<TKEZ*>(&e)) return ReadNetz(*k);
    if (auto* s = dynamic_cast<TBauwerk*>(&e)) return ReadStructure(*s);
    if (auto* k = dynamic_cast<TKLG*>(&e)) {
      if (auto row = Par("ETA")) {
        TParameter& p = k->Effluent;
        p = TParameter{};
        p.BSB = row->Flt("BSB");
        p.NH4 = row->Flt("NH4");
        p.PHQ = row->Flt("PH");
        p.ALK = row->Flt("ALK");
        p.DO2 = row->Flt("DO2");
        p.AFS = TNET::AFSEffluent;
        p.CSB = TNET::CSBEffluent;
      }
      return;
    }
    if (auto* a = dynamic_cast<TAEO*>(&e)) return ReadNaturalCatchment(*a);
    if (auto* a = dynamic_cast<TAEK*>(&e)) {
      if (const TTable* aes = hyd_.Nested("AES")) a->Areas = Areas(*aes);
      return;
    }
    if (auto* v = dynamic_cast<TVFL*>(&e)) return ReadOwnRow(*v, VflFields(), "VFL");
    if (auto* v = dynamic_cast<TVBE*>(&e)) return ReadOwnRow(*v, VbeFields(), "VBE");
    if (auto* v = dynamic_cast<TVMU*>(&e)) return ReadOwnRow(*v, VmuFields(), "VMU");
    if (auto* v = dynamic_cast<TVRI*>(&e)) return ReadOwnRow(*v, VriFields(), "VRI");
    if (auto* v = dynamic_cast<TVSC*>(&e)) return ReadOwnRow(*v, VscFields(), "VSC");
  }

 private:
  // The first row of a nested table of row `of`, or nothing.
  std::optional<TRowReader> First(const char* nested, const TRowReader* of = nullptr) {
    const TTable* t = (of ? *of : hyd_).Nested(nested);
    if (!t || t->TotalCount() == 0) return std::nullopt;
    return TRowReader(*t, 0, &problem_);
  }

  // The first PAR row with the given Art, or nothing.
  std::optional<TRowReader> Par(const char* art) {
    const TTable* par = hyd_.Nested("PAR");
    if (!par) return std::nullopt;
    const std::vector<int> rows = RowsWithArt(*par, art);
    if (rows.empty()) return std::nullopt;
    return TRowReader(*par, rows.front(), &problem_);
  }

  std::vector<TAE> Areas(const TTable& aes) {
    std::vector<TAE> areas;
    for (int i = 0; i < aes.TotalCount(); ++i) {
      const TRowReader r(aes, i, &problem_);
      TAE a;
      a.Bezeichnung = r.Str("Name");
      a.AE = r.Flt("AE");
      a.B = r.Int("B");
      // Files of some versions name the reduction factor PSIm.
      a.PSIm = r.Has("PSIm") ? r.Flt("PSIm") : r.Flt("fD");
      a.Kategorie = r.Int("Kategorie", 2);
      areas.push_back(std::move(a));
    }
    return areas;
  }

  void ReadNet(TNET& n) {
    if (auto row = First("NET")) {
      const TRowReader& r = *row;
      n.NUMMER = r.Str("NUMMER");
      n.PROJEKTNAME = r.Str("PROJEKTNAME");
      n.AUFTRAGGEBER = r.Str("AUFTRAGGEBER");
      n.VARIANTE = r.Str("VARIANTE");
      n.DATUM = r.OptDate("DATUM").value_or(TDatum{});
      n.HNA = r.Flt("HNA");
      n.PSIA = r.Flt("PSIA");
      n.ZEBEV = r.Int("ZEBEV");
      n.NAM = r.Bool("NAM");
      n.cS = r.Flt("cS");
      n.cI = r.Flt("cI");
      n.cM = r.Flt("cM");
      r.Read("crCSB", n.crCSB);
      r.Read("ckCSB", n.ckCSB);
      r.Read("ctAFS63", n.ctAFS63);
      r.Read("ckAFS63", n.ckAFS63);
      r.Read("Temperatur", n.crT);
      r.Read("mNN", n.mNN);
      if (auto kos = First("KOS", &r)) {
        TSpenden rain;
        rain.Name = kos->Str("Name");
        rain.n = n.DesignRain.n;
        kos->Read("T", rain.n);
        for (std::size_t i = 0; i < rain.R.size(); ++i) rain.R[i] = kos->Flt(kKosFields[i]);
        n.SetDesignRain(rain);
      }
      ReadHydrographs(r);
    }
    if (auto cr = Par("CR")) {
      n.CrBSB = cr->Flt("BSB");
      n.CRNH4 = cr->Flt("NH4");
      n.CRPH = cr->Flt("PH");
      n.CRALK = cr->Flt("ALK");
      n.crDO2 = cr->Flt("DO2");
    }
    if (auto cdn = Par("CDN")) {
      n.dnBSB = cdn->Flt("BSB");
      n.dnNH4 = cdn->Flt("NH4");
    }
    n.Derive();
  }

  // The hydrograph lists of the NET row replace the model's when the file has any.
  void ReadHydrographs(const TRowReader& net) {
    if (const TTable* sw = net.Nested("SWGL"); sw && sw->TotalCount() > 0) {
      TSWGanglinien list;
      for (int i = 0; i < sw->TotalCount(); ++i) {
        const TRowReader r(*sw, i, &problem_);
        TSWGanglinie g;
        g.Name = r.Str("Name");
        for (int h = 0; h < 24; ++h) g.H[static_cast<std::size_t>(h)] = r.Flt(HourField(h));
        list.Append(std::move(g));
      }
      model_.SWGanglinien = std::move(list);
    }
    if (const TTable* fw = net.Nested("FWGL"); fw && fw->TotalCount() > 0) {
      TFWGanglinien list;
      for (int i = 0; i < fw->TotalCount(); ++i) {
        const TRowReader r(*fw, i, &problem_);
        TFWGanglinie g;
        g.Name = r.Str("Name");
        for (int m = 1; m <= 12; ++m) g.H[static_cast<std::size_t>(m - 1)] = r.Flt(HourField(m));
        list.Append(std::move(g));
      }
      model_.FWGanglinien = std::move(list);
    }
  }

  static TParameter Concentrations(const TRowReader& r) {
    TParameter p;
    p.BSB = r.Flt("BSB");
    p.NH4 = r.Flt("NH4");
    p.AFS = r.Flt("AFS");
    p.CSB = r.Flt("CSB");
    p.PHQ = r.Flt("PH");
    // The alkalinity of a wastewater follows from its pH.
    p.ALK = TKEZ::AlkalinityFromPH(p.PHQ);
    return p;
  }

  void ReadNetz(TKEZ& k) {
    if (auto row = First("KEZ")) {
      const TRowReader& r = *row;
      k.AEK = r.Flt("AEK");
      k.B = r.Int("B");
      k.NGM = r.Flt("NGM");
      k.Q1 = r.Flt("Q1");
      k.WS = r.Flt("WS");
      k.ED = r.Flt("ED");
      k.X = r.Flt("X");
      k.QG = r.Flt("QG");
      k.AG = r.Flt("AG");
      k.BG = r.Flt("BG");
      k.QF = r.Flt("QF");
      k.PQRT24 = r.Flt("PQRT24");
      k.TF = r.Flt("TF");
      k.PSIb = r.Flt("PSIe");
      k.SWGL = r.Int("SWGL");
      k.FWGL = r.Int("FWGL");
      k.K = r.Flt("K");
      k.N = r.Int("N");
      k.PSIa = r.Flt("PSIa");
      k.MV = r.Flt("MV");
      k.BV = r.Flt("BV");
      r.Read("O2Defizit", k.O2Defizit);
      const TTable* aes = r.Nested("AES");
      k.Areas = aes ? Areas(*aes) : std::vector<TAE>{};
      // A net stored without sub-area rows keeps its area as one sub-area.
      if (k.Areas.empty() && k.AEK > 0) k.Areas.push_back(TAE{" ", k.AEK, k.B, 1.0, 2});
    }
    const TTable* par = hyd_.Nested("PAR");
    for (int i = 0; par && i < par->TotalCount(); ++i) {
      const TRowReader r(*par, i, &problem_);
      const bool domestic = r.Str("Art") == "CH";
      (domestic ? k.CH : k.CG) = Concentrations(r);
      r.Read("T", domestic ? k.chT : k.cgT);
    }
  }

  void ReadStructure(TBauwerk& s) {
    if (auto row = First("BAU")) {
      const TRowReader& r = *row;
      s.QM = r.Flt("QD");
      s.V = r.Int("V");
      s.Nebenschluss = r.Bool("Nebenschluss");
      s.MaxQKUE = r.Flt("MaxQKUE");
      s.O2DefizitBUE = r.Flt("O2DefizitBUE");
      s.O2DefizitKUE = r.Flt("O2DefizitKUE");
      r.Read("Ased", s.Ased);
      s.rkrit = r.Flt("rkrit");
      s.xDI = r.Flt("xDI");
      if (auto* oma = dynamic_cast<TOMA*>(&s)) ReadMeasure(*oma, r);
      if (auto* est = dynamic_cast<TEST*>(&s)) ReadDischargePoint(*est, r);
    }
    // A storm overflow passes any flow to its KÜ, whatever a file says.
    if (dynamic_cast<TRU*>(&s)) s.MaxQKUE = 999999;
  }

  void ReadMeasure(TOMA& oma, const TRowReader& bau) {
    if (auto row = First("OMA", &bau)) {
      oma.N = row->Flt("N");
      oma.ART = row->Str("ART");
    }
    if (auto eta = Par("ETA")) {
      TParameter& p = oma.Treatment;
      p = TParameter{};
      p.BSB = eta->Flt("BSB");
      p.NH4 = eta->Flt("NH4");
      p.AFS = eta->Flt("AFS");
      p.CSB = eta->Flt("CSB");
      p.PHQ = eta->Flt("PH");
      p.ALK = eta->Flt("ALK");
      p.DO2 = eta->Flt("DO2");
    }
    oma.Treatment.Q = oma.QM;
  }

  void ReadDischargePoint(TEST& est, const TRowReader& bau) {
    TESTInput& in = est;
    if (auto row = First("EST", &bau)) {
      const TRowReader& r = *row;
      for (const auto& f : EstPlainFields()) {
        std::visit(Overloaded{[&](double TESTInput::*m) { in.*m = r.Flt(f.name); },
                              [&](int TESTInput::*m) { in.*m = r.Int(f.name); },
                              [&](bool TESTInput::*m) { in.*m = r.Bool(f.name); },
                              [&](std::string TESTInput::*m) { in.*m = r.Str(f.name); }},
                   f.member);
      }
      r.Read("SO", in.SO);
      r.Read("SU", in.SU);
      r.Read("LO", in.LO);
      in.X = r.Flt("X", 0.1);  // a blank x is 0.1
      r.Read("Lage", in.LAGE);
      const std::pair<const char*, std::string*> digits[] = {
          {"StrukturO", &in.WBP1StrukturO}, {"StrukturU", &in.WBP1StrukturU},
          {"AufUndAb", &in.WBP1AufUndAb}, {"Aufwander", &in.WBP1Aufwander}};
      for (const auto& [field, text] : digits) {
        const std::optional<int> v = r.OptInt(field);
        *text = v ? std::to_string(*v) : std::string();
      }
      ReadMembers(in, EstExtraFields(), r);  // the texts, when present, win over the digits
    }
    if (auto vb = Par("VB")) {
      in.BSB = vb->Flt("BSB");
      in.NH4 = vb->Flt("NH4");
      in.AFS = vb->Flt("AFS");
      in.CSB = vb->Flt("CSB");
      in.ALK = vb->Flt("ALK");
      vb->Read("T", in.T);
      // Stored lowered by the eutrophication raise (the EUTROPH of the EST row is read).
      in.PH = vb->Flt("PH") + est.EutrophPHRaise();
    }
  }

  void ReadNaturalCatchment(TAEO& a) {
    auto row = First("AEO");
    if (!row) return;
    ReadMembers(a, AeoFields(), *row);
    if (const TTable* hru = row->Nested("HRU")) {
      a.HRUs.clear();
      for (int i = 0; i < hru->TotalCount(); ++i) {
        const TRowReader r(*hru, i, &problem_);
        THRU u;
        u.Bezeichnung = r.Str("Bezeichnung");
        u.AE = r.Flt("AE");
        u.CN = r.Flt("CN");
        a.HRUs.push_back(std::move(u));
      }
    }
  }

  template <class T>
  void ReadOwnRow(T& e, const TMemberFields<T>& fields, const char* nested) {
    if (auto row = First(nested)) ReadMembers(e, fields, *row);
  }

  TK7Model& model_;
  std::string problem_;
  TRowReader hyd_;
};

}  // namespace

TFieldList HydPacketFields() {
  return {Str("VON", 32), Str("BIS", 32), Str("TYP", 3), Flt("RW"), Flt("HW"), Flt("GELAENDE"),
          Str("MEMO", 512), Str("STRASSE", 32), Memo("Script"), Bool("ScriptAktiv"),
          Nested("NET", NetRowFields()), Nested("REG", {Str("FileName", 256)}),
          Nested("BAU", BauRowFields()), Nested("CON", {Flt("TF")}),
          Nested("KEZ", KezRowFields()), Nested("PAR", ParFields()),
          // Rows of the components the documented form has none for.
          Nested("AES", AesFields()), Nested("AEO", AeoRowFields()),
          Nested("VFL", FieldDefs(VflFields())), Nested("VBE", FieldDefs(VbeFields())),
          Nested("VMU", FieldDefs(VmuFields())), Nested("VRI", FieldDefs(VriFields())),
          Nested("VSC", FieldDefs(VscFields()))};
}

void WriteComponentRows(const TCadShape& shape, const TK7Model& model, TTable& hyd) {
  TRowBuilder b(hyd);
  if (const TElement* e = ElementOf(&shape)) {
    b.Flt("RW", e->Sum.RW)
        .Flt("HW", e->Sum.HW)
        .Flt("GELAENDE", e->Sum.GELAENDE)
        .Str("MEMO", JoinLines(e->Memo))
        .Str("STRASSE", e->Sum.STRASSE)
        .Str("Script", JoinLines(e->Script))
        .Bool("ScriptAktiv", e->ScriptActive);
    WriteTypeRows(*e, model, b);
  }
  b.AppendTo(hyd);
}

TResult<void> ReadComponentRows(TK7Model& model, TCadShape& shape, const TTable* hyd) {
  TElement* e = ElementOf(&shape);
  if (!e || !hyd || hyd->TotalCount() == 0) return {};
  TComponentReader reader(model, *hyd);
  reader.Read(*e);
  if (!reader.Problem().empty()) return Fehler(TFehlerKind::Syntax, reader.Problem());
  return {};
}

void FinishProjectRead(TK7Model& model) {
  model.Loading = false;
  model.ModificationCount = 0;
  if (!model.CurrentNet()) return;
  model.SelectEntry(model.Items(0));
  model.DesignSystem();
}

}  // namespace lomira
