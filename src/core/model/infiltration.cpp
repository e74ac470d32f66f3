// Infiltration elements: input fields and table rows.
#include "model/infiltration.h"

#include "model/project_tables.h"
#include "model/k7model.h"

namespace lomira {

// Both a missing model and a Regen name not found in the rain table give nullopt; no error text is
// produced, unlike RainRow.
std::optional<double> TVersickerung::RainFrequency() const {
  const TK7Model* m = Model();
  if (!m) return std::nullopt;
  if (const TSpenden* row = m->Kostra().Find(Regen)) return row->n;
  return std::nullopt;
}

std::vector<TFieldBinding<TVersickerungInput>> TVersickerung::RainBindingRows(
    const TNamedColumn& rainTable, const char* fileRain) {
  using I = TVersickerungInput;
  // Every field of the facilities' file rows is optional.
  TFieldBinding<I> fz = Bind(&I::FZ, "FZ").Def("1,2").Range(1.1, 1.2).Optional();
  // With an unnamed rain column, FZ is kept in the file row but not as a table column.
  if (!rainTable.name) fz.NoTable();
  // Regen comes first, then FZ; FacilityBindings keeps this order ahead of each kind's own rows.
  return {Bind(&I::Regen, fileRain).Table(rainTable).Width(32).Optional(), fz};
}

namespace {

// The binding table of a facility kind: Regen and FZ, then the kind's own rows.
template <class Kind, class Input>
TBindings<Kind> FacilityBindings(const char* row, const TNamedColumn& rainTable,
                                 const char* fileRain, std::vector<TFieldBinding<Input>> own) {
  // The shared Regen/FZ bindings are converted into bindings of Kind by emplace_back; the kind's
  // own rows follow in the order given.
  std::vector<TFieldBinding<Kind>> rows;
  for (const auto& b : TVersickerung::RainBindingRows(rainTable, fileRain)) rows.emplace_back(b);
  // Each own row is made optional here, so a facility's file row may leave out any field.
  for (auto& b : own) rows.emplace_back(b.Optional());
  return TBindings<Kind>(row, std::move(rows));
}

}  // namespace

// The table columns are the bound fields plus an integer "ID" column.
TFieldList TVFL::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

// The function-local static builds the bindings once, on the first call; later calls return the
// same object. Def strings use a decimal comma.
const TBindings<TVFL>& TVFL::Bindings() {
  using I = TVFLInput;
  // The surface table has neither a rain row nor a surcharge factor.
  static const TBindings<TVFL> rows = FacilityBindings<TVFL, I>(
      "VFL", nullptr, "Regen",
      {Bind(&I::KF, "KF").Def("0,00001").Range(1e-08, 0.01),
       Bind(&I::N, "N").Def("0,1").Range(0.1, 1),
       Bind(&I::R, "R").Def("100").Range(0, 600),
       Bind(&I::D, "D").Def("10").Range(5, 4320)});
  return rows;
}

TFieldList TVBE::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

const TBindings<TVBE>& TVBE::Bindings() {
  using I = TVBEInput;
  // In the basin table the rain column and the file field are both named "Regen", defaulting to
  // the quoted row name.
  static const TBindings<TVBE> rows = FacilityBindings<TVBE, I>(
      "VBE", TNamedColumn("Regen").Def("'Reinhold (n=0,1)'"), "Regen",
      {Bind(&I::FA, "FA").Def("1").Range(0.2, 1),
       Bind(&I::LS, "LS").Def("0").Range(0, 100),
       Bind(&I::BS, "BS").Def("0").Range(0, 100),
       Bind(&I::M, "M").Def("0").Range(0, 100),
       Bind(&I::Z, "Z").Def("1").Range(0, 10),
       Bind(&I::KFS, "KFS").Def("0,0001").Range(1e-07, 0.01),
       Bind(&I::KFB, "KFB").Def("0,0001").Range(1e-07, 0.01),
       Bind(&I::Vorreinigung, "Vorreinigung").Def("FALSE")});
  return rows;
}

TFieldList TVMU::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

const TBindings<TVMU>& TVMU::Bindings() {
  using I = TVMUInput;
  // The swale uses "Reihe" both as the table column and as the file field for its rain row.
  static const TBindings<TVMU> rows = FacilityBindings<TVMU, I>(
      "VMU", TNamedColumn("Reihe").Def("'Reinhold (n=0,1)'"), "Reihe",
      {Bind(&I::KF, "KF").Def("0,01").Range(1e-07, 0.01),
       Bind(&I::L, "L").Def("0").Range(0, 100),
       Bind(&I::B, "B").Def("0").Range(0, 10),
       Bind(&I::Z, "Z").Def("0").Range(0, 0.3),
       Bind(&I::M, "M").Def("0").Range(0, 10)});
  return rows;
}

TFieldList TVRI::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

const TBindings<TVRI>& TVRI::Bindings() {
  using I = TVRIInput;
  static const TBindings<TVRI> rows = FacilityBindings<TVRI, I>(
      "VRI", TNamedColumn("Regen").Def("'Reinhold (n=0,1)'"), "Regen",
      {Bind(&I::KF, "KF").Def("0").Range(1e-07, 0.01),
       Bind(&I::LR, "LR").Def("0").Range(0, 100),
       Bind(&I::BR, "BR").Def("0").Range(0, 10),
       Bind(&I::HR, "HR").Def("0").Range(0, 3),
       Bind(&I::SR, "SR").Def("0,35").Range(0, 1),
       Bind(&I::DI, "DI").Def("0").Range(0, 0.5),
       Bind(&I::DA, "DA").Def("0").Range(0, 0.5),
       Bind(&I::AAUS, "AAUS").Def("0").Range(0, 1),
       Bind(&I::A, "A").Def("0").Range(0, 10)});
  return rows;
}

TFieldList TVSC::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

const TBindings<TVSC>& TVSC::Bindings() {
  using I = TVSCInput;
  // The plain string converts to the rain column, which has no Def here. DI, HF and HS have no
  // defaults either.
  static const TBindings<TVSC> rows = FacilityBindings<TVSC, I>(
      "VSC", "Regen", "Regen",
      {Bind(&I::KF, "KF").Def("0").Range(1e-07, 0.01),
       Bind(&I::KFF, "KFF").Def("0").Range(1e-07, 0.01),
       Bind(&I::HR, "HR").Def("0").Range(0, 10),
       Bind(&I::DI, "DI").Range(0, 10),
       Bind(&I::DA, "DA").Def("0").Range(0, 10),
       Bind(&I::HF, "HF").Range(0, 10),
       Bind(&I::HS, "HS").Range(0, 10)});
  return rows;
}

}  // namespace lomira
