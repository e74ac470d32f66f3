/*
 * Checks every numeric input of a component against the range its table field declares, and
 * gathers the input faults that block a run. A component is written into a fresh TDataModule1
 * through SaveToTables. Each table is then walked row by row and field by field, and fields the
 * component derives are skipped through a fixed list of table and field names. For a whole model
 * the findings follow the alphabetical component list, and InputFaults appends the links from the
 * file that are still unset. ThrottleRange reads its ranges from one shared set of field
 * definitions, built on first use.
 */
#include "model/input_ranges.h"

#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/numbers.h"
#include "model/project_tables.h"
#include "model/discharge_point.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {

namespace {

// Fields a component writes into its records from what it derives, not from its input: the
// sums of a net's sub-areas, the alkalinity it computes from the pH, the project node's
// rain-water values it repeats, its design coefficients.
bool IsDerived(std::string_view table, std::string_view field) {
  // Linear search over a small fixed table. Matching is exact and case-sensitive on both the table
  // code and the field name, so a field listed for KEZ is still checked in any other table.
  static constexpr std::pair<std::string_view, std::string_view> kDerived[] = {
      {"KEZ", "AEK"},   {"KEZ", "B"},     {"KEZ", "CHALK"}, {"KEZ", "CGALK"},
      {"KEZ", "CRBSB"}, {"KEZ", "CRNH4"}, {"KEZ", "CRPH"},  {"KEZ", "CRALK"},
      {"KEZ", "CRCSB"}, {"KEZ", "dNBSB"}, {"KEZ", "dNNH4"}, {"KEZ", "PSI"},
      {"KEZ", "PSInb"}, {"KEZ", "PSIm"},  {"NET", "R15"},
  };
  for (const auto& [t, f] : kDerived) {
    if (t == table && f == field) return true;
  }
  return false;
}

// The text that names a row of a list table (sub-areas, soil areas, concentrations).
std::string RowName(const TTable& t, const TRecord& row) {
  // The first of these key fields that exists and holds a non-empty string names the row. A
  // missing field, a non-string value or an empty text moves on to the next key. With none, the
  // result is empty and the caller uses the row number instead.
  for (const char* key : {"Bezeichnung", "Stoff", "Name"}) {
    const int i = t.FieldIndex(key);
    if (i < 0) continue;
    if (const auto* s = std::get_if<std::string>(&row.values[static_cast<std::size_t>(i)])) {
      if (!s->empty()) return *s;
    }
  }
  return {};
}

std::string ValueText(double v) {
  // NaN and the two infinities get words of their own; only finite values reach
  // FormatRoundTripComma.
  if (std::isnan(v)) return "keine Zahl";
  if (std::isinf(v)) return v > 0 ? "unendlich" : "minus unendlich";
  return FormatRoundTripComma(v);
}

void CheckTable(const TTable& t, std::string_view code, bool listRows, const std::string& component,
                std::vector<TRangeFinding>& out) {
  // Appends one finding for each out-of-range or non-finite numeric value in every row of t. code
  // selects the derived-field exclusions, and listRows adds the row's name to the label.
  for (int r = 0; r < t.TotalCount(); ++r) {
    const TRecord& row = t.Row(r);
    const std::string rowName = listRows ? RowName(t, row) : std::string();
    for (int i = 0; i < static_cast<int>(t.Fields().size()); ++i) {
      const TFieldDef& f = t.Field(i);
      // Only Float and Integer fields carry numbers; fields of any other type are skipped.
      if (f.type != TFieldType::Float && f.type != TFieldType::Integer) continue;
      if (IsDerived(code, f.name)) continue;
      const TValue& v = row.values[static_cast<std::size_t>(i)];
      double value = 0;
      if (const auto* d = std::get_if<double>(&v)) {
        value = *d;
      } else if (const auto* n = std::get_if<int32_t>(&v)) {
        value = *n;
      } else {
        // A numeric field whose value is neither a double nor an int32_t is skipped, not read as
        // 0.
        continue;
      }
      const bool finite = std::isfinite(value);
      // A finite value passes when its field has no range or lies within the inclusive bounds. For
      // example, a range of 0 to 1000000 accepts both 0 and 1000000 but reports -1250. Non-finite
      // values are always reported, even without a range.
      if (finite && (!f.hasRange || (value >= f.minValue && value <= f.maxValue))) continue;
      TRangeFinding finding;
      finding.Component = component;
      finding.Field = f.Label();
      if (listRows) {
        // List rows are told apart in the label. With the row name "Dach" the field reads "AE
        // (Dach)". With no name, the third row reads "AE (Zeile 3)", since r is zero-based.
        finding.Field = fmt::format("{} ({})", finding.Field,
                                    rowName.empty() ? fmt::format("Zeile {}", r + 1) : rowName);
      }
      finding.TableField = f.name;
      finding.Value = value;
      // HasRange records finiteness, not f.hasRange. A finite value only gets this far when its
      // field has a range, while a non-finite one may have none, so Min and Max mean something
      // only when this is true.
      finding.HasRange = finite;
      finding.Min = f.minValue;
      finding.Max = f.maxValue;
      if (finite) {
        // A copy carries the row-qualified label, so RangeMessage names the row without altering
        // the shared field definition.
        TFieldDef shown = f;
        shown.displayLabel = finding.Field;
        finding.Text = RangeMessage(shown, value);
      } else {
        finding.Text = fmt::format("Das Feld \"{}\" enthält keinen endlichen Zahlenwert ({}).",
                                   finding.Field, ValueText(value));
      }
      out.push_back(std::move(finding));
    }
  }
}

// Built on the first call and kept for the rest of the program; only its field definitions are
// read, never records.
const TDataModule1& FieldDefinitions() {
  static const TDataModule1 tables;
  return tables;
}

}  // namespace

// Works on a fresh TDataModule1 filled by SaveToTables, so the model's own Tables, including the
// records of an open editor, are not touched.
std::vector<TRangeFinding> CheckInputRanges(const TElement& element) {
  std::vector<TRangeFinding> out;
  // The component's records as its form would show them.
  TDataModule1 dm;
  element.SaveToTables(dm);
  const std::string name = element.Name();
  // The order of this table is the order of the findings within one component. listRows marks the
  // list tables, whose findings name the row.
  const struct {
    const TTable* table;
    std::string_view code;
    bool listRows;
  } tables[] = {
      {&dm.CDSHyd, "HYD", false}, {&dm.CDSNet, "NET", false}, {&dm.CDSKOS, "KOS", false},
      {&dm.CDSKEZ, "KEZ", false}, {&dm.CDSAEK, "AEK", true},  {&dm.CDSEbw, "EBW", false},
      {&dm.CDSKlg, "KLG", false}, {&dm.CDSOma, "OMA", false}, {&dm.CDSEst, "EST", false},
      {&dm.CDSCON, "CON", false}, {&dm.CDSREG, "REG", false}, {&dm.CDSAEO, "AEO", false},
      {&dm.CDSHRU, "HRU", true},  {&dm.CDSPAR, "PAR", true},  {&dm.CDSETA, "ETA", true},
      {&dm.CDSVFL, "VFL", false}, {&dm.CDSVBE, "VBE", false}, {&dm.CDSVMU, "VMU", false},
      {&dm.CDSVRI, "VRI", false}, {&dm.CDSVSC, "VSC", false},
  };
  for (const auto& t : tables) CheckTable(*t.table, t.code, t.listRows, name, out);
  return out;
}

std::vector<TRangeFinding> CheckInputRanges(const TK7Model& model) {
  std::vector<TRangeFinding> out;
  // ElementList is alphabetical regardless of case, so findings come grouped by component in that
  // order. Entries whose shape has no element are skipped.
  for (const TElementListEntry& entry : model.ElementList()) {
    const TElement* element = ElementOf(entry.Shape);
    if (!element) continue;
    std::vector<TRangeFinding> own = CheckInputRanges(*element);
    out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  return out;
}

std::vector<TInputFault> InputFaults(const TK7Model& model) {
  std::vector<TInputFault> out;
  // Range findings come first, each turned into a fault with the component name and the message
  // text moved out of the temporary.
  for (TRangeFinding& f : CheckInputRanges(model)) out.push_back({f.Component, std::move(f.Text)});
  // A Parent link to the project node counts as no successor, because new components are linked
  // there by default. So a Folgeelement link pointing to the node is still missing.
  const TCadShape* node = model.CurrentNet() ? model.CurrentNet()->Shape : nullptr;
  for (const TUnresolvedLink& link : model.UnresolvedLinks) {
    const TCadShape* shape = model.FindByName(link.Component);
    if (!shape) continue;  // the component is gone since
    // A link set again since the file was read is no fault any more.
    const bool missing = link.Link == "Folgeelement" ? (!shape->Parent() || shape->Parent() == node)
                         : link.Link == "Verbindung KUE zu" ? !shape->KUE()
                                                            : !shape->GEW();
    if (!missing) continue;
    out.push_back({link.Component, fmt::format("{} \"{}\" nicht gefunden; die Verbindung fehlt",
                                               link.Link, link.Target)});
  }
  return out;
}

// Reads the range from the shared field definitions, not from the element's values: EST and OMA
// use QD, EBW uses QM. For any other kind, or a field without range, it returns false and leaves
// low and high untouched.
bool ThrottleRange(const TElement& element, double& low, double& high) {
  const TDataModule1& dm = FieldDefinitions();
  const TFieldDef* f = nullptr;
  if (dynamic_cast<const TEST*>(&element)) {
    f = &dm.CDSEst.Field("QD");
  } else if (dynamic_cast<const TOMA*>(&element)) {
    f = &dm.CDSOma.Field("QD");
  } else if (dynamic_cast<const TEBW*>(&element)) {
    f = &dm.CDSEbw.Field("QM");
  }
  if (!f || !f->hasRange) return false;
  low = f->minValue;
  high = f->maxValue;
  return true;
}

}  // namespace lomira
