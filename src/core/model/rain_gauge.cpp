// The rain gauge element: file name, table record and export columns.
#include "model/rain_gauge.h"

#include "model/project_tables.h"

namespace lomira {

// Two columns joined by sep; ExportValues fills the row with the file name alone.
std::string TREG::ExportHeader(std::string_view sep) const {
  return "ELEMENT" + std::string(sep) + "Datei";
}

std::string TREG::ExportValues(std::string_view) const { return FileName; }

const TBindings<TREG>& TREG::Bindings() {
  // One binding, built once on first call and shared: FileName is the only input, kept in the
  // CDSREG record and the file row REG, with a field width of 256.
  static const TBindings<TREG> rows("REG", {Bind(&TREGInput::FileName, "FileName").Width(256)});
  return rows;
}

// Besides the bound FileName column, the table gets an integer ID, the key that ties the record to
// its CDSHyd master.
TFieldList TREG::TableFields() { return lomira::TableFields(Bindings(), {fld::Int("ID")}); }

// The base element writes its own records first; then one CDSREG row is appended, filled from the
// bindings and posted.
void TREG::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSREG;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

void TREG::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  AssignInput<TREGInput>(*this, other);
}

bool TREG::SameInput(const TElement& other) const {
  return TElement::SameInput(other) && SameInputAs<TREGInput>(*this, other);
}

void TREG::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  // Without a current CDSREG record the file name keeps the value it had.
  if (dm.CDSREG.HasCurrent()) GetBound(*this, Bindings(), dm.CDSREG);
}

}  // namespace lomira
