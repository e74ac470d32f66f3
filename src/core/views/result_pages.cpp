// Pages, columns and charts of the simulation window.
#include "views/result_pages.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/formats.h"
#include "simulation/result_filter.h"

namespace lomira {
namespace {

// kTwo is also the fallback format: CellText uses it when a column has no format, and ColumnDef
// gives it to plain float fields that are not date-times.
constexpr std::string_view kVolume = "###,##0";        // m³
constexpr std::string_view kOne = "###,##0.0";          // h, mm, l/s, kg
constexpr std::string_view kTwo = "###,##0.00";         // areas and every other number
constexpr std::string_view kThree = "0.000";            // ratios and concentrations
constexpr std::string_view kInteger = "0";

// A column known by its field name; table "" applies to every table without its own entry.
struct TKnownColumn {
  // An empty Table marks a general entry for the field. ColumnDef prefers an entry with the exact
  // table name wherever it stands in kColumns, and otherwise uses the first general entry for the
  // field.
  std::string_view Table;
  std::string_view Field;
  std::string_view Caption;
  std::string_view Unit;
  std::string_view Format;
};

// clang-format off
constexpr TKnownColumn kColumns[] = {
    {"", "S1", "Text", "", ""},
    {"", "S2", "Wert", "", ""},
    {"", "S3", "Bemerkung", "", ""},
    {"CDSFehler", "S1", "Schwere", "", ""},
    {"CDSFehler", "S2", "Gegenstand", "", ""},
    {"CDSFehler", "S3", "Befund", "", ""},
    {"", "Nr.", "Nr.", "", kInteger},
    {"", "Nr", "Nr.", "", kInteger},
    {"", "Beginn", "Beginn", "", ""},
    {"", "Start", "Beginn", "", ""},
    {"", "Ende", "Ende", "", ""},
    {"", "Dauer", "Dauer", "h", kTwo},
    {"", "Entlastung", "Entlastung", "", ""},
    {"", "Jahr", "Jahr", "", ""},
    {"", "Element", "Element", "", ""},
    {"", "Name", "Element", "", ""},
    {"", "Typ", "Typ", "", ""},
    {"", "Regenschreiber", "Regenschreiber", "", ""},
    {"", "AU", "AU", "ha", kTwo},
    {"", "QZU", "Zufluss", "m³", kVolume},
    {"", "QS", "Schmutzwasser", "m³", kVolume},
    {"", "QF", "Fremdwasser", "m³", kVolume},
    {"", "QR", "Regenwasser", "m³", kVolume},
    {"", "QD", "Drosselabfluss", "m³", kVolume},
    {"", "QKUE", "Klärüberlauf", "m³", kVolume},
    {"", "TKUE", "Dauer KÜ", "h", kOne},
    {"", "QBUE", "Beckenüberlauf", "m³", kVolume},
    {"", "TBUE", "Dauer BÜ", "h", kOne},
    {"", "n", "Entlastungen", "", kInteger},
    {"", "E0", "Entlastungsrate", "%", kOne},
    {"CDSSumKEZ", "N", "Niederschlag", "mm", kOne},
    {"CDSSumKEZ", "NEFF", "eff. Niederschlag", "mm", kOne},
    {"CDSSumKEZ", "PSI", "Abflussbeiwert", "", kThree},
    {"CDSSumKEZ", "QGES", "Abfluss", "m³", kVolume},
    {"CDSSumKEZ", "_QR", "Regenabfluss je AU", "m³/ha", kOne},
    {"CDSSumKEZ", "SUMQGES", "Abfluss gesamt", "m³", kVolume},
    {"CDSSumKEZ", "SUMQS", "Schmutzwasser gesamt", "m³", kVolume},
    {"CDSSumKEZ", "SUMQF", "Fremdwasser gesamt", "m³", kVolume},
    {"CDSSumKEZ", "SUMQR", "Regenwasser gesamt", "m³", kVolume},
    {"CDSSumKEZ", "_SUMQR", "Regenabfluss gesamt je AU", "m³/ha", kOne},
    {"CDSSUMKLG", "JAM", "Jahresabwassermenge", "m³", kVolume},
    {"CDSSUMKLG", "JSM", "Jahresschmutzwassermenge", "m³", kVolume},
    {"CDSSUMKLG", "QRbehandelt", "Regenwasser behandelt", "m³", kVolume},
    {"CDSSUMKLG", "QRentlastet", "Regenwasser entlastet", "m³", kVolume},
    {"CDSSumREG", "N", "Niederschlag", "mm", kOne},
    {"CDSSumREG", "V", "Verdunstung", "mm", kOne},
    {"CDSSumREG", "Stunden", "Regendauer", "h", kOne},
    {"CDSSumEST", "HQ1", "HQ1pnat", "l/s", kOne},
    {"CDSSumEST", "QE1zul", "QE1 zulässig", "l/s", kOne},
    {"CDSSumEST", "maxQE", "max. QE", "l/s", kOne},
    {"CDSSumEST", "eQ", "Ereignis", "", kInteger},
    {"CDSSumEST", "MNQ", "MNQ", "l/s", kOne},
    {"CDSSumEST", "minO2", "min. O2", "mg/l", kTwo},
    {"CDSSumEST", "eO2", "Ereignis", "", kInteger},
    {"CDSSumEST", "maxNH3", "max. NH3", "mg/l", kThree},
    {"CDSSumEST", "eNH3", "Ereignis", "", kInteger},
    {"CDSSumEST", "maxAFS", "max. AFS63", "mg/l", kOne},
    {"CDSSumEST", "eAFS", "Ereignis", "", kInteger},
    {"CDSSumEST", "maxCSB", "max. CSB", "mg/l", kOne},
    {"CDSSumEST", "eCSB", "Ereignis", "", kInteger},
    {"CDSESTEreignisse", "Klasse", "Klasse", "", kInteger},
    {"CDSESTEreignisse", "MAXQ", "max. Q", "l/s", kOne},
    {"CDSESTEreignisse", "Q", "Q", "l/s", kOne},
    {"CDSESTEreignisse", "QE", "QE", "l/s", kOne},
    {"CDSESTEreignisse", "MinO2", "min. O2", "mg/l", kTwo},
    {"CDSESTEreignisse", "MaxNH3", "max. NH3", "mg/l", kThree},
    {"CDSESTEreignisse", "MaxAFS", "max. AFS63", "mg/l", kOne},
    {"CDSHDAbfluss", "MNQ", "MNQ", "l/s", kOne},
    {"CDSHDAbfluss", "HQ1pnat", "HQ1pnat", "l/s", kOne},
    {"CDSHDAbfluss", "HQ2pnat", "HQ2pnat", "l/s", kOne},
    {"CDSHDAbfluss", "HQ1vorh", "HQ1vorh", "l/s", kOne},
    {"CDSHDAbfluss", "HQ2vorh", "HQ2vorh", "l/s", kOne},
    {"CDSHDAbfluss", "QE1vorh", "QE1vorh", "l/s", kOne},
    {"CDSHDAbfluss", "QE2vorh", "QE2vorh", "l/s", kOne},
    {"CDSHDAbfluss", "OK", "verletzt", "", ""},
    {"CDSREG1", "Intervall", "Intervall", "min", kTwo},
    {"CDSBilBauwerke", "V", "Volumen", "m³", kInteger},
    {"CDSBilBauwerke", "VSR", "spez. Volumen", "m³/ha", kInteger},
    {"CDSBilBauwerke", "QD", "Drosselabfluss", "l/s", kTwo},
    {"CDSBilBauwerke", "SUMV", "Volumen gesamt", "m³", kInteger},
    {"CDSBilBauwerke", "SUMVSR", "spez. Volumen gesamt", "m³/ha", kInteger},
    {"CDSBilBauwerke", "MAXQKUE", "max. QKÜ", "l/s", kTwo},
    {"CDSBilBauwerke", "NS", "Nebenschluss", "", ""},
    {"CDSESTHydaulik", "QD", "Drosselabfluss", "l/s", kTwo},
    {"CDSESTHydaulik", "Volumen", "Volumen", "m³", kInteger},
};
// clang-format on

// The loads and event tables repeat six columns for the inflow, the KÜ, the BÜ and the
// throttle outflow.
struct TLoadColumn {
  // Field is the base name before a suffix from kLoadSuffixes; the shown caption is Caption
  // followed by that suffix's text.
  std::string_view Field;
  std::string_view Caption;
  std::string_view Unit;
  std::string_view Format;
};
// The six base quantities. The base must match the whole field name left after the suffix is cut
// off, so "Q_KUE" gives base "Q" and "NH4_ges" gives base "NH4".
constexpr TLoadColumn kLoadColumns[] = {
    {"Q", "Q", "m³", kVolume},       {"BSB", "BSB5", "kg", kOne}, {"NH4", "NH4-N", "kg", kTwo},
    {"AFS", "AFS63", "kg", kOne},    {"CSB", "CSB", "kg", kOne},  {"T", "Dauer", "h", kOne},
};
// Suffixes are tried in this order, and the empty suffix comes last because it matches every
// field. Example: "BSB_ges" matches "_ges", base "BSB", giving "BSB5 Ablauf" in kg with one
// decimal; "AFS" matches only "", giving "AFS63 Zufluss".
constexpr std::pair<std::string_view, std::string_view> kLoadSuffixes[] = {
    {"_KUE", " KÜ"}, {"_BUE", " BÜ"}, {"_ges", " Ablauf"}, {"", " Zufluss"}};

// Only these four tables use the base-plus-suffix field scheme, so only they try LoadColumn before
// the general kColumns entries.
bool IsLoadTable(std::string_view table) {
  return table == "CDSFrachtenBauwerke" || table == "CDSFrachtenGewaesser" ||
         table == "CDSEreignisseBauwerke" || table == "CDSEreignisseGewaesser";
}

// Returns nothing when no suffix leaves a known base. Example: for "X_KUE", the "_KUE" suffix
// leaves "X", which is unknown; the empty suffix then leaves "X_KUE", also unknown, so the result
// is nullopt.
std::optional<TColumnDef> LoadColumn(std::string_view field) {
  for (const auto& [suffix, text] : kLoadSuffixes) {
    if (field.size() < suffix.size() || field.substr(field.size() - suffix.size()) != suffix) {
      continue;
    }
    const std::string_view base = field.substr(0, field.size() - suffix.size());
    for (const TLoadColumn& c : kLoadColumns) {
      if (c.Field == base) {
        return TColumnDef{std::string(c.Caption) + std::string(text), std::string(c.Unit),
                          std::string(c.Format)};
      }
    }
  }
  return std::nullopt;
}

// Exactly four ASCII digits. Any other text in Jahr, including an empty one, keeps the row out of
// the yearly charts.
bool IsYear(const std::string& text) {
  return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
           return c >= '0' && c <= '9';
         });
}

// Empty when the table has no such field or the cell holds no string, so a missing field behaves
// like a blank one.
std::string TextOf(const TTable& table, const TRecord& row, std::string_view field) {
  const int i = table.FieldIndex(field);
  if (i < 0) return {};
  const auto* s = std::get_if<std::string>(&row.values[i]);
  return s ? *s : std::string();
}

// Accepts double or int32 cells. A missing field or any other cell type counts as 0, so it adds
// nothing to the yearly sums.
double NumberOf(const TTable& table, const TRecord& row, std::string_view field) {
  const int i = table.FieldIndex(field);
  if (i < 0) return 0;
  if (const auto* d = std::get_if<double>(&row.values[i])) return *d;
  if (const auto* n = std::get_if<int32_t>(&row.values[i])) return *n;
  return 0;
}

// Index of text in list, appended when new.
int IndexIn(std::vector<std::string>& list, const std::string& text) {
  // A linear search that keeps first-seen order. Categories and series are indexed by this
  // position until SortCategories reorders the categories.
  auto it = std::find(list.begin(), list.end(), text);
  if (it != list.end()) return static_cast<int>(it - list.begin());
  list.push_back(text);
  return static_cast<int>(list.size()) - 1;
}

// Categories sorted, the values moved along with them.
void SortCategories(TChartTable& chart) {
  // Sorts an index permutation by category text. Four-digit years sort correctly as strings.
  // Example: Categories {"2021","2019"} gives order {1,0}, so Values rows move the same way.
  // Values must have one row per category, which the callers make sure of before sorting.
  std::vector<int> order(chart.Categories.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return chart.Categories[a] < chart.Categories[b]; });
  // The copy keeps Series and the titles; only Categories and Values are overwritten in the new
  // order.
  TChartTable sorted = chart;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.Categories[i] = chart.Categories[order[i]];
    sorted.Values[i] = chart.Values[order[i]];
  }
  chart = std::move(sorted);
}

// Per year and element: the sum of the given columns of the calendar-year rows.
TChartTable YearlyPerElement(const TTable& table, std::span<const int> rows,
                             std::string_view elementField,
                             std::initializer_list<std::string_view> fields) {
  // Category rows are years and series columns are elements, both in order of first appearance
  // until they are sorted.
  TChartTable chart;
  chart.CategoryTitle = "Jahr";
  for (int r : rows) {
    const TRecord& row = table.Row(r);
    const std::string year = TextOf(table, row, "Jahr");
    const std::string name = TextOf(table, row, elementField);
    // Rows whose element name begins with kGesamtsystem are skipped, so a total row is not drawn
    // as an element of its own.
    if (!IsYear(year) || name.rfind(kGesamtsystem, 0) == 0) continue;
    const int c = IndexIn(chart.Categories, year);
    const int s = IndexIn(chart.Series, name);
    // The matrix grows on every row, so the new category row and the new series column exist
    // before the sum at [c][s]. New cells start at 0.
    chart.Values.resize(chart.Categories.size());
    for (auto& v : chart.Values) v.resize(chart.Series.size(), 0.0);
    // Several fields are added into one cell. Example: QKUE 100 and QBUE 20 for one element in
    // 2020 add 120 to that element's 2020 value.
    for (std::string_view f : fields) chart.Values[c][s] += NumberOf(table, row, f);
  }
  // Pads every category row to the final series count, so each row holds one value per series.
  for (auto& v : chart.Values) v.resize(chart.Series.size(), 0.0);
  SortCategories(chart);
  return chart;
}

}  // namespace

// The list is built once, on the first call; a function-local static is initialised once even when
// calls run concurrently. Pages with an empty filter entry get no filter text in PageFilterText.
// The chart list names the charts BuildChart draws for the page.
const std::vector<TPageDef>& PageDefs() {
  using K = TResultPageKind;
  using C = TChartKind;
  constexpr auto In = TPageGroup::InputData;
  // ColumnDef matches on the table string exactly, so the kColumns entries for a page must use the
  // same spelling as its table here.
  static const std::vector<TPageDef> kPages = {
      {"PageFehler", "Vorprüfung", "CDSFehler", TPageGroup::Results, {}, {}, false},
      {"PageReport", "Simulationsbericht", "CDSReport", TPageGroup::Results, {}, {}, false},
      {"PageEreignisse", "Ereignisse", "CDSEreignisse", TPageGroup::Results, {},
       {C::EventsPerYear}, false},
      {"PageBauwerke", "Entlastungsbauwerke", "CDSSumA128", TPageGroup::Results, K::Bauwerke,
       {C::OverflowVolume, C::OverflowDuration}, false},
      {"PageMassnahmen", "Maßnahmen", "CDSSumOMA", TPageGroup::Results, K::Massnahmen,
       {C::OverflowVolume, C::OverflowDuration}, false},
      {"PageNetze", "Netze", "CDSSumKEZ", TPageGroup::Results, K::Netze, {}, false},
      {"PageKlaeranlagen", "Kläranlagen", "CDSSUMKLG", TPageGroup::Results, K::Klaeranlagen, {},
       false},
      {"PageRegenschreiber", "Regenschreiber", "CDSSumREG", TPageGroup::Results,
       K::Regenschreiber, {C::RainPerYear}, false},
      {"PageEinleitungsstellen", "Einleitungsstellen", "CDSSumEST", TPageGroup::Results,
       K::Einleitungsstellen, {}, true},
      {"PageGewaesserEreignisse", "Gewässerereignisse", "CDSESTEreignisse", TPageGroup::Results,
       K::GewaesserEreignisse, {}, true},
      {"PageFrachtenBauwerke", "Frachten Bauwerke", "CDSFrachtenBauwerke", TPageGroup::Results,
       K::FrachtenBauwerke, {}, false},
      {"PageFrachtenGewaesser", "Frachten Einleitungsstellen", "CDSFrachtenGewaesser",
       TPageGroup::Results, K::FrachtenGewaesser, {}, false},
      {"PageEreignisseBauwerke", "Ereignisse Bauwerke", "CDSEreignisseBauwerke",
       TPageGroup::Results, K::EreignisseBauwerke, {}, false},
      {"PageEreignisseGewaesser", "Ereignisse Einleitungsstellen", "CDSEreignisseGewaesser",
       TPageGroup::Results, K::EreignisseGewaesser, {}, false},
      {"PageHDAbfluss", "Bewertung Abfluss", "CDSHDAbfluss", TPageGroup::Results, {}, {}, false},
      {"PageHDAuswertung", "Bewertung Güte", "CDSHDAuswertung", TPageGroup::Results, {}, {},
       false},
      {"PageBilSystem", "System-Verknüpfung", "CDSBilSystem", In, K::System, {}, false},
      {"PageBilRegen", "Regenschreiber", "CDSREG1", In, {}, {}, false},
      {"PageBilFlaechen", "Flächen", "CDSBilFlaechen", In, {}, {}, false},
      {"PageBilBauwerke", "Bauwerke", "CDSBilBauwerke", In, {}, {}, false},
      {"PageKEZTW", "Netze: Schmutzwasseranfall", "CDSKEZTW", In, {}, {}, false},
      {"PageKEZRW", "Netze: Regenwasseranfall", "CDSKEZRW", In, {}, {}, false},
      {"PageKEZC", "Netze: Konzentrationen", "CDSKEZC", In, {}, {}, false},
      {"PageBilAEO", "Einzugsgebiete", "CDSBilAEO", In, {}, {}, false},
      {"PageBilHRU", "Einzugsgebiete: Teilflächen", "CDSBilHRU", In, {}, {}, false},
      {"PageOMAETA", "Maßnahmen: Wirkungsgrade", "CDSOMAETA", In, {}, {}, false},
      {"PageKLGETA", "Kläranlagen: Ablaufkonzentrationen", "CDSKLGETA", In, {}, {}, false},
      {"PageESTHydrologie", "Gewässer: Hydrologie", "CDSESTHydrologie", In, {}, {}, false},
      {"PageESTHydraulik", "Gewässer: Hydraulik", "CDSESTHydaulik", In, {}, {}, false},
      {"PageESTGuete", "Gewässer: Güte", "cdsEstGuete", In, {}, {}, false},
      {"PageWBP1", "Gewässer: Wiederbesiedlung", "CDSWBP1", In, {}, {}, false},
      {"PageScripts", "Scripts", "CDSScripts", In, {}, {}, false},
  };
  return kPages;
}

// A linear search by Id; nullptr for an unknown id. The returned pointer points into the static
// list, so it stays valid.
const TPageDef* FindPageDef(std::string_view id) {
  for (const TPageDef& p : PageDefs()) {
    if (p.Id == id) return &p;
  }
  return nullptr;
}

// Precedence: an entry for this exact table, then the load scheme (load tables only), then the
// first general entry, then a plain column. Example: "QD" in CDSBilBauwerke gives "Drosselabfluss"
// in l/s with two decimals, but in CDSSumA128 it gives the general m³ entry.
TColumnDef ColumnDef(std::string_view table, const TFieldDef& field) {
  const TKnownColumn* general = nullptr;
  for (const TKnownColumn& c : kColumns) {
    if (c.Field != field.name) continue;
    if (c.Table == table) {
      return {std::string(c.Caption), std::string(c.Unit), std::string(c.Format)};
    }
    if (c.Table.empty() && general == nullptr) general = &c;
  }
  // In a load table, "T_KUE" has no kColumns entry but becomes "Dauer KÜ" in h. A field such as
  // "QD" that fails the load scheme still falls back to its general entry.
  if (IsLoadTable(table)) {
    if (auto load = LoadColumn(field.name)) return *load;
  }
  if (general != nullptr) {
    return {std::string(general->Caption), std::string(general->Unit),
            std::string(general->Format)};
  }
  // Unknown fields are shown by their field name with no unit. Integers get "0", floats that are
  // not date-times get two decimals, and other types keep an empty format.
  TColumnDef plain{field.name, "", ""};
  if (field.type == TFieldType::Integer) plain.Format = kInteger;
  if (field.type == TFieldType::Float && !IsDateTimeField(field)) plain.Format = kTwo;
  return plain;
}

// Example: caption "Volumen" and unit "m³" give "Volumen [m³]"; without a unit the caption stands
// alone.
std::string ColumnHeading(const TColumnDef& column) {
  return column.Unit.empty() ? column.Caption : column.Caption + " [" + column.Unit + "]";
}

// Null gives an empty cell, strings are shown as they are, and booleans become "ja" or "nein".
// TDatum values show the date only.
std::string CellText(const TColumnDef& column, const TFieldDef& field, const TValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "ja" : "nein";
  if (const auto* d = std::get_if<TDatum>(&value)) {
    return FormatDateTime("dd.mm.yyyy", d->ToDateTime());
  }
  double number = 0;
  if (const auto* x = std::get_if<double>(&value)) number = *x;
  // Integer cells are converted to double, so the same date-time and format handling applies to
  // both numeric types.
  if (const auto* n = std::get_if<int32_t>(&value)) number = *n;
  // A date-time field keeps its value as a number, which is shown with date and minutes here
  // instead of the column format.
  if (IsDateTimeField(field)) return FormatDateTime("dd.mm.yyyy hh:nn", number);
  return FormatFloat(column.Format.empty() ? kTwo : std::string_view(column.Format), number);
}

// Column definitions are worked out once per field and then applied to every selected row. rows
// holds table row indices, for example from PageRows, and sets the order of grid rows.
TPageGrid BuildGrid(const TTable& table, std::span<const int> rows) {
  TPageGrid grid;
  std::vector<TColumnDef> columns;
  for (int c = 0; c < table.FieldCount(); ++c) {
    const TFieldDef& f = table.Field(c);
    columns.push_back(ColumnDef(table.Name(), f));
    grid.Headings.push_back(ColumnHeading(columns.back()));
    // Only Integer and Float fields that are not date-times count as numeric; date-time floats are
    // shown as text dates.
    grid.Numeric.push_back((f.type == TFieldType::Float || f.type == TFieldType::Integer) &&
                           !IsDateTimeField(f));
  }
  grid.Cells.reserve(rows.size());
  for (int r : rows) {
    const TRecord& row = table.Row(r);
    std::vector<std::string> cells;
    cells.reserve(columns.size());
    for (int c = 0; c < table.FieldCount(); ++c) {
      cells.push_back(CellText(columns[c], table.Field(c), row.values[c]));
    }
    grid.Cells.push_back(std::move(cells));
  }
  return grid;
}

// The three yearly kinds sum per element and year through YearlyPerElement. EventsPerYear counts
// events per start year instead.
TChartTable BuildChart(TChartKind kind, const TTable& table, std::span<const int> rows) {
  TChartTable chart;
  switch (kind) {
    case TChartKind::OverflowVolume:
      chart = YearlyPerElement(table, rows, "Element", {"QKUE", "QBUE"});
      chart.Title = "Entlastungsvolumen je Jahr (Klär- und Beckenüberlauf)";
      chart.ValueTitle = "Volumen [m³]";
      break;
    case TChartKind::OverflowDuration:
      chart = YearlyPerElement(table, rows, "Element", {"TKUE", "TBUE"});
      chart.Title = "Entlastungsdauer je Jahr (Dauer KÜ + Dauer BÜ)";
      chart.ValueTitle = "Dauer [h]";
      break;
    case TChartKind::RainPerYear:
      chart = YearlyPerElement(table, rows, "Regenschreiber", {"N"});
      chart.Title = "Niederschlag je Jahr";
      chart.ValueTitle = "Niederschlag [mm]";
      break;
    case TChartKind::EventsPerYear: {
      chart.Title = "Regenereignisse je Jahr";
      chart.CategoryTitle = "Jahr";
      chart.ValueTitle = "Anzahl";
      // Series 0 counts events with an overflow and series 1 counts events without one.
      chart.Series = {"mit Entlastung", "ohne Entlastung"};
      const int begin = table.FieldIndex("Beginn");
      const int overflow = table.FieldIndex("Entlastung");
      for (int r : rows) {
        const TRecord& row = table.Row(r);
        const auto* start = std::get_if<double>(&row.values[begin]);
        // Rows whose Beginn is not a double have no year and are left out of the counts.
        if (start == nullptr) continue;
        const int c = IndexIn(chart.Categories, std::to_string(YearOf(*start)));
        // Each new year row starts as {0, 0}, one value per series.
        chart.Values.resize(chart.Categories.size(), std::vector<double>(2, 0.0));
        const auto* flag = std::get_if<bool>(&row.values[overflow]);
        // Only a true Entlastung goes to series 0; false or a non-boolean cell goes to series 1.
        // Example: an event starting in 2019 with Entlastung true adds 1 to Values["2019"][0].
        chart.Values[c][flag != nullptr && *flag ? 0 : 1] += 1;
      }
      SortCategories(chart);
      break;
    }
  }
  return chart;
}

// A page without a filter kind gets empty text. Otherwise the store's stored lists for that filter
// kind are built into filter text against the page's table.
std::string PageFilterText(const TDataModule2& store, const TPageDef& page, bool valueCondition) {
  if (!page.Filter) return {};
  TResultPage lists = store.Page(*page.Filter);
  // The value condition is kept only when the page's lists have one and the caller asks for it, so
  // a caller can turn it off without changing the stored lists.
  lists.HasValueCondition = lists.HasValueCondition && valueCondition;
  return BuildFilterText(lists, store.Table(page.Table));
}

// The row indices of the page's table that pass the page filter, in the form BuildGrid and
// BuildChart take as their rows.
TResult<std::vector<int>> PageRows(const TDataModule2& store, const TPageDef& page,
                                   bool valueCondition) {
  return ApplyFilter(store.Table(page.Table), PageFilterText(store, page, valueCondition));
}

}  // namespace lomira
