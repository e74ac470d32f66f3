// The lists and chart series of the component forms.
#include "forms/form_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/formats.h"
#include "base/numeric.h"
#include "design/proof_rows.h"
#include "forms/form_session.h"
#include "design/result_lists.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/infiltration.h"
#include "model/nodes.h"
#include "simulation/rain_series.h"

namespace lomira {

namespace {

// "%8.2n" and the like: the precision of a C-style number format; 2 when none is given.
int Precision(const char* format) {
  const char* dot = std::strchr(format, '.');
  // Reads the digits after the first dot, so "%8.2n" gives 2 and "%.0n" gives 0; a format without
  // a dot gives 2.
  return dot ? std::atoi(dot + 1) : 2;
}

std::vector<std::string> CaseHeader(const char* first) {
  std::vector<std::string> h{first};
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    // The first case column is "0", and case i after it is 2^(i−2): i = 1 gives 0,5, i = 2 gives 1
    // and i = 9 gives 128.
    h.push_back(i == 0 ? "0" : FloatToStr(std::ldexp(1.0, i - 2)));
  }
  return h;
}

}  // namespace

TFormTable LoadCaseTable(const TParameterArray& cases, double o2Sat) {
  static const char* const kRows[8] = {"BSB5 [mg/l]", "NH4-N [mg/l]", "AFS63 [mg/l]", "Q [l/s]",
                                       "pH [-]", "Alkalinität [mmol/l]", "O2-Defizit [mg/l]",
                                       "O2-Gehalt [mg/l]"};
  TFormTable t;
  t.Header = CaseHeader("qrab [l/(s*ha)]");
  t.Rows.resize(8);
  // Column 0 of each row holds the row caption; the load-case columns follow in case order.
  for (int r = 0; r < 8; ++r) t.Rows[static_cast<std::size_t>(r)].push_back(kRows[r]);
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    // ColumnValues delivers the eight rows of one case in kRows order, each shown with the
    // precision of its format in kColumnFormats.
    const auto values = cases.Item(i).ColumnValues(o2Sat);
    for (std::size_t r = 0; r < 8; ++r) {
      t.Rows[r].push_back(FormatNumber(values[r], Precision(TParameter::kColumnFormats[r])));
    }
  }
  return t;
}

TFormTable HydraulikTable(const TEST& point) {
  TFormTable t;
  t.Header = CaseHeader("qrab [l/(s*ha)]");
  for (const THydraulikZeile& z : HydraulikRows(point)) {
    // The unit goes into the caption cell in brackets, e.g. "v [m/s]", since the table has no
    // separate unit column.
    std::vector<std::string> row{z.Caption + " [" + z.Unit + "]"};
    for (double v : z.Values) row.push_back(FormatNumber(v, 2));
    t.Rows.push_back(std::move(row));
  }
  return t;
}

std::vector<TFormChart> DischargePointCharts(const TEST& point) {
  const std::vector<THydraulikZeile> rows = HydraulikRows(point);
  // A caption not in the hydraulic rows yields kCount zeros, so each chart still has one value per
  // category.
  const auto find = [&rows](const char* caption) -> std::vector<double> {
    for (const THydraulikZeile& z : rows) {
      if (z.Caption == caption) return {z.Values.begin(), z.Values.end()};
    }
    return std::vector<double>(TParameterArray::kCount, 0.0);
  };
  std::vector<std::string> categories = CaseHeader("");
  // The chart categories are the case headings without the leading caption cell.
  categories.erase(categories.begin());

  // Limit is the fixed line (5 mg/l for oxygen, 0,1 for NH3-N); YMax 0 leaves the axis to the
  // values.
  TFormChart o2{"Sauerstoff", "qrab [l/(s*ha)]", "O2 [mg/l]", categories, {{"O2 min", find("O2")}}, 5.0, 0};
  TFormChart nh3{"Ammoniak", "qrab [l/(s*ha)]", "NH3-N [mg/l]", categories, {{"NH3-N", find("NH3-N")}}, 0.1, 0};
  const auto& v = nh3.Series[0].Values;
  // The axis ends 0,01 above the largest value but never below 0,12: a largest value of 0,05 gives
  // 0,12, one of 0,2 gives 0,21.
  nh3.YMax = std::max(*std::max_element(v.begin(), v.end()) + 0.01, 0.12);
  std::vector<double> afs;
  // AFS63 comes from the mixed river water of each case, not from the hydraulic rows.
  for (int i = 0; i < TParameterArray::kCount; ++i) afs.push_back(point.Mixed.Item(i).ConcAFS());
  const double largest = *std::max_element(afs.begin(), afs.end());
  TFormChart a{"AFS63", "qrab [l/(s*ha)]", "AFS63 [mg/l]", categories, {{"AFS63", afs}}, std::nullopt, 0};
  // Rounds down to a hundred and adds a hundred, at least 200: a largest value of 250 gives 300,
  // one of 50 gives 200.
  a.YMax = std::max(100 * std::trunc(largest / 100) + 100, 200.0);
  return {o2, nh3, a};
}

std::optional<TFormChart> InfiltrationChart(const TElement& element) {
  const auto* v = dynamic_cast<const TVersickerung*>(&element);
  // TVFL counts as an infiltration facility in the cast but is still left out, so it gets no
  // chart.
  if (!v || dynamic_cast<const TVFL*>(&element)) return std::nullopt;
  const TVersickerungsGrafik g = v->Grafik();
  TFormChart c;
  c.Title = "Sickerleistung QS [l/s]";
  c.XTitle = "Regendauer D [min]";
  c.YTitle = "Sickerleistung QS [l/s]";
  c.Categories.assign(g.Labels.begin(), g.Labels.end());
  c.Series.push_back({"erforderlich", {g.Erforderlich.begin(), g.Erforderlich.end()}});
  c.Series.push_back({"vorhanden", {g.Vorhanden.begin(), g.Vorhanden.end()}});
  return c;
}

std::vector<TFormChart> HydrographCharts(const TSWGanglinien& dailyList, int daily, const TFWGanglinien& annualList,
                                         int annual) {
  // One bar per hour (from 0) or month (from 1); factor 1 throughout without a hydrograph.
  const auto bars = [](const char* title, const char* xTitle, const char* yTitle, const auto* factors, int first) {
    TFormChart c;
    c.Title = title;
    c.XTitle = xTitle;
    c.YTitle = yTitle;
    c.Bars = true;
    const std::size_t count = first == 0 ? 24 : 12;
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
      c.Categories.push_back(std::to_string(static_cast<int>(i) + first));
      values.push_back(factors ? (*factors)[i] : 1.0);
    }
    c.Series.push_back({yTitle, values});
    return c;
  };
  // A null pointer here makes every bar of that chart show factor 1.
  const auto* hours = dailyList.IsValidIndex(daily) ? &dailyList.Item(daily).H : nullptr;
  const auto* months = annualList.IsValidIndex(annual) ? &annualList.Item(annual).H : nullptr;
  return {bars("Schmutzwasser-Tagesgang", "Stunden", "QSx / QS24", hours, 0),
          bars("Fremdwasser-Jahresgang", "Monate", "QF(Monat) / QF(Jahr)", months, 1)};
}

std::string ChartPointMessage(const TFormChart& chart, int series, int index) {
  // Series and index are checked against both Values and Categories, so a click beyond either
  // returns the empty message.
  if (series < 0 || static_cast<std::size_t>(series) >= chart.Series.size()) return {};
  const auto& values = chart.Series[static_cast<std::size_t>(series)].Values;
  if (index < 0 || static_cast<std::size_t>(index) >= values.size() ||
      static_cast<std::size_t>(index) >= chart.Categories.size()) {
    return {};
  }
  return "x=" + chart.Categories[static_cast<std::size_t>(index)] +
         " : y=" + FloatToStr(values[static_cast<std::size_t>(index)]);
}

TFormTable OwnResultTable(const TElement& element) {
  static const char* const kOther[] = {"Trockenwetter", "Regenwasser", "Netz", "Siedlungsgebiet",
                                       "Einleitung", "Hydraulik", "Regen"};
  TFormTable t;
  t.Header = {"Größe", "Symbol", "Wert", "Einheit"};
  // Message rows are skipped; a section row gets its caption alone in the first cell.
  for (const TProofRow& r : ProofRows(element)) {
    if (r.Kind == TProofRow::TKind::Message) continue;
    if (r.Kind == TProofRow::TKind::Section) {
      if (std::find_if(std::begin(kOther), std::end(kOther), [&r](const char* o) { return r.Caption == o; }) !=
          std::end(kOther)) {
        // The first section named in kOther ends the table, so every row after it is left out,
        // including any later section of the component's own.
        break;
      }
      t.Rows.push_back({r.Caption, "", "", ""});
      continue;
    }
    t.Rows.push_back({r.Caption, r.Symbol, r.Text, r.Unit});
  }
  return t;
}

TFormTable InfiltrationRainTable(const TElement& element) {
  TFormTable t;
  const auto* v = dynamic_cast<const TVersickerung*>(&element);
  // An element that is no infiltration facility gets a table without even a header.
  if (!v) return t;
  t.Header = {"Regendauer", "r [l/(s*ha)]", "Qs,erf [l/s]"};
  for (const TVersickerungsRegen& r : v->RegenListe()) {
    t.Rows.push_back({r.Dauer, r.RText, r.QSerfText});
  }
  return t;
}

std::vector<std::string> RainGaugeInfo(const std::string& projectBase, const std::string& fileName) {
  // The rain file name is resolved against the folder that holds the project base path.
  const std::filesystem::path folder = std::filesystem::path(projectBase).parent_path();
  return RainFileInformation(ResolveRainFile(folder, fileName));
}

TFormTable SubAreaTable(TFormSession& session) {
  TFormTable t;
  // Known field names get a caption with unit; any other field keeps its own name as header.
  const std::vector<std::string> fields = session.RowFields();
  bool withAu = false;
  for (const std::string& f : fields) {
    if (f == "Bezeichnung") {
      t.Header.push_back("Name");
    } else if (f == "AE") {
      t.Header.push_back("AE [ha]");
    } else if (f == "B") {
      t.Header.push_back("B [%]");
      // A "B" column marks the areas of a net, and only those get the extra Au column.
      withAu = true;
    } else if (f == "CN") {
      t.Header.push_back("CN2");
    } else {
      t.Header.push_back(f);
    }
  }
  if (withAu) t.Header.push_back("Au [ha]");
  TTable* rows = session.RowTable();
  for (int i = 0; i < session.RowCount(); ++i) {
    std::vector<std::string> r = session.RowTexts(i);
    // Au = AE·B/100 from the row's stored numbers: AE 2 ha with B 40 % gives "0.80". A row the
    // table cannot move to gets no Au cell.
    if (withAu && rows && rows->MoveTo(i)) r.push_back(FormatFixed(rows->AsFloat("AE") * rows->AsFloat("B") / 100, 2));
    t.Rows.push_back(std::move(r));
  }
  return t;
}

TFormTable CatchmentAreaTable(const TElement& catchment) {
  TFormTable t;
  t.Header = {"Name", "AE [ha]", "CN2"};
  const auto* aeo = dynamic_cast<const TAEO*>(&catchment);
  // Anything other than a natural catchment gets the header with no rows, not even "Summe".
  if (!aeo) return t;
  double total = 0;
  for (const THRU& u : aeo->HRUs) {
    t.Rows.push_back({u.Bezeichnung, FormatFixed(u.AE, 2), FormatFixed(u.CN, 0)});
    total += u.AE;
  }
  // The total adds the unrounded areas, so it can differ from the sum of the shown cells.
  t.Rows.push_back({"Summe", FormatFixed(total, 2), ""});
  return t;
}

TFormTable NetAreaTable(const TElement& net) {
  const TSUM& s = net.Sum;
  // fD is the mean factor over the sealed area, bm the sealed share in percent: AE 10 ha with AEb
  // 4 ha gives Bm 40.
  const double fD = SafeDivide(s.FDSum, s.AEb);
  const double bm = SafeDivide(s.AEb, s.AE) * 100;
  TFormTable t;
  t.Header = {"Größe", "Symbol", "Wert", "Einheit"};
  const auto row = [&t](const char* caption, const char* symbol, double value, const char* unit) {
    t.Rows.push_back({caption, symbol, FormatFixed(value, 2), unit});
  };
  row("Einzugsgebietsgröße", "AE", s.AE, "ha");
  row("mittlerer Befestigungsgrad", "Bm", bm, "%");
  row("mittlerer Durchlässigkeitsfaktor", "fD", fD, "-");
  row("befestigte Fläche Kategorie 1", "AEb1", s.AEb1, "ha");
  row("befestigte Fläche Kategorie 2", "AEb2", s.AEb2, "ha");
  row("befestigte Fläche Kategorie 3", "AEb3", s.AEb3, "ha");
  // AEb·fD brings back the impervious area FDSum whenever AEb is not zero.
  row("undurchlässige Fläche", "AEb * fD", s.AEb * fD, "ha");
  row("befestigte Fläche", "AEb", s.AEb, "ha");
  return t;
}

}  // namespace lomira
