// The river charts' series and captions.
#include "report/river_charts.h"

#include <algorithm>
#include <string>

#include "base/formats.h"
#include "model/discharge_point.h"

namespace lomira {

namespace {

// A two-point line at height y from x0 to x1, used for the constant means and limits.
std::vector<TChartPoint> Horizontal(double y, double x0, double x1) { return {{x0, y}, {x1, y}}; }

// A series of marks only: Line is switched off and each point gets the given mark.
TChartSeries Marks(std::string name, std::vector<TChartPoint> points, TChartMark mark) {
  TChartSeries s;
  s.Name = std::move(name);
  s.Points = std::move(points);
  s.Line = false;
  s.Mark = mark;
  return s;
}

// Sets only name, points and style; Line and Mark keep the TChartSeries defaults.
TChartSeries Line(std::string name, std::vector<TChartPoint> points, TLineStyle style) {
  TChartSeries s;
  s.Name = std::move(name);
  s.Points = std::move(points);
  s.Style = style;
  return s;
}

// Limit class j takes style j in both quality charts, so a class's extreme limit and its
// mean-limit curve are drawn alike.
constexpr std::array<TLineStyle, 3> kClassStyles = {TLineStyle::Solid, TLineStyle::Dash,
                                                    TLineStyle::Dot};

}  // namespace

TChart FlowAssessmentChart(const TFlowAssessment& flow, std::string_view name) {
  TChart c;
  c.Title = std::string(name);
  c.XAxis.Title = "Wiederkehrzeit [a]";
  c.YAxis.Title = "Abfluss [l/s]";
  // Only the first two points of the limit line become the "HQ2pnat" series.
  const auto limit = flow.LimitLine();
  c.Series = {Marks("MAXQ", flow.Points(flow.MaxQ), TChartMark::Square),
              Marks("QE", flow.Points(flow.QE), TChartMark::Triangle),
              Line("Ausgleich MAXQ", flow.Curve(flow.MaxQ), TLineStyle::Solid),
              Line("Ausgleich QE", flow.Curve(flow.QE), TLineStyle::Dash),
              Line("HQ2pnat", {limit[0], limit[1]}, TLineStyle::DashDot)};
  return c;
}

std::array<TChart, 2> QualityAssessmentCharts(const TQualityAssessment& q) {
  std::array<TChart, 2> charts;
  TChart& first = charts[0];
  TChart& second = charts[1];
  if (q.Parameter == TQualityParameter::AFS) {
    std::vector<TChartPoint> loads, concentrations;
    for (const TAfsYear& y : q.Years) {
      loads.push_back({double(y.Year), y.Load});
      concentrations.push_back({double(y.Year), y.Concentration});
    }
    // The mean and limit lines span from the first to the last entry of Years; with no years they
    // run from 0 to 1 so each still has two distinct points.
    const double from = q.Years.empty() ? 0 : q.Years.front().Year;
    const double to = q.Years.empty() ? 1 : q.Years.back().Year;
    first.Title = std::string(kAfsLoadChartTitle);
    first.YAxis.Title = "AFS63 [kg/a]";
    first.Series = {Marks("Fracht", loads, TChartMark::Square),
                    Line("Jahresmittelwert", Horizontal(q.MeanLoad, from, to), TLineStyle::Dash),
                    Line("Grenzwert", Horizontal(q.LoadLimit, from, to), TLineStyle::Solid)};
    second.Title = std::string(kAfsConcentrationChartTitle);
    second.YAxis.Title = "AFS63 [mg/l]";
    second.Series = {
        Marks("Konzentration", concentrations, TChartMark::Square),
        Line("Jahresmittelwert", Horizontal(q.MeanConcentration, from, to), TLineStyle::Dash),
        Line("Grenzwert", Horizontal(q.LimitConcentration, from, to), TLineStyle::Solid)};
    for (TChart* c : {&first, &second}) {
      c->XAxis.Title = "Jahr";
      c->XAxis.MinStep = 1;  // whole years
    }
    return charts;
  }
  const std::string unit = std::string(ParameterName(q.Parameter)) + " [mg/l]";
  // The y axis steps by 0.1 mg/l for O2 and by 0.01 mg/l for NH3.
  const double step = q.Parameter == TQualityParameter::O2 ? 0.1 : 0.01;
  first.Title = std::string(kExtremeChartTitle);
  first.XAxis.Title = "Ereignis";
  first.XAxis.MinStep = 1;  // whole event numbers
  first.Series = {Marks("EG", q.Extremes, TChartMark::Cross)};
  second.Title = std::string(kMeanChartTitle);
  second.XAxis.Title = "Einwirkzeit";
  second.Series = {Marks("m", q.Means, TChartMark::Cross)};
  // The extreme-limit lines run from 0 to the number of events, at least 1, so an empty event list
  // still gets lines from 0 to 1.
  const double events = std::max(1.0, static_cast<double>(q.Extremes.size()));
  for (std::size_t j = 0; j < 3; ++j) {
    const std::string caption(kLimitSeriesCaptions[j]);
    first.Series.push_back(
        Line(caption, Horizontal(q.Limits.Classes[j].E, 0, events), kClassStyles[j]));
    std::vector<TChartPoint> curve;
    // The mean-limit curve of class j is sampled at each whole hour from 1 to 72.
    for (int t = 1; t <= 72; ++t) curve.push_back({double(t), q.Limits.Mean(static_cast<int>(j), t)});
    second.Series.push_back(Line(caption, std::move(curve), kClassStyles[j]));
  }
  for (TChart* c : {&first, &second}) {
    c->YAxis.Title = unit;
    c->YAxis.MinStep = step;
  }
  return charts;
}

// Chart c shows one parameter; its x values are the class indices 0 … kCount-1 and Categories
// labels them with the rain rates.
std::array<TChart, 3> DischargePointClassCharts(const TEST& point) {
  std::array<TChart, 3> charts;
  const char* const titles[] = {"O2", "NH3-N", "AFS"};
  for (std::size_t c = 0; c < charts.size(); ++c) {
    TChart& chart = charts[c];
    chart.Title = titles[c];
    chart.XAxis.Title = "qrab [l/(s*ha)]";
    chart.YAxis.Title = "  [mg/l]";
    chart.FontSizePt = 5.5;
    TChartSeries values;
    values.Mark = TChartMark::Square;
    values.ValueLabels = true;
    for (int k = 0; k < TParameterArray::kCount; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      // Class 1 prints with one decimal and every other class as a whole number, matching
      // RiverCell's Class format.
      chart.Categories.push_back(FormatFloat(k == 1 ? "0.0" : "##0", TParameterArray::RainRate(k)));
      // c=0 and c=1 read the reach results of class k (lowest O2, NH3); c=2 reads the AFS
      // concentration of the mixed river water.
      const double v = c == 0   ? point.StretchResults[i].O2Min
                       : c == 1 ? point.StretchResults[i].NH3
                                : point.Mixed.Items[i].ConcAFS();
      values.Points.push_back({static_cast<double>(k), v});
    }
    chart.Series.push_back(std::move(values));
  }
  return charts;
}

}  // namespace lomira
