// The proof rows of a component, gathered from the result lists of its kind.
#include "design/proof_rows.h"

#include "base/formats.h"
#include "base/numbers.h"
#include "design/result_lists.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/structures.h"

namespace lomira {

namespace {

TProofRow SectionRow(std::string title) {
  TProofRow row;
  row.Kind = TProofRow::TKind::Section;
  row.Caption = std::move(title);
  return row;
}

TProofRow NumberRow(std::string caption, std::string symbol, double number, std::string text,
                    std::string unit) {
  return {TProofRow::TKind::Number, std::move(caption), std::move(symbol), number,
          std::move(text), std::move(unit)};
}

void AddStructureRows(const TEBW& structure, std::vector<TProofRow>& out) {
  const std::vector<TResultRow> rows = structure.ResultRows();
  // The overflow's list has no sections of its own.
  if (!rows.empty() && !rows.front().Section) out.push_back(SectionRow("Ergebnisse"));
  for (const TResultRow& r : rows) {
    out.push_back(r.Section ? SectionRow(r.Caption)
                            : NumberRow(r.Caption, r.Symbol, r.Number, r.Value, r.Unit));
  }
}

void AddInfiltrationRows(const TVersickerung& facility, std::vector<TProofRow>& out) {
  // This heading is added even when the facility has no results.
  out.push_back(SectionRow("Ergebnisse"));
  for (const TVersickerungsErgebnis& r : facility.Ergebnisse()) {
    out.push_back(NumberRow(r.Bezeichnung, r.Symbol, r.Zahl, r.Wert, r.Einheit));
  }
  // Empty for the surface infiltration and without the rain row (then a message says so).
  const std::vector<TVersickerungsRegen> rain = facility.RegenListe();
  if (rain.empty()) return;
  out.push_back(SectionRow("Regen"));
  for (const TVersickerungsRegen& r : rain) {
    // Each rain duration gives two rows, both captioned with the duration: the intensity and the
    // required rate.
    out.push_back(NumberRow(r.Dauer, "r", r.r, r.RText, "l/(s*ha)"));
    out.push_back(NumberRow(r.Dauer, "Q_s,erf", r.QSerf, r.QSerfText, "l/s"));
  }
}

void AddList(const char* title, const TResultList& list, std::vector<TProofRow>& out) {
  // An empty list adds no heading.
  if (list.empty()) return;
  out.push_back(SectionRow(title));
  for (const TResultBarRow& r : list) {
    if (r.IsText) {
      // The bar label goes to Symbol and Caption stays empty; a text value carries Number 0.
      out.push_back({TProofRow::TKind::Text, "", r.Caption, 0.0, r.Text, r.Unit});
    } else {
      out.push_back(NumberRow("", r.Caption, r.Value, r.Text, r.Unit));
    }
  }
}

// The stretch per design load case; the symbol names the case by its rain runoff rate
// qrab in l/(s*ha): 0, then 0.5 to 128.
void AddHydraulikRows(const TEST& point, std::vector<TProofRow>& out) {
  out.push_back(SectionRow("Hydraulik"));
  for (const THydraulikZeile& row : HydraulikRows(point)) {
    for (std::size_t i = 0; i < row.Values.size(); ++i) {
      // Column i of the stretch values belongs to load case i, and FormatRoundTrip writes its rate
      // without rounding into the symbol.
      const double qrab = TParameterArray::RainRate(static_cast<int>(i));
      out.push_back(NumberRow(row.Caption, "qrab=" + FormatRoundTrip(qrab), row.Values[i],
                              FormatNumber(row.Values[i], 2), row.Unit));
    }
  }
}

}  // namespace

std::vector<TProofRow> ProofRows(const TElement& element) {
  std::vector<TProofRow> out;
  // The kinds are tested in order and the first match wins; the result-bar lists below are added
  // for every element.
  if (const auto* structure = dynamic_cast<const TEBW*>(&element)) {
    AddStructureRows(*structure, out);
  } else if (const auto* facility = dynamic_cast<const TVersickerung*>(&element)) {
    AddInfiltrationRows(*facility, out);
  }
  const TResultBar bar = ResultBarFor(element);
  // Only the dry-weather and rain-water lists depend on a flag; the other three are added whenever
  // they are not empty.
  if (bar.ShowDryWeather) AddList("Trockenwetter", bar.DryWeather, out);
  if (bar.ShowRainWater) AddList("Regenwasser", bar.RainWater, out);
  AddList("Netz", bar.Net, out);
  AddList("Siedlungsgebiet", bar.Project, out);
  AddList("Einleitung", bar.Own, out);
  if (const auto* point = dynamic_cast<const TEST*>(&element)) AddHydraulikRows(*point, out);
  // Messages always come last, one row each, with only Text filled.
  for (const std::string& message : element.Messages) {
    TProofRow row;
    row.Kind = TProofRow::TKind::Message;
    row.Text = message;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace lomira
