// Structures: input fields, holder elements, design passes, table records and export columns.
#include "model/structures.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "base/numbers.h"
#include "base/numeric.h"
#include "model/project_tables.h"
#include "model/nodes.h"
#include "model/table_io.h"
#include "model/water_chemistry.h"

namespace lomira {

using namespace table_io;

namespace {

std::string Num(double v) { return ExportNumber(v); }

}  // namespace

// --- TBauwerk ----------------------------------------------------------------------------

TBauwerk::TBauwerk()
    : OverflowKU(std::make_unique<TElement>()), OverflowBU(std::make_unique<TElement>()) {
  // Both overflow holders, owned by the structure through unique_ptr, name the structure as their
  // Owner.
  OverflowKU->Owner = this;
  OverflowBU->Owner = this;
}

// No design pass at this level: Sum is not taken from the collector and stays as it was.
void TBauwerk::Calculate(const TElement&) {}

// The structure and both overflow holders go back to their start state; the running throttle flow
// QD restarts at the input value QM, and storage, outflow and retained AFS start empty.
void TBauwerk::ResetRunState() {
  TElement::ResetRunState();
  OverflowKU->ResetRunState();
  OverflowBU->ResetRunState();
  QD = QM;
  Storage.Clear();
  Outflow.Clear();
  RetainedAFS = 0;
}

void TBauwerk::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  // Only another TBauwerk hands over its input and its current QD; for other kinds and for
  // self-assignment only the base part is copied.
  const auto* o = dynamic_cast<const TBauwerk*>(&other);
  if (!o || o == this) return;
  // Assigning through the TBauwerkInput base copies the input fields only, not the run state.
  static_cast<TBauwerkInput&>(*this) = *o;
  QD = o->QD;
}

bool TBauwerk::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TBauwerkInput>(*this, other);
}

// Builds the nine structure rows each kind shares; each binds an input member to the kind's own
// table column and to a field of the file row BAU. TOMA passes nullptr for Ased, rkrit and xDI.
std::vector<TFieldBinding<TBauwerkInput>> StructureBindingRows(const TStructureTableFields& table) {
  using I = TBauwerkInput;
  auto row = [](auto member, const TNamedColumn& tableField, const char* fileField) {
    return Bind(member, fileField).Table(tableField).File(fileField, "BAU");
  };
  // The member QM travels as "QD" in the file; Ased is the only row marked Optional.
  return {row(&I::QM, table.QM, "QD"),
          row(&I::V, table.V, "V"),
          row(&I::Nebenschluss, table.Nebenschluss, "Nebenschluss"),
          row(&I::MaxQKUE, table.MaxQKUE, "MaxQKUE"),
          row(&I::O2DefizitBUE, table.O2DefizitBUE, "O2DefizitBUE"),
          row(&I::O2DefizitKUE, table.O2DefizitKUE, "O2DefizitKUE"),
          row(&I::Ased, table.Ased, "Ased").Optional(),
          row(&I::rkrit, table.rkrit, "rkrit"),
          row(&I::xDI, table.xDI, "xDI")};
}

// --- TEBW --------------------------------------------------------------------------------

const TBindings<TEBW>& TEBW::Bindings() {
  // Built once on first call from the shared rows, with TEBW's column names, defaults and ranges,
  // under file row BAU.
  static const TBindings<TEBW> rows = [] {
    std::vector<TFieldBinding<TEBW>> r;
    using C = TNamedColumn;
    for (const auto& b : StructureBindingRows(
             {C("QM").Def("0").Range(0, 100000000).Label("Drosselabfluss"),
              // The table keeps the volume as a number with decimals.
              C("V").Stored(TFieldType::Float).Def("0").Range(0, 1000000).Label("Volumen"),
              C("Nebenschluss").Def("FALSE"), C("MaxQKUE").Def("999999").Range(0, 1000000),
              C("Ased").Def("0").Range(0, 10000), C("O2DefizitBUE").Def("10").Range(0, 100),
              C("O2DefizitKUE").Def("10").Range(0, 100), C("rkrit").Def("15"),
              C("xDI").Def("0").Range(0, 1.1).Display("#0.0000")})) {
      r.emplace_back(b);
    }
    return TBindings<TEBW>("BAU", std::move(r));
  }();
  return rows;
}

TFieldList TEBW::TableFields() {
  return lomira::TableFields(Bindings(), {fld::Int("ID"), "QM", "V", "Nebenschluss", "MaxQKUE", "Ased"});
}

// CDSEbw is the detail table the codes RUE, RU, RUB and RKB all resolve to; one row is appended,
// filled and posted after the base element's records.
void TEBW::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSEbw;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

void TEBW::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSEbw;
  // Without a current CDSEbw record the inputs keep their values.
  if (!t.HasCurrent()) return;
  GetBound(*this, Bindings(), t);
}

std::string TRUB::ExportHeader(std::string_view sep) const {
  return Header({"QD", "QKRIT", "maxQKÜ", "VOLUMEN", "NEBENSCHLUSS", "E0", "ct", "cb", "ce", "ac",
                 "ah", "n", "Qr24", "_qr", "_qt", "af", "QRE", "QRMIN", "m", "m_erf", "xa", "VS",
                 "V", "QRKRIT", "Rkrit", "VSMIN"},
                sep);
}

// The 26 values line up one to one with the header: ac, QRMIN, Rkrit and VSMIN are written as 0,
// the column "n" takes r.x and "V" takes r.V_erf, and VOLUMEN goes through std::to_string rather
// than Num.
std::string TRUB::ExportValues(std::string_view sep) const {
  const TResults& r = Results;
  return Join({Num(QM),        Num(r.QKRIT),  Num(MaxQKUE), std::to_string(V),
               BoolText(Nebenschluss), Num(r.e0CSB), Num(r.CTaMCSB), Num(r.CbAFS63),
               Num(r.CeAFS63), Num(0),        Num(r.a_h),   Num(r.x),
               Num(r.QRDr),    Num(r.qRDr),   Num(r.qTaM),  Num(r.a_f),
               Num(r.QRe),     Num(0),        Num(r.m),     Num(r.m_erf),
               Num(r.x_a),     Num(r.V_s),    Num(r.V_erf), Num(r.QRKRIT),
               Num(0),         Num(0)},
              sep);
}

std::string TRU::ExportHeader(std::string_view sep) const {
  return Header({"QD", "QKRIT", "ct", "m", "m_erf", "QRKRIT", "Rkrit", "QD_erf"}, sep);
}

std::string TRU::ExportValues(std::string_view sep) const {
  const TResults& r = Results;
  return Join({Num(QM), Num(r.QKRIT), Num(r.ct), Num(r.m), Num(r.m_erf), Num(r.QRKRIT),
               Num(r.Rkrit), Num(r.QD_erf)},
              sep);
}

std::string TRKB::ExportHeader(std::string_view sep) const {
  return Header({"QD", "Qkrit", "maxQKÜ", "VOLUMEN", "NEBENSCHLUSS"}, sep);
}

// VOLUMEN again goes through std::to_string; Qkrit comes from Results.Q_krit.
std::string TRKB::ExportValues(std::string_view sep) const {
  return Join({Num(QM), Num(Results.Q_krit), Num(MaxQKUE), std::to_string(V),
               BoolText(Nebenschluss)},
              sep);
}

// --- TOMA --------------------------------------------------------------------------------

TOMA::TOMA() {
  // A new measure is a retention basin: no removal, deficits 10 %.
  Treatment.DO2 = 10;
  O2DefizitBUE = 10;
  O2DefizitKUE = 10;
}

void TOMA::Calculate(const TElement& collector) {
  const TSUM& z = collector.Sum;
  Sum.CopyFrom(z);
  // In l/s: QM, or with QM = 0 the collector's whole flow, so an unset throttle lets everything
  // through. E.g. QM 0 and inflow 12 give 12.
  const double throttle = QM == 0 ? z.TotalFlow() : QM;  // l/s
  Sum.SumTF = 0;
  Sum.QR = 0;

  // The dry-weather flow is cut down to what the throttle lets through; without a throttle
  // everything passes and nothing is cut (the design throttle is then a sum of daily means,
  // which must not be compared with the peak QTx).
  const double a = QM == 0 ? 1.0 : std::min(1.0, SafeDivide(throttle, z.QTx()));
  // E.g. throttle 30 and QTx 60 give a = 0.5, halving the dry-weather flows and daily sums; QTx 20
  // gives a = 1 through the cap.
  Sum.QHx *= a;
  Sum.QGx *= a;
  Sum.QF *= a;
  Sum.QH24 *= a;
  Sum.QG24 *= a;
  // QRT24 gets at most the capacity left above QT24, never below 0: throttle 30, QT24 25, inflow
  // QRT24 10 give 5.
  Sum.QRT24 = std::max(0.0, std::min(z.QRT24, throttle - Sum.QT24()));
  // With any BSB removal in the measure, the direct dry-weather share QT24direkt is dropped.
  if (Treatment.BSB > 0) Sum.QT24direkt = 0;
  // The collector's QR plus UQR pass only into what QT24 and QRT24 leave of the throttle; with no
  // inflow at all UQR is 0, and SumTF and QR were zeroed above.
  Sum.UQR = z.TotalFlow() > 0
                ? std::max(0.0, std::min(z.QR + z.UQR, throttle - Sum.QT24() - Sum.QRT24))
                : 0.0;
  Sum.SumQD = Sum.QT24() + Sum.UQR + Sum.QRT24;
  Sum.VSum += V;

  const TNET* node = ProjectNode();
  const double saturation = node ? node->O2SatProject : 0.0;
  // Each parameter record is rebuilt from the collector's: flow capped at the throttle, loads =
  // flow × inflow concentration × (1 − removal fraction). E.g. inflow Q 50, throttle 30, ConcBSB
  // 100, Treatment.BSB 0.8 give c.BSB = 30 × 100 × 0.2 = 600.
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    const TParameter& u = collector.Parameters.Item(i);
    TParameter& c = Parameters.Item(i);
    const double h = std::min(u.Q, throttle);
    // pH, alkalinity and oxygen take the measure's value when it is non-zero, otherwise the
    // inflow's own.
    const double pH = Treatment.PHQ != 0 ? Treatment.PHQ : u.PH();
    const double alk = Treatment.ALK != 0 ? Treatment.ALK : u.ConcALK();
    // Treatment.DO2 is a percentage of the project's oxygen saturation; without a project node the
    // saturation is 0, and so is the deficit.
    const double deficit =
        Treatment.DO2 != 0 ? Treatment.DO2 / 100 * saturation : u.ConcDO2();  // mg/l
    c.Q = h;
    c.BSB = h * u.ConcBSB() * (1 - Treatment.BSB);
    c.NH4 = h * u.ConcNH4() * (1 - Treatment.NH4);
    c.AFS = h * u.ConcAFS() * (1 - Treatment.AFS);
    c.CSB = h * u.ConcCSB() * (1 - Treatment.CSB);
    c.PHQ = h * pH;
    c.ALK = h * alk;
    c.TIC = h * TICFromPH(pH, alk);
    c.DO2 = h * deficit;
  }

  // AFS63e is cleared; AFS63r keeps only the share the measure does not remove.
  Sum.AFS63e = 0;
  Sum.AFS63r = (1 - Treatment.AFS) * z.AFS63r;
  // Messages are rebuilt on every pass; a zero throttle (QM 0 and no inflow) gets the note.
  Messages.clear();
  if (throttle == 0) Messages.push_back("nicht konfiguriert");
}

std::string TOMA::ExportHeader(std::string_view sep) const {
  return Header({"ART", "n", "eta BSB5", "eta NH4-N", "eta AFS", "eta CSB", "eta pH", "eta ALK",
                 "QD", "maxQKÜ", "VOLUMEN", "Nebenschluss"},
                sep);
}

// Treatment values go out as the fractions held in memory, not as the table's percentages.
std::string TOMA::ExportValues(std::string_view sep) const {
  return Join({ART, Num(N), Num(Treatment.BSB), Num(Treatment.NH4), Num(Treatment.AFS),
               Num(Treatment.CSB), Num(Treatment.PHQ), Num(Treatment.ALK), Num(QM), Num(MaxQKUE),
               std::to_string(V), BoolText(Nebenschluss)},
              sep);
}

const TBindings<TOMA>& TOMA::Bindings() {
  // The shared structure rows under OMA's column names come first, then N, ART and the treatment
  // rows, all under file row OMA.
  static const TBindings<TOMA> rows = [] {
    std::vector<TFieldBinding<TOMA>> r;
    using C = TNamedColumn;
    for (const auto& b : StructureBindingRows(
             {C("QD").Def("0").Range(0, 100000000).Label("DrosselAbfluss"),
              C("Volumen").Def("0").Range(0, 999999), C("Nebenschluss").Def("FALSE"),
              C("MaxQKUE").Def("999999"), nullptr, C("DO2BUE").Def("10").Range(0, 100),
              C("DO2KUE").Def("30").Range(0, 100), nullptr, nullptr})) {
      r.emplace_back(b);
    }
    // The default expression for N is written with a decimal comma.
    r.emplace_back(Bind(&TOMAInput::N, "N").Def("0,5").Range(0, 100).Label("n"));
    r.emplace_back(
        Bind(&TOMAInput::ART, "ART").Width(60).Def("'Regenrückhaltebecken'").Label("BauwerksArt"));
    // The treatment travels in the file's concentration row "ETA"; the table shows the
    // removal efficiencies in %, the file keeps the fractions.
    using P = TParameter;
    auto eta = [](double P::*value, const TNamedColumn& column, const char* field) {
      return Bind(&TOMAInput::Treatment, value, field).Table(column).File(field, "PAR", "ETA");
    };
    // Nine ETA fields in file order: four removal efficiencies (percent in the table), pH, ALK and
    // DO2 taken as they are, the write-only Q, and a fixed xxx = 0 with no table column.
    for (const TFieldBinding<TOMAInput>& b :
         {eta(&P::BSB, C("BSB").Def("80").Range(0, 100).Label("AbbauLeistungBSB"), "BSB").TablePercent(),
          eta(&P::NH4, C("NH4").Def("60").Range(0, 100).Label("AbbauLeistungNH4"), "NH4").TablePercent(),
          eta(&P::AFS, C("AFS").Def("90").Range(0, 100).Label("AbbauLeistungAFS"), "AFS").TablePercent(),
          eta(&P::CSB, C("CSB").Def("80").Range(0, 100).Label("AbbauLeistungCSB"), "CSB").TablePercent(),
          eta(&P::PHQ, C("PH").Def("0").Range(0, 12).Label("AblaufKonzentrationPH-Wert"), "PH"),
          eta(&P::ALK, C("ALK").Def("0").Range(0, 5).Label("AblaufKonzentrationAlkalinität"), "ALK"),
          eta(&P::DO2, C("DO2").Def("60").Range(0, 100), "DO2"),
          // The treated flow is the throttle outflow (set when the measure is read).
          eta(&P::Q, nullptr, "Q").WriteOnly(),
          Fixed<TOMAInput>("xxx", 0).NoTable().File("xxx", "PAR", "ETA")}) {
      r.emplace_back(b);
    }
    return TBindings<TOMA>("OMA", std::move(r));
  }();
  return rows;
}

TFieldList TOMA::TableFields() {
  return lomira::TableFields(Bindings(), {fld::Int("ID"), "N", "ART", "BSB", "NH4", "AFS", "CSB",
                                          "PH", "ALK", "QD", "Volumen", "MaxQKUE",
                                          "Nebenschluss", "DO2", "DO2BUE", "DO2KUE"});
}

// CDSOma is OMA's detail table; the row is appended and posted after the base element's records.
void TOMA::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSOma;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

// TBauwerk's part (input and QD) first, then the OMA input.
void TOMA::AssignFrom(const TElement& other) {
  TBauwerk::AssignFrom(other);
  AssignInput<TOMAInput>(*this, other);
}

bool TOMA::SameInput(const TElement& other) const {
  return TBauwerk::SameInput(other) && SameInputAs<TOMAInput>(*this, other);
}

void TOMA::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSOma;
  if (!t.HasCurrent()) return;
  // Treatment.Q is set after the read, so it follows the QM value just loaded.
  GetBound(*this, Bindings(), t);
  Treatment.Q = QM;  // the treated flow is the throttle outflow
}

}  // namespace lomira
