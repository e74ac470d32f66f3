// The rain gauge element TREG: the component that serves a measured rain series to the nets
// and natural catchments linked to it.
#pragma once

#include <string>

#include "model/element.h"

namespace lomira {

class TREG : public TElement {
 public:
  LOMIRA_ELEMENT_CLASS(TREG)

  std::string FileName;  // full path of the rain series file

  void SetFileName(std::string name) { FileName = std::move(name); }

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

}  // namespace lomira
