/*
 * Converts each model component to and from one row of a nested packet table and its per-type
 * sub-tables. HydPacketFields declares the columns, WriteComponentRows fills a row from a shape's
 * element, and ReadComponentRows reads a row back through TComponentReader. For both writing and
 * reading, the common fields (coordinates, memo, script) come first, then a dispatch by dynamic
 * type selects the nested rows. The field names in the lists, writers and readers must agree,
 * because rows are looked up by name. Reading keeps only the first problem of a component and
 * reports it as a syntax error; FinishProjectRead ends the load.
 */
#include "project/project_elements.h"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/bound_rows.h"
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

// Calls f with the structure as its kind (the kinds have binding tables of their own).
template <class S, class F>
void WithStructureKind(S& s, F&& f) {
  using Est = std::conditional_t<std::is_const_v<S>, const TEST, TEST>;
  using Oma = std::conditional_t<std::is_const_v<S>, const TOMA, TOMA>;
  using Ebw = std::conditional_t<std::is_const_v<S>, const TEBW, TEBW>;
  // The casts are tried in the order EST, OMA, EBW, and the first match alone is passed to f. A
  // structure of none of these kinds leaves f uncalled.
  if (auto* e = dynamic_cast<Est*>(&s)) return f(*e);
  if (auto* o = dynamic_cast<Oma*>(&s)) return f(*o);
  if (auto* w = dynamic_cast<Ebw*>(&s)) return f(*w);
}

// ------------------------------------------------------------------ field lists

using fld::Bool;
using fld::Date;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Nested;
using fld::Str;

// The writer and reader index this array by position in DesignRain.R, so entry i names the field
// that holds R[i].
constexpr const char* kKosFields[18] = {"R5m",  "R10m", "R15m", "R20m", "R30m", "R45m",
                                        "R60m", "R90m", "R2h",  "R3h",  "R4h",  "R6h",
                                        "R9h",  "R12h", "R18h", "R24h", "R48h", "R72h"};

// Gives "H0" to "H23" for the daily hydrograph hours, and "H1" to "H12" for the months of the
// yearly one, so both lists share the naming.
std::string HourField(int h) { return fmt::format("H{}", h); }

TFieldList ParFields() {
  return {Str("Name", 32), Str("Art", 3), Flt("Q"),  Flt("BSB"), Flt("NH4"), Flt("AFS"),
          Flt("CSB"),      Flt("PH"),     Flt("ALK"), Flt("DO2"), Flt("xxx"), Flt("T")};
}

// One KOS row holds the rain name, one field per duration in kKosFields, and T, which the reader
// stores into the rain's n.
TFieldList KosFields() {
  TFieldList f = {Str("Name", 32)};
  for (const char* d : kKosFields) f.push_back(Flt(d));
  f.push_back(Flt("T"));
  return f;
}

// Nr is the list position at writing time. Hours 0 to 23 each have their own field, giving 26
// fields in total.
TFieldList SwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  for (int h = 0; h <= 23; ++h) f.push_back(Flt(HourField(h)));
  return f;
}

// Month m is stored in field "H<m>" and in H[m-1], so "H1" holds the first array entry.
TFieldList FwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  for (int m = 1; m <= 12; ++m) f.push_back(Flt(HourField(m)));
  return f;
}

// The fixed fields come first, and the fields of TNET's binding table, added under the tag "NET",
// follow them.
TFieldList NetRowFields() {
  TFieldList f = {Str("NUMMER", 20), Str("PROJEKTNAME", 40), Str("AUFTRAGGEBER", 40),
                  Str("VARIANTE", 40), Date("DATUM"), Flt("R15"), Flt("HNA"), Flt("PSIA"),
                  Int("ZEBEV"), Bool("NAM"), Flt("cS"), Flt("cI"), Flt("cM"), Int("crCSB"),
                  Int("ckCSB"), Int("ctAFS63"), Int("ckAFS63"), Flt("Temperatur"),
                  Nested("KOS", KosFields()), Nested("SWGL", SwglFields()),
                  Nested("FWGL", FwglFields()), Flt("mNN")};
  AppendBoundFields(f, TNET::Bindings(), "NET");
  return f;
}

TFieldList AesFields() {
  return {Str("Name", 32), Flt("AE"), Int("B"), Flt("fD"), Int("Kategorie")};
}

TFieldList KezRowFields() {
  TFieldList f = {Flt("AEK"), Int("B"), Flt("NGM"), Flt("Q1"), Flt("WS"), Flt("ED"), Flt("X"),
                  Flt("QG"), Flt("AG"), Flt("BG"), Flt("QF"), Flt("PQRT24"), Flt("PSI"),
                  Flt("TF"), Flt("PSIe"), Int("SWGL"), Int("FWGL"), Flt("K"), Int("N"),
                  Flt("PSIa"), Flt("MV"), Flt("BV"), Nested("AES", AesFields()),
                  Flt("O2Defizit")};
  AppendBoundFields(f, TKEZ::Bindings(), "KEZ");
  return f;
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
  AppendBoundFields(f, TEST::Bindings(), "EST");
  return f;
}

// A BAU row declares the bound fields of all three structure kinds, since a single packet serves
// EBW, OMA and EST. The nested OMA row adds N and ART to the OMA bindings.
TFieldList BauRowFields() {
  TFieldList oma = {Flt("N"), Str("ART", 60)};
  AppendBoundFields(oma, TOMA::Bindings(), "OMA");
  TFieldList f = {Flt("QD"), Int("V"), Bool("Nebenschluss"), Flt("MaxQKUE"), Flt("O2DefizitBUE"),
                  Flt("O2DefizitKUE"), Flt("Ased"), Flt("rkrit"), Flt("xDI"),
                  Nested("EST", EstRowFields()), Nested("OMA", oma)};
  AppendBoundFields(f, TEBW::Bindings(), "BAU");
  AppendBoundFields(f, TOMA::Bindings(), "BAU");
  AppendBoundFields(f, TEST::Bindings(), "BAU");
  return f;
}

TFieldList AeoRowFields() {
  TFieldList f = BoundFields(TAEO::Bindings(), "AEO");
  f.push_back(Nested("HRU", {Str("Bezeichnung", 32), Flt("AE"), Flt("CN")}));
  return f;
}

// ------------------------------------------------------------------ writing

void AppendAreas(TTable& aes, const std::vector<TAE>& areas) {
  // Each area becomes one row. PSIm is written as "fD", and Areas accepts either name when
  // reading.
  for (const TAE& a : areas) {
    TRowBuilder r(aes);
    r.Str("Name", a.Bezeichnung).Flt("AE", a.AE).Int("B", a.B).Flt("fD", a.PSIm).Int("Kategorie", a.Kategorie);
    r.AppendTo(aes);
  }
}

// The SW and FW hydrographs belong to the model, yet they are stored under the NET row, each with
// Nr set to its list position. The concentration rows go into the component row, not into the NET
// row.
void WriteNet(const TNET& n, const TK7Model& model, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested("NET");
  TRowBuilder b(rows);
  WriteBound(n, TNET::Bindings(), "NET", b);

  TTable& kos = b.Nested("KOS");
  TRowBuilder k(kos);
  k.Str("Name", n.DesignRain.Name).Flt("T", n.DesignRain.n);
  // Assumes that R has no more entries than kKosFields.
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
  // The NET row is appended only after its KOS, SWGL and FWGL tables have been filled through the
  // builder.
  b.AppendTo(rows);
  WriteArtRows(n, TNET::Bindings(), hyd);
}

// AEK is written as the sum of the sub-areas instead of the stored value, and B is always 0. On
// reading, a net without AES rows turns AEK back into one sub-area.
void WriteNetz(const TKEZ& k, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested("KEZ");
  TRowBuilder b(rows);
  WriteBound(k, TKEZ::Bindings(), "KEZ", b);
  b.Flt("AEK", SumAreas(k.Areas).AEK).Int("B", 0).Flt("PSI", k.PSI);
  AppendAreas(b.Nested("AES"), k.Areas);
  b.AppendTo(rows);
  WriteArtRows(k, TKEZ::Bindings(), hyd);
}

// Accepts only 1 to 9 plain decimal digits, so stoi cannot overflow an int: "12" gives 12, while
// "", "-1", "?" and "1234567890" give nothing.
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
  // Writes the kind's bound BAU fields and its concentration rows. The nested OMA or EST row is
  // added below, depending on the dynamic type.
  WithStructureKind(s, [&](const auto& kind) {
    using Kind = std::remove_cvref_t<decltype(kind)>;
    WriteBound(kind, Kind::Bindings(), "BAU", b);
    WriteArtRows(kind, Kind::Bindings(), hyd);
  });
  if (const auto* oma = dynamic_cast<const TOMA*>(&s)) {
    TTable& o = b.Nested("OMA");
    TRowBuilder r(o);
    WriteBound(*oma, TOMA::Bindings(), "OMA", r);
    r.AppendTo(o);
  }
  if (const auto* est = dynamic_cast<const TEST*>(&s)) {
    const TESTInput& in = *est;
    TTable& t = b.Nested("EST");
    TRowBuilder r(t);
    WriteBound(*est, TEST::Bindings(), "EST", r);
    // The recolonisation values are digits in the input; a text that is none ("?") is
    // carried by the text field alone.
    const std::pair<const char*, const std::string*> digits[] = {
        {"StrukturO", &in.WBP1StrukturO}, {"StrukturU", &in.WBP1StrukturU},
        {"AufUndAb", &in.WBP1AufUndAb}, {"Aufwander", &in.WBP1Aufwander}};
    // For example, WBP1AufUndAb "3" stores AufUndAb 3, and "?" leaves AufUndAb unwritten.
    for (const auto& [field, text] : digits) {
      if (auto v = DigitValue(*text)) r.Int(field, *v);
    }
    r.AppendTo(t);
  }
  b.AppendTo(rows);
}

// Used by the types whose nested row holds only their bound fields and nothing else.
template <class T>
void WriteOwnRow(const T& e, const char* nested, TRowBuilder& hyd) {
  TTable& rows = hyd.Nested(nested);
  TRowBuilder b(rows);
  WriteBound(e, T::Bindings(), nested, b);
  b.AppendTo(rows);
}

// The first cast that succeeds decides. An element of none of these types keeps only the common
// fields written by the caller. KLG writes only concentration rows, and AEK puts its areas
// straight into the component row's AES table, without a KEZ row.
void WriteTypeRows(const TElement& e, const TK7Model& model, TRowBuilder& hyd) {
  if (const auto* n = dynamic_cast<const TNET*>(&e)) return WriteNet(*n, model, hyd);
  if (const auto* r = dynamic_cast<const TREG*>(&e)) return WriteOwnRow(*r, "REG", hyd);
  if (const auto* c = dynamic_cast<const TCON*>(&e)) return WriteOwnRow(*c, "CON", hyd);
  if (const auto* k = dynamic_cast<const TKEZ*>(&e)) return WriteNetz(*k, hyd);
  if (const auto* s = dynamic_cast<const TBauwerk*>(&e)) return WriteStructure(*s, hyd);
  if (const auto* k = dynamic_cast<const TKLG*>(&e)) return WriteArtRows(*k, TKLG::Bindings(), hyd);
  if (const auto* a = dynamic_cast<const TAEO*>(&e)) {
    TTable& rows = hyd.Nested("AEO");
    TRowBuilder b(rows);
    WriteBound(*a, TAEO::Bindings(), "AEO", b);
    TTable& hru = b.Nested("HRU");
    for (const THRU& u : a->HRUs) {
      TRowBuilder r(hru);
      r.Str("Bezeichnung", u.Bezeichnung).Flt("AE", u.AE).Flt("CN", u.CN);
      r.AppendTo(hru);
    }
    return b.AppendTo(rows);
  }
  if (const auto* a = dynamic_cast<const TAEK*>(&e)) return AppendAreas(hyd.Nested("AES"), a->Areas);
  if (const auto* v = dynamic_cast<const TVFL*>(&e)) return WriteOwnRow(*v, "VFL", hyd);
  if (const auto* v = dynamic_cast<const TVBE*>(&e)) return WriteOwnRow(*v, "VBE", hyd);
  if (const auto* v = dynamic_cast<const TVMU*>(&e)) return WriteOwnRow(*v, "VMU", hyd);
  if (const auto* v = dynamic_cast<const TVRI*>(&e)) return WriteOwnRow(*v, "VRI", hyd);
  if (const auto* v = dynamic_cast<const TVSC*>(&e)) return WriteOwnRow(*v, "VSC", hyd);
}

// ------------------------------------------------------------------ reading

// Reads the rows of one component; the first problem (a value of the wrong kind) is kept.
class TComponentReader {
 public:
  // hyd_ reads row 0 of the component table, and every reader made here reports into problem_.
  TComponentReader(TK7Model& model, const TTable& hyd) : model_(model), hyd_(hyd, 0, &problem_) {}

  const std::string& Problem() const { return problem_; }

  // The common fields are read for every element, and the per-type part follows in the same cast
  // order that WriteTypeRows uses.
  void Read(TElement& e) {
    e.Sum.RW = hyd_.Flt("RW");
    e.Sum.HW = hyd_.Flt("HW");
    e.Sum.GELAENDE = hyd_.Flt("GELAENDE");
    e.Sum.STRASSE = hyd_.Str("STRASSE");
    e.Memo = SplitLines(hyd_.Str("MEMO"));
    e.Script = SplitLines(hyd_.Str("Script"));
    e.ScriptActive = hyd_.Bool("ScriptAktiv");

    if (auto* n = dynamic_cast<TNET*>(&e)) return ReadNet(*n);
    if (auto* r = dynamic_cast<TREG*>(&e)) return ReadOwnRow(*r, "REG");
    if (auto* c = dynamic_cast<TCON*>(&e)) return ReadOwnRow(*c, "CON");
    if (auto* k = dynamic_cast<TKEZ*>(&e)) return ReadNetz(*k);
    if (auto* s = dynamic_cast<TBauwerk*>(&e)) return ReadStructure(*s);
    if (auto* k = dynamic_cast<TKLG*>(&e)) return ReadArtRows(*k, TKLG::Bindings(), hyd_, &problem_);
    if (auto* a = dynamic_cast<TAEO*>(&e)) return ReadNaturalCatchment(*a);
    if (auto* a = dynamic_cast<TAEK*>(&e)) {
      // The areas are replaced only when the row has an AES table, so a file without one leaves
      // the element's areas as they were.
      if (const TTable* aes = hyd_.Nested("AES")) a->Areas = Areas(*aes);
      return;
    }
    if (auto* v = dynamic_cast<TVFL*>(&e)) return ReadOwnRow(*v, "VFL");
    if (auto* v = dynamic_cast<TVBE*>(&e)) return ReadOwnRow(*v, "VBE");
    if (auto* v = dynamic_cast<TVMU*>(&e)) return ReadOwnRow(*v, "VMU");
    if (auto* v = dynamic_cast<TVRI*>(&e)) return ReadOwnRow(*v, "VRI");
    if (auto* v = dynamic_cast<TVSC*>(&e)) return ReadOwnRow(*v, "VSC");
  }

 private:
  // The first row of a nested table of row `of`, or nothing.
  std::optional<TRowReader> First(const char* nested, const TRowReader* of = nullptr) {
    const TTable* t = (of ? *of : hyd_).Nested(nested);
    if (!t || t->TotalCount() == 0) return std::nullopt;
    return TRowReader(*t, 0, &problem_);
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

  // When there is no NET row, the concentration rows and Derive still run.
  void ReadNet(TNET& n) {
    if (auto row = First("NET")) {
      const TRowReader& r = *row;
      ReadBound(n, TNET::Bindings(), "NET", r);
      if (auto kos = First("KOS", &r)) {
        TSpenden rain;
        rain.Name = kos->Str("Name");
        // The rain's n starts from the net's current value before T is read into it.
        rain.n = n.DesignRain.n;
        kos->Read("T", rain.n);
        for (std::size_t i = 0; i < rain.R.size(); ++i) rain.R[i] = kos->Flt(kKosFields[i]);
        n.SetDesignRain(rain);
      }
      ReadHydrographs(r);
    }
    ReadArtRows(n, TNET::Bindings(), hyd_, &problem_);
    // Derive runs after all bound fields and concentration rows have been read.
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

  void ReadNetz(TKEZ& k) {
    if (auto row = First("KEZ")) {
      const TRowReader& r = *row;
      ReadBound(k, TKEZ::Bindings(), "KEZ", r);
      k.AEK = r.Flt("AEK");
      k.B = r.Int("B");
      const TTable* aes = r.Nested("AES");
      k.Areas = aes ? Areas(*aes) : std::vector<TAE>{};
      // A net stored without sub-area rows keeps its area as one sub-area.
      if (k.Areas.empty() && k.AEK > 0) k.Areas.push_back(TAE{" ", k.AEK, k.B, 1.0, 2});
    }
    ReadArtRows(k, TKEZ::Bindings(), hyd_, &problem_);
  }

  // The order is the kind's BAU fields, then the OMA or EST specifics, then the concentration
  // rows.
  void ReadStructure(TBauwerk& s) {
    if (auto row = First("BAU")) {
      const TRowReader& r = *row;
      WithStructureKind(s, [&](auto& kind) {
        ReadBound(kind, std::remove_cvref_t<decltype(kind)>::Bindings(), "BAU", r);
      });
      if (auto* oma = dynamic_cast<TOMA*>(&s)) ReadMeasure(*oma, r);
      if (auto* est = dynamic_cast<TEST*>(&s)) ReadDischargePoint(*est, r);
      // The concentration rows last: a conversion may read a field of the rows above.
      WithStructureKind(s, [&](auto& kind) {
        ReadArtRows(kind, std::remove_cvref_t<decltype(kind)>::Bindings(), hyd_, &problem_);
      });
    }
    // A storm overflow passes any flow to its KÜ, whatever a file says.
    if (dynamic_cast<TRU*>(&s)) s.MaxQKUE = 999999;
  }

  void ReadMeasure(TOMA& oma, const TRowReader& bau) {
    if (auto row = First("OMA", &bau)) ReadBound(oma, TOMA::Bindings(), "OMA", *row);
    oma.Treatment.Q = oma.QM;  // the treated flow is the throttle outflow
  }

  void ReadDischargePoint(TEST& est, const TRowReader& bau) {
    TESTInput& in = est;
    if (auto row = First("EST", &bau)) {
      const TRowReader& r = *row;
      const std::pair<const char*, std::string*> digits[] = {
          {"StrukturO", &in.WBP1StrukturO}, {"StrukturU", &in.WBP1StrukturU},
          {"AufUndAb", &in.WBP1AufUndAb}, {"Aufwander", &in.WBP1Aufwander}};
      // Each digit field sets its text before ReadBound runs: StrukturO 4 gives "4", and an absent
      // field gives "".
      for (const auto& [field, text] : digits) {
        const std::optional<int> v = r.OptInt(field);
        *text = v ? std::to_string(*v) : std::string();
      }
      ReadBound(est, TEST::Bindings(), "EST", r);  // the texts, when present, win over the digits
    }
  }

  // The HRU list is replaced only when the row has an HRU table, and an empty table clears the
  // list.
  void ReadNaturalCatchment(TAEO& a) {
    auto row = First("AEO");
    if (!row) return;
    ReadBound(a, TAEO::Bindings(), "AEO", *row);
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

  // Reads the first row of the type's own nested table, if there is one, into the element.
  template <class T>
  void ReadOwnRow(T& e, const char* nested) {
    if (auto row = First(nested)) ReadBound(e, T::Bindings(), nested, *row);
  }

  TK7Model& model_;
  std::string problem_;
  // Declared after problem_, so problem_ is constructed before hyd_ is given its address.
  TRowReader hyd_;
};

}  // namespace

// The nested table names are the tags that the writers and readers look up, so renaming one here
// breaks the match for existing files.
TFieldList HydPacketFields() {
  return {Str("VON", 32), Str("BIS", 32), Str("TYP", 3), Flt("RW"), Flt("HW"), Flt("GELAENDE"),
          Str("MEMO", 512), Str("STRASSE", 32), Memo("Script"), Bool("ScriptAktiv"),
          Nested("NET", NetRowFields()), Nested("REG", BoundFields(TREG::Bindings(), "REG")),
          Nested("BAU", BauRowFields()), Nested("CON", BoundFields(TCON::Bindings(), "CON")),
          Nested("KEZ", KezRowFields()), Nested("PAR", ParFields()),
          // Rows of the components the documented form has none for.
          Nested("AES", AesFields()), Nested("AEO", AeoRowFields()),
          Nested("VFL", BoundFields(TVFL::Bindings(), "VFL")),
          Nested("VBE", BoundFields(TVBE::Bindings(), "VBE")),
          Nested("VMU", BoundFields(TVMU::Bindings(), "VMU")),
          Nested("VRI", BoundFields(TVRI::Bindings(), "VRI")),
          Nested("VSC", BoundFields(TVSC::Bindings(), "VSC"))};
}

// Appends exactly one row for each call, even when the shape has no element. In that case the row
// is appended without any fields set.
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

// A shape without element, a null table or an empty table counts as success, and only the first
// row is read.
TResult<void> ReadComponentRows(TK7Model& model, TCadShape& shape, const TTable* hyd) {
  TElement* e = ElementOf(&shape);
  if (!e || !hyd || hyd->TotalCount() == 0) return {};
  TComponentReader reader(model, *hyd);
  reader.Read(*e);
  // The element may already be partly filled when the problem is reported.
  if (!reader.Problem().empty()) return Fehler(TFehlerKind::Syntax, reader.Problem());
  return {};
}

// The loading flag and the modification count are reset even when there is no net. Selecting the
// first item and designing the system happen only when a current net exists.
void FinishProjectRead(TK7Model& model) {
  model.Loading = false;
  model.ModificationCount = 0;
  if (!model.CurrentNet()) return;
  model.SelectEntry(model.Items(0));
  model.DesignSystem();
}

}  // namespace lomira
