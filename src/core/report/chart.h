// Charts of the printed pages as page-model items: a framed plot area with two value axes (or
// a category axis below), the series as lines and marks, a title, axis captions and a legend.
// Everything is black; series differ by line style and mark, so a chart prints the same in
// the preview, on paper, in PDF and in SVG.
#pragma once

#include <string>
#include <vector>

#include "report/page.h"
#include "simulation/assessment.h"

namespace lomira {

enum class TChartMark { None, Square, Cross, Triangle, Diamond };

struct TChartSeries {
  std::string Name;  // legend text; a series without a name has no legend entry
  std::vector<TChartPoint> Points;
  bool Line = true;  // the points joined by a line
  TLineStyle Style = TLineStyle::Solid;
  TChartMark Mark = TChartMark::None;
  bool ValueLabels = false;  // each point's value printed above it (ChartValueText)
};

struct TChartAxis {
  std::string Title;
  double MinStep = 0;  // the smallest step between two labels (0: any)
};

struct TChart {
  std::string Title;
  TChartAxis XAxis, YAxis;
  // When not empty, x is a category axis: the series' x values 0 … n−1 stand for these labels,
  // spread evenly with half a slot at either end.
  std::vector<std::string> Categories;
  std::vector<TChartSeries> Series;
  double FontSizePt = 6;
};

// The smallest box around the chart's finite points; Any is false without one.
struct TChartBounds {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool Any = false;
};
TChartBounds DataBounds(const TChart& chart);

// A "nice" axis: from Min to Max in steps of 1, 2, 2.5 or 5 times a power of ten, about five
// of them, covering lo … hi; labels with Decimals places.
struct TAxisScale {
  double Min = 0;
  double Max = 1;
  double Step = 0.2;
  int Decimals = 1;
};
// The scale covering lo … hi (in any order). An empty range is widened around its value (to
// 0 … 1 at 0); minStep bounds the step from below.
TAxisScale NiceScale(double lo, double hi, double minStep = 0);
// An axis label: the value with the scale's decimals and the decimal comma.
std::string AxisLabel(const TAxisScale& scale, double value);

// The value text above a point: two decimals below 1, one below 100, else none.
std::string ChartValueText(double value);

// Where a drawn chart put its plot area (mm on the page) and the scales it used.
struct TChartFrame {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  TAxisScale X, Y;
  double PageX(double x) const;  // mm from the page's left edge
  double PageY(double y) const;  // mm from the page's top edge
};

// Draws the chart into the box (mm) of the page: the title on top, the legend at the bottom,
// the axes' labels and captions along the plot area. Lines are drawn across the whole plot
// area the data need; a chart without any point gets the scale 0 … 1 on both axes.
TChartFrame DrawChart(TPage& page, const TChart& chart, double x, double y, double width,
                      double height);

}  // namespace lomira
