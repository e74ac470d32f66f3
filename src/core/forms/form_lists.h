// The lists and chart series of the component forms, worked out from a component's design
// results: load-case tables, the discharge point's "Hydraulik" table and charts, the
// infiltration rate chart. Every number is formatted here, so the forms only show text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/hydrographs.h"
#include "model/loads.h"

namespace lomira {

class TElement;
class TEST;
class TFormSession;

// A table of text cells: one header per column, the first column holds the row captions.
struct TFormTable {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;
};

// The ten design load cases in columns ("qrab" 0; 0,5 ... 128 l/(s*ha)), in rows the
// concentrations of BSB5, NH4-N and AFS63, the flow, pH, alkalinity, oxygen deficit and
// oxygen content (o2Sat minus the deficit), each in its display format.
TFormTable LoadCaseTable(const TParameterArray& cases, double o2Sat);

// The discharge point's tab "Hydraulik": one row per quantity, one column per load case,
// values "%.2n".
TFormTable HydraulikTable(const TEST& point);

// A chart of one or more series over shared categories.
struct TFormChart {
  std::string Title;
  std::string XTitle;
  std::string YTitle;
  std::vector<std::string> Categories;
  struct TSeries {
    std::string Name;
    std::vector<double> Values;
  };
  std::vector<TSeries> Series;
  std::optional<double> Limit;  // a fixed line (drawn as its own series)
  double YMax = 0;              // 0: from the values
  bool Bars = false;            // one bar per category instead of a line
};

// The net form's hydrograph charts: "Schmutzwasser-Tagesgang" (bars per hour 0 .. 23, axis
// "Stunden", "QSx / QS24") of the daily hydrograph at position daily, and
// "Fremdwasser-Jahresgang" (bars per month 1 .. 12, axis "Monate", "QF(Monat) / QF(Jahr)") of
// the annual one at position annual; a position the lists do not hold draws factor 1 throughout.
std::vector<TFormChart> HydrographCharts(const TSWGanglinien& dailyList, int daily, const TFWGanglinien& annualList,
                                         int annual);

// The message of a click on a bar: "x=" + the bar's category (hour or month) + " : y=" + its
// value in the general number form with decimal comma ("x=13 : y=2,5"); empty when the chart
// has no such bar.
std::string ChartPointMessage(const TFormChart& chart, int series, int index);

// The discharge point's three charts over the load cases: minimum oxygen content with the
// line at 5 mg/l, NH3-N with the line at 0,1 mg/l (axis up to max(largest + 0,01; 0,12)),
// AFS63 of the mixed river water (axis up to max(100·trunc(largest/100) + 100; 200)).
std::vector<TFormChart> DischargePointCharts(const TEST& point);

// The infiltration chart "Sickerleistung QS [l/s]" over "Regendauer D [min]": the required
// rate per rain duration and the available rate; nothing for a surface infiltration or an
// element that is no infiltration facility.
std::optional<TFormChart> InfiltrationChart(const TElement& element);

// The component's own result list (an overflow structure's proof, an infiltration facility's
// results) as caption, symbol, value and unit, with its section rows; the result-bar lists,
// the rain list and the messages are left out. Empty for kinds without one.
TFormTable OwnResultTable(const TElement& element);

// The rain list of an infiltration facility: per duration the row's intensity r and the
// required rate Q_s,erf ("%8.2f"); empty for other kinds.
TFormTable InfiltrationRainTable(const TElement& element);

// The rain-gauge form's information on a rain series file (a relative name lies in the folder
// of the project whose base path is given): station number and name, interval and the first
// and last date; the single line "Ungültige Regendatei kann nicht geöffnet werden." when the
// file does not open or its header does not read.
std::vector<std::string> RainGaugeInfo(const std::string& projectBase, const std::string& fileName);

// The sub-area list of a form session: one column per editable field ("Name", "AE [ha]",
// "B [%]", "PSI", "Kategorie"; for a natural catchment "Name", "AE [ha]", "CN2") and, for the
// areas of a net, Au = AE·B/100 in ha ("%.2f").
TFormTable SubAreaTable(TFormSession& session);

// A natural catchment's sub-areas as the component holds them: name, AE (ha, "%.2f"), CN2,
// and the row "Summe" with the total area.
TFormTable CatchmentAreaTable(const TElement& catchment);

// A net's area sums (tab "Flächen" of its results): caption, symbol, value, unit, "%8.2f".
TFormTable NetAreaTable(const TElement& net);

}  // namespace lomira
