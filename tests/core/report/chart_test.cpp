// Charts on the page model: nice axis scales, the mapping of points into the plot area, a
// category axis with value labels, the legend, an empty chart; the series of the river charts.
#include "report/chart.h"

// The discharge point's class name is the name of GoogleTest's test macro: name it before
// the macro exists.
#include "model/discharge_point.h"
namespace lomira {
using TDischargePoint = TEST;
}

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page_lines.h"
#include "report/river_charts.h"
#include "simulation/results.h"

namespace lomira {
namespace {

using test::FindText;
using test::Polylines;

TEST(NiceScale, CoversTheRangeInStepsOfOneTwoTwoAndAHalfOrFive) {
  // About five steps: the raw step (hi − lo)/5 rounded up to 1, 2, 2.5, 5 or 10 times a power
  // of ten; the ends are whole steps.
  struct TCase {
    double lo, hi, minStep;
    double min, max, step;
    int decimals;
  };
  const TCase cases[] = {
      {0, 7.3, 0, 0, 8, 2, 0},                // raw 1.46 -> 2
      {0.12, 0.87, 0, 0, 1, 0.2, 1},          // raw 0.15 -> 0.2
      {1993, 2020, 0, 1990, 2020, 10, 0},     // raw 5.4 -> 10
      {0, 11, 0, 0, 12.5, 2.5, 1},            // raw 2.2 -> 2.5
      {7, -3, 0, -4, 8, 2, 0},                // either order; raw 2 -> 2
      {5, 5, 0, 4.4, 5.6, 0.2, 1},            // widened by 10 % to 4.5 .. 5.5; raw 0.2
      {0, 0, 0, 0, 1, 0.2, 1},                // nothing: 0 .. 1
      {8.08, 9.39, 0.1, 8, 9.5, 0.5, 1},      // raw 0.262 -> 0.5
      {0, 0.03, 0.01, 0, 0.03, 0.01, 2},      // raw 0.006 is below the smallest step 0.01
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    const TAxisScale s = NiceScale(c.lo, c.hi, c.minStep);
    EXPECT_NEAR(s.Min, c.min, 1e-9);
    EXPECT_NEAR(s.Max, c.max, 1e-9);
    EXPECT_NEAR(s.Step, c.step, 1e-12);
    EXPECT_EQ(s.Decimals, c.decimals);
  }
  TAxisScale s = NiceScale(0, 11);
  EXPECT_EQ(AxisLabel(s, 2.5), "2,5");
  EXPECT_EQ(AxisLabel(s, -1e-17), "0,0");  // never "-0,0"
}

TEST(ChartValueText, DecimalsByMagnitude) {
  const std::pair<double, const char*> cases[] = {
      {0.034, "0,03"}, {-0.5, "-0,50"}, {9.19, "9,2"}, {56.34, "56,3"}, {100, "100"}, {1783.37, "1783"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(ChartValueText(value), text) << value;
}

TEST(DrawChart, PointsLieWhereTheAxesSayAndTheLabelsNameTheSteps) {
  // y 0 .. 10 (with 3 % room above: 10.3) -> 0 .. 12.5 in steps of 2.5; x 0 .. 2 -> steps 0.5.
  TChart chart;
  TChartSeries s;
  s.Points = {{0, 0}, {1, 5}, {2, 10}};
  chart.Series.push_back(s);
  TPage page;
  const TChartFrame f = DrawChart(page, chart, 10, 20, 100, 60);
  EXPECT_DOUBLE_EQ(f.Y.Max, 12.5);
  EXPECT_DOUBLE_EQ(f.Y.Step, 2.5);
  EXPECT_DOUBLE_EQ(f.X.Max, 2);
  EXPECT_DOUBLE_EQ(f.X.Step, 0.5);
  // The plot area lies in the box, the labels left of it and below it.
  EXPECT_GT(f.Left, 10);
  EXPECT_LE(f.Right, 110);
  EXPECT_GE(f.Top, 20);
  EXPECT_LT(f.Bottom, 80);
  const auto lines = Polylines(page);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<double> xy = PolylinePoints(*lines[0]);
  const double h = f.Bottom - f.Top;
  const std::vector<double> expected = {f.Left, f.Bottom,  // (0, 0) at the lower left corner
                                        (f.Left + f.Right) / 2, f.Bottom - h * 5 / 12.5,
                                        f.Right, f.Bottom - h * 10 / 12.5};
  ASSERT_EQ(xy.size(), expected.size());
  for (std::size_t i = 0; i < xy.size(); ++i) EXPECT_NEAR(xy[i], expected[i], 1e-9) << i;
  for (const char* label : {"2,5", "5,0", "7,5", "10,0", "12,5"}) {  // left of the plot
    const TPageItem* t = FindText(page, label);
    ASSERT_NE(t, nullptr) << label;
    EXPECT_LT(t->X1, f.Left) << label;
  }
  for (const char* label : {"0,5", "1,0", "1,5", "2,0"}) {  // under the plot
    const TPageItem* t = FindText(page, label);
    ASSERT_NE(t, nullptr) << label;
    EXPECT_GT(t->Y1, f.Bottom) << label;
  }
}

TEST(DrawChart, CategoriesValueLabelsAndLegend) {
  // Four categories: the points sit in the middle of four equal slots.
  TChart chart;
  chart.Categories = {"0", "0,5", "1", "2"};
  chart.XAxis.Title = "qrab [l/(s*ha)]";
  chart.YAxis.Title = "  [mg/l]";
  TChartSeries values;
  values.Name = "O2";
  values.Mark = TChartMark::Square;
  values.ValueLabels = true;
  values.Points = {{0, 8.2}, {1, 8.5}, {2, 9.0}, {3, 9.3}};
  chart.Series.push_back(values);
  TPage page;
  const TChartFrame f = DrawChart(page, chart, 0, 0, 80, 50);
  const auto lines = Polylines(page);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<double> xy = PolylinePoints(*lines[0]);
  ASSERT_EQ(xy.size(), 8u);
  const double slot = (f.Right - f.Left) / 4;
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(xy[2 * k], f.Left + (k + 0.5) * slot, 1e-9) << k;
    const char* label = chart.Categories[k].c_str();
    ASSERT_NE(FindText(page, label), nullptr) << label;
  }
  // Value labels above their points, one decimal between 1 and 100.
  for (const char* text : {"8,2", "8,5", "9,0", "9,3"}) {
    const TPageItem* t = FindText(page, text);
    ASSERT_NE(t, nullptr) << text;
    EXPECT_GE(t->Y1, f.Top - 1e-9) << text;  // room was made inside the frame
  }
  EXPECT_LT(FindText(page, "9,3")->Y1, xy[7]);
  // Four marks (squares), the legend with its own mark below the axis caption.
  int squares = 0;
  for (const TPageItem& item : page.Items) squares += item.Kind == TPageItem::TKind::Rect;
  EXPECT_EQ(squares, 1 + 4 + 1);  // frame, points, legend sample
  const TPageItem* legend = FindText(page, "O2");
  const TPageItem* caption = FindText(page, "qrab [l/(s*ha)]");
  ASSERT_NE(legend, nullptr);
  ASSERT_NE(caption, nullptr);
  EXPECT_GT(caption->Y1, f.Bottom);
  EXPECT_GT(legend->Y1, caption->Y1);
  EXPECT_LE(legend->Y1 + LineHeightMm(legend->Font), 50 + 1e-9);
  ASSERT_NE(FindText(page, "  [mg/l]"), nullptr);
}

TEST(DrawChart, ValueLabelsKeepOffTheLine) {
  // 10, 30, 20, 25, 40: 30 is a peak (centred above), 20 a valley (below), 25 lies on a rise
  // (upper left, right-aligned before the point); the ends stay centred above.
  TChart chart;
  chart.Categories = {"a", "b", "c", "d", "e"};
  TChartSeries s;
  s.ValueLabels = true;
  s.Points = {{0, 10}, {1, 30}, {2, 20}, {3, 25}, {4, 40}};
  chart.Series.push_back(s);
  TPage page;
  const TChartFrame f = DrawChart(page, chart, 0, 0, 100, 80);
  struct TCase {
    const char* text;
    double x;
    TTextAlign align;
    bool below;
  };
  const TCase cases[] = {{"10,0", 0, TTextAlign::Center, false},
                         {"30,0", 1, TTextAlign::Center, false},
                         {"20,0", 2, TTextAlign::Center, true},
                         {"25,0", 3, TTextAlign::Right, false},
                         {"40,0", 4, TTextAlign::Center, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TPageItem* t = FindText(page, c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Align, c.align);
    const double py = f.PageY(chart.Series[0].Points[static_cast<std::size_t>(c.x)].Y);
    if (c.below) {
      EXPECT_GT(t->Y1, py);
    } else {
      EXPECT_LT(t->Y1 + LineHeightMm(t->Font), py);
    }
    if (c.align == TTextAlign::Right) {
      EXPECT_LT(t->X1, f.PageX(c.x));
    }
  }
}

TEST(DrawChart, WithoutPointsDrawsEmptyAxes) {
  TChart chart;
  chart.Title = "leer";
  chart.Series.push_back(TChartSeries{});
  TPage page;
  const TChartFrame f = DrawChart(page, chart, 0, 0, 60, 40);
  EXPECT_TRUE(Polylines(page).empty());
  EXPECT_DOUBLE_EQ(f.Y.Min, 0);
  EXPECT_DOUBLE_EQ(f.Y.Max, 1);
  EXPECT_NE(FindText(page, "leer"), nullptr);
}

TEST(RiverCharts, FlowChartShowsEventsFitsAndTheAllowedFlood) {
  // One year, MAXQ 300, 200, 100: N = 3, T_i = 4/i · 1/3 = 4/3, 2/3, 4/9 years.
  TDataModule2 store;
  TTable& events = store.Table("CDSESTEreignisse");
  for (double q : {100.0, 300.0, 200.0}) {
    events.Append();
    (void)events.SetString("Name", "Fluss");
    (void)events.SetFloat("MAXQ", q);
    (void)events.SetFloat("QE", q / 5);
    events.Post();
  }
  TAssessPoint point;
  point.Name = "Fluss";
  point.HQ2pnat = 250;
  const TChart c = FlowAssessmentChart(AssessFlow(store, point, AssessPeriodOfDays(365)), "Fluss");
  EXPECT_EQ(c.Title, "Fluss");
  ASSERT_EQ(c.Series.size(), 5u);
  const char* names[] = {"MAXQ", "QE", "Ausgleich MAXQ", "Ausgleich QE", "HQ2pnat"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(c.Series[i].Name, names[i]);
  const auto& maxq = c.Series[0];
  EXPECT_FALSE(maxq.Line);
  ASSERT_EQ(maxq.Points.size(), 3u);
  EXPECT_NEAR(maxq.Points[0].X, 4.0 / 3, 1e-12);
  EXPECT_DOUBLE_EQ(maxq.Points[0].Y, 300);
  EXPECT_NEAR(maxq.Points[2].X, 4.0 / 9, 1e-12);
  EXPECT_EQ(c.Series[2].Points.size(), 30u);  // T = 0.1 … 3 years
  ASSERT_EQ(c.Series[4].Points.size(), 2u);
  EXPECT_DOUBLE_EQ(c.Series[4].Points[1].X, 3);
  EXPECT_DOUBLE_EQ(c.Series[4].Points[1].Y, 250);
}

TEST(RiverCharts, QualityChartsShowEventsAgainstTheClassLimits) {
  // Lowland O2: extreme limits 2.5, 3, 4; the mean limit of class 0 at 1 h is 4 − 60/60 = 3.
  TQualityAssessment q;
  q.Parameter = TQualityParameter::O2;
  q.Limits = LimitTable(TQualityParameter::O2, 0, false);
  q.Extremes = {{1, 3.5}, {2, 2.0}};
  q.Means = {{1.5, 4.2}, {6, 5.0}};
  const auto charts = QualityAssessmentCharts(q);
  EXPECT_EQ(charts[0].Title, "Ereignis-Extremwerte");
  EXPECT_EQ(charts[0].XAxis.Title, "Ereignis");
  EXPECT_EQ(charts[0].YAxis.Title, "O2 [mg/l]");
  EXPECT_DOUBLE_EQ(charts[0].YAxis.MinStep, 0.1);
  ASSERT_EQ(charts[0].Series.size(), 4u);
  EXPECT_EQ(charts[0].Series[0].Name, "EG");
  EXPECT_EQ(charts[0].Series[1].Name, "Grenzwert Häufigkeitsklasse selten (n < 0,5/a)");
  const double limits[] = {2.5, 3, 4};
  for (std::size_t j = 0; j < 3; ++j) {
    const auto& line = charts[0].Series[j + 1].Points;
    ASSERT_EQ(line.size(), 2u);
    EXPECT_DOUBLE_EQ(line[0].Y, limits[j]);
    EXPECT_DOUBLE_EQ(line[1].X, 2);  // to the last event
  }
  EXPECT_EQ(charts[1].Title, "Ereignis-Mittelwerte");
  EXPECT_EQ(charts[1].XAxis.Title, "Einwirkzeit");
  EXPECT_EQ(charts[1].Series[0].Points.size(), 2u);
  ASSERT_EQ(charts[1].Series[1].Points.size(), 72u);
  EXPECT_DOUBLE_EQ(charts[1].Series[1].Points[0].Y, 3);

  TQualityAssessment afs;
  afs.Parameter = TQualityParameter::AFS;
  afs.Years = {{2001, 100, 12}, {2002, 140, 16}};
  afs.MeanLoad = 120;
  afs.LoadLimit = 300;
  afs.MeanConcentration = 14;
  afs.LimitConcentration = 30;
  const auto afsCharts = QualityAssessmentCharts(afs);
  EXPECT_EQ(afsCharts[0].Title, "Frachten AFS63");
  EXPECT_EQ(afsCharts[0].YAxis.Title, "AFS63 [kg/a]");
  EXPECT_EQ(afsCharts[1].Title, "mittlere Konzentrationen");
  EXPECT_EQ(afsCharts[1].XAxis.Title, "Jahr");
  ASSERT_EQ(afsCharts[1].Series.size(), 3u);
  EXPECT_EQ(afsCharts[1].Series[1].Name, "Jahresmittelwert");
  EXPECT_DOUBLE_EQ(afsCharts[1].Series[2].Points[1].Y, 30);
  EXPECT_DOUBLE_EQ(afsCharts[1].Series[2].Points[1].X, 2002);
}

}  // namespace
}  // namespace lomira
