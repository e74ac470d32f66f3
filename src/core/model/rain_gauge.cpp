// The rain gauge element: file name, table record and export columns.
#include "model/rain_gauge.h"

#include "data/project_tables.h"
#include "model/table_io.h"

namespace lomira {

std::string TREG::ExportHeader(std::string_view sep) const {
  return "ELEMENT" + std::string(sep) + "Datei";
}

std::string TREG::ExportValues(std::string_view) const { return FileName; }

void TREG::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSREG;
  t.Append();
  table_io::PutString(t, "FileName", FileName);
  t.Post();
}

void TREG::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TREG*>(&other)) FileName = o->FileName;
}

void TREG::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  if (dm.CDSREG.HasCurrent()) FileName = dm.CDSREG.AsString("FileName");
}

}  // namespace lomira
