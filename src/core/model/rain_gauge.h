// The rain gauge element TREG: the component that serves a measured rain series to the nets
// and natural catchments linked to it.
#pragma once

#include <string>

#include "model/element.h"

namespace lomira {

// Input of a rain gauge (record CDSREG).
struct TREGInput {
  std::string FileName;  // full path of the rain series file
  bool operator==(const TREGInput&) const = default;
};

class TREG : public TElement, public TREGInput {
 public:
  LOMIRA_ELEMENT_CLASS(TREG)

  // The fields of CDSREG and of the file row REG.
  static const TBindings<TREG>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  void SetFileName(std::string name) { FileName = std::move(name); }

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
  bool SameInput(const TElement& other) const override;
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<TREG>();
  }
};

}  // namespace lomira
