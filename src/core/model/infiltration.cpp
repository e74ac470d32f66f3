// Infiltration elements: input fields and table rows.
#include "model/infiltration.h"

#include "data/project_tables.h"
#include "model/k7model.h"

namespace lomira {

std::optional<double> TVersickerung::RainFrequency() const {
  const TK7Model* m = Model();
  if (!m) return std::nullopt;
  if (const TSpenden* row = m->Kostra().Find(Regen)) return row->n;
  return std::nullopt;
}

std::vector<TFieldBinding<TVersickerungInput>> TVersickerung::RainBindingRows(
    const char* rainTable, const char* fileRain) {
  using I = TVersickerungInput;
  // Every field of the facilities' file rows is optional.
  return {Bind(&I::Regen, fileRain).Table(rainTable).Width(32).Optional(),
          Bind(&I::FZ, "FZ").Table(rainTable ? "FZ" : nullptr).Optional()};
}

namespace {

// The binding table of a facility kind: Regen and FZ, then the kind's own rows.
template <class Kind, class Input>
TBindings<Kind> FacilityBindings(const char* row, const char* rainTable, const char* fileRain,
                                 std::vector<TFieldBinding<Input>> own) {
  std::vector<TFieldBinding<Kind>> rows;
  for (const auto& b : TVersickerung::RainBindingRows(rainTable, fileRain)) rows.emplace_back(b);
  for (auto& b : own) rows.emplace_back(b.Optional());
  return TBindings<Kind>(row, std::move(rows));
}

}  // namespace

const TBindings<TVFL>& TVFL::Bindings() {
  using I = TVFLInput;
  // The surface table has neither a rain row nor a surcharge factor.
  static const TBindings<TVFL> rows = FacilityBindings<TVFL, I>(
      "VFL", nullptr, "Regen",
      {Bind(&I::KF, "KF"), Bind(&I::N, "N"), Bind(&I::R, "R"), Bind(&I::D, "D")});
  return rows;
}

const TBindings<TVBE>& TVBE::Bindings() {
  using I = TVBEInput;
  static const TBindings<TVBE> rows = FacilityBindings<TVBE, I>(
      "VBE", "Regen", "Regen",
      {Bind(&I::FA, "FA"), Bind(&I::LS, "LS"), Bind(&I::BS, "BS"), Bind(&I::M, "M"),
       Bind(&I::Z, "Z"), Bind(&I::KFS, "KFS"), Bind(&I::KFB, "KFB"),
       Bind(&I::Vorreinigung, "Vorreinigung")});
  return rows;
}

const TBindings<TVMU>& TVMU::Bindings() {
  using I = TVMUInput;
  static const TBindings<TVMU> rows = FacilityBindings<TVMU, I>(
      "VMU", "Reihe", "Reihe",
      {Bind(&I::KF, "KF"), Bind(&I::L, "L"), Bind(&I::B, "B"), Bind(&I::Z, "Z"),
       Bind(&I::M, "M")});
  return rows;
}

const TBindings<TVRI>& TVRI::Bindings() {
  using I = TVRIInput;
  static const TBindings<TVRI> rows = FacilityBindings<TVRI, I>(
      "VRI", "Regen", "Regen",
      {Bind(&I::KF, "KF"), Bind(&I::LR, "LR"), Bind(&I::BR, "BR"), Bind(&I::HR, "HR"),
       Bind(&I::SR, "SR"), Bind(&I::DI, "DI"), Bind(&I::DA, "DA"), Bind(&I::AAUS, "AAUS"),
       Bind(&I::A, "A")});
  return rows;
}

const TBindings<TVSC>& TVSC::Bindings() {
  using I = TVSCInput;
  static const TBindings<TVSC> rows = FacilityBindings<TVSC, I>(
      "VSC", "Regen", "Regen",
      {Bind(&I::KF, "KF"), Bind(&I::KFF, "KFF"), Bind(&I::HR, "HR"), Bind(&I::DI, "DI"),
       Bind(&I::DA, "DA"), Bind(&I::HF, "HF"), Bind(&I::HS, "HS")});
  return rows;
}

}  // namespace lomira
