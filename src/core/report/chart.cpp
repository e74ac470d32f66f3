// Chart layout on the page model: scales, axes, series, legend.
#include "report/chart.h"

#include <algorithm>
#include <cmath>

#include "base/formats.h"

namespace lomira {

// Widens a degenerate range, picks the step from about a fifth of the range, then snaps Min down
// and Max up to whole steps. Example NiceScale(0, 7): raw is 1.4 and power is 1. The multiplier 1
// is too small, so the step is 2, and the scale runs 0 … 8 with 0 decimals.
TAxisScale NiceScale(double lo, double hi, double minStep) {
  if (lo > hi) std::swap(lo, hi);
  // A range that is zero up to rounding, relative to the value's size, is widened by 10 % of the
  // value each way. Example: 3 … 3 becomes 2.7 … 3.3, giving step 0.2 and the scale 2.6 … 3.4 with
  // 1 decimal. A range at zero has nothing to take 10 % of, so 0 … 1 is used.
  if (hi - lo <= 1e-12 * std::max(1.0, std::abs(hi))) {
    if (std::abs(lo) <= 1e-12) {
      lo = 0;
      hi = 1;
    } else {
      const double d = std::abs(lo) * 0.1;
      lo -= d;
      hi += d;
    }
  }
  const double raw = std::max((hi - lo) / 5, minStep);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Fallback for a raw step above 5 times the power. Example: raw 6 gives power 1, none of the
  // multipliers reaches 6, and the step becomes 10.
  double step = 10 * power;
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    // The 1e-9 tolerance lets a raw step that equals a multiple up to rounding, such as 0.19999999
    // for 0.2, take that multiple instead of the next one.
    if (m * power >= raw * (1 - 1e-9)) {
      step = m * power;
      break;
    }
  }
  TAxisScale s;
  s.Step = step;
  // The epsilons keep a bound that already lies on a step, up to rounding, from being pushed out
  // by one more step.
  s.Min = std::floor(lo / step + 1e-9) * step;
  s.Max = std::ceil(hi / step - 1e-9) * step;
  // Keeps at least one step between Min and Max, so a caller that divides by the span or counts
  // ticks gets at least two labels.
  if (s.Max - s.Min < step * (1 - 1e-9)) s.Max = s.Min + step;
  s.Decimals = 0;
  // Counts the decimals the step needs. A step of 2.5 needs 1 (2.5, then 25), 0.25 needs 2, and
  // whole steps need 0; the count stops at 6.
  for (double scaled = step; s.Decimals < 6 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled;
       scaled *= 10) {
    ++s.Decimals;
  }
  return s;
}

std::string AxisLabel(const TAxisScale& scale, double value) {
  // Values within a billionth of a step of zero are printed as plain 0.
  if (std::abs(value) < scale.Step * 1e-9) value = 0;  // no "-0"
  // The pattern has as many zeros after the point as the scale's Decimals; for example, Decimals 2
  // gives "0.00".
  std::string pattern = "0";
  if (scale.Decimals > 0) {
    pattern += '.';
    pattern.append(static_cast<std::size_t>(scale.Decimals), '0');
  }
  return FormatFloat(pattern, value);
}

std::string ChartValueText(double value) {
  const double a = std::abs(value);
  // Example: 0.456 gets two decimals, 42.37 one and 150.2 none. The magnitude decides, so negative
  // values are formatted like positive ones.
  return FormatFloat(a < 1 ? "0.00" : a < 100 ? "0.0" : "0", value);
}

// Maps the x scale linearly onto Left … Right; a zero span maps every value to Left instead of
// dividing by zero.
double TChartFrame::PageX(double x) const {
  const double span = X.Max - X.Min;
  return Left + (span > 0 ? (x - X.Min) / span : 0) * (Right - Left);
}

// Page y grows downwards, so Y.Min lands on Bottom and Y.Max on Top; a zero span maps every value
// to Bottom.
double TChartFrame::PageY(double y) const {
  const double span = Y.Max - Y.Min;
  return Bottom - (span > 0 ? (y - Y.Min) / span : 0) * (Bottom - Top);
}

namespace {

constexpr double kMarkMm = 0.8;     // half the side of a mark
constexpr double kSampleMm = 7;     // legend: length of the line sample
constexpr double kSeriesLineMm = 0.3;
constexpr double kGridGrey = 0.7;   // grid lines, light grey under the black series

// Each mark is centred on (x, y) and fits a square of side 2 × kMarkMm. The triangle and the
// diamond are closed by repeating their first point.
void Mark(TPage& page, TChartMark mark, double x, double y) {
  const double s = kMarkMm;
  switch (mark) {
    case TChartMark::None: break;
    case TChartMark::Square: page.AddRect(x - s, y - s, x + s, y + s, 0.2); break;
    case TChartMark::Cross:
      page.AddLine(x - s, y - s, x + s, y + s, 0.25);
      page.AddLine(x - s, y + s, x + s, y - s, 0.25);
      break;
    case TChartMark::Triangle:
      page.AddPolyline({x, y - s, x + s, y + s, x - s, y + s, x, y - s}, 0.2);
      break;
    case TChartMark::Diamond:
      page.AddPolyline({x, y - s, x + s, y, x, y + s, x - s, y, x, y - s}, 0.2);
      break;
  }
}

// Points with a NaN or infinite coordinate are skipped everywhere: in the bounds, the lines, the
// marks and the value labels.
bool Finite(const TChartPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

TChartBounds DataBounds(const TChart& chart) {
  TChartBounds b;
  for (const TChartSeries& s : chart.Series) {
    for (const TChartPoint& p : s.Points) {
      if (!Finite(p)) continue;
      // The first finite point seeds all four bounds, so the default zeros never take part in the
      // min and max.
      if (!b.Any) {
        b.XMin = b.XMax = p.X;
        b.YMin = b.YMax = p.Y;
        b.Any = true;
      }
      b.XMin = std::min(b.XMin, p.X);
      b.XMax = std::max(b.XMax, p.X);
      b.YMin = std::min(b.YMin, p.Y);
      b.YMax = std::max(b.YMax, p.Y);
    }
  }
  return b;
}

TChartFrame DrawChart(TPage& page, const TChart& chart, double x, double y, double width,
                      double height) {
  TPageFont font;
  font.SizePt = chart.FontSizePt;
  TPageFont bold = font;
  bold.Bold = true;
  // The title font is bold and one point larger than the text font.
  bold.SizePt = chart.FontSizePt + 1;
  const double lh = LineHeightMm(font);

  // Legend rows: entries flow left to right and wrap at the box's width.
  struct TEntry {
    const TChartSeries* Series;
    double X;
    int Row;
  };
  std::vector<TEntry> legend;
  {
    double ex = 0;
    int row = 0;
    for (const TChartSeries& s : chart.Series) {
      if (s.Name.empty()) continue;
      // An entry takes the line sample, a 1 mm gap, the name and 3 mm of space before the next
      // entry.
      const double w = kSampleMm + 1 + TextWidthMm(s.Name, font) + 3;
      // Wraps only when the row already holds an entry. A name wider than the box therefore gets a
      // row of its own rather than leaving an empty row above it.
      if (ex > 0 && ex + w > width) {
        ++row;
        ex = 0;
      }
      legend.push_back({&s, ex, row});
      ex += w;
    }
  }
  // One text line per legend row plus 1 mm of space above it; when no series has a name, the
  // legend takes no height.
  const double legendHeight = legend.empty() ? 0 : (legend.back().Row + 1) * lh + 1;

  // Scales from the data.
  const TChartBounds bounds = DataBounds(chart);
  const bool any = bounds.Any;
  const double xLo = bounds.XMin, xHi = bounds.XMax, yLo = bounds.YMin, yHi = bounds.YMax;
  TChartFrame f;
  {
    // A little room above and below the data, so that no series runs along the frame; an axis
    // that starts at zero or above stays there.
    const double pad = (yHi - yLo) * 0.03;
    // Example: data 2 … 12 gives pad 0.3 and the range 1.7 … 12.3. Data 0.1 … 12 would be padded
    // below zero, so its lower end is held at 0.
    const double lo = yLo >= 0 ? std::max(0.0, yLo - pad) : yLo - pad;
    f.Y = any ? NiceScale(lo, yHi + pad, chart.YAxis.MinStep) : NiceScale(0, 1);
  }
  const bool categories = !chart.Categories.empty();
  if (categories) {
    // With categories the x scale is fixed at −0.5 … n−0.5, so category i sits in the middle of
    // its slot at x = i.
    f.X.Min = -0.5;
    f.X.Max = static_cast<double>(chart.Categories.size()) - 0.5;
    f.X.Step = 1;
    f.X.Decimals = 0;
  } else {
    f.X = any ? NiceScale(xLo, xHi, chart.XAxis.MinStep) : NiceScale(0, 1);
  }

  double top = y;
  if (!chart.Title.empty()) {
    page.AddText(x + width / 2, top, chart.Title, bold, TTextAlign::Center);
    top += LineHeightMm(bold) + 0.5;
  }
  if (!chart.YAxis.Title.empty()) {
    page.AddText(x, top, chart.YAxis.Title, font);
    top += lh;
  }
  // Half a line of room above the frame keeps the topmost y label, which is centred on its tick,
  // below the caption lines.
  f.Top = top + lh / 2;
  // Room below the frame holds a 1 mm tick, the tick labels, the x title line when there is one,
  // and 0.5 mm. The frame stays at least 5 mm tall whatever the box.
  const double below = 1 + lh + (chart.XAxis.Title.empty() ? 0 : lh) + 0.5;
  f.Bottom = std::max(f.Top + 5, y + height - legendHeight - below);
  // Value labels above the highest point need room below the frame's top.
  const bool valueLabels = std::any_of(chart.Series.begin(), chart.Series.end(),
                                       [](const TChartSeries& s) { return s.ValueLabels; });
  // Example: data reaching 9.8 on a 0 … 10 scale drawn 50 mm tall leaves 1 mm above the top point.
  // That is less than a label line plus a mark, so the axis grows to 12. This runs before the tick
  // count below, so the added step gets its own tick and label.
  if (valueLabels && any &&
      (f.Y.Max - yHi) / (f.Y.Max - f.Y.Min) * (f.Bottom - f.Top) < lh + kMarkMm + 1) {
    f.Y.Max += f.Y.Step;
  }
  // Rounded rather than truncated, so a span of 4.9999999 steps still gives 5 ticks.
  const int yTicks = static_cast<int>(std::lround((f.Y.Max - f.Y.Min) / f.Y.Step));
  double yLabelWidth = 0;
  for (int i = 0; i <= yTicks; ++i) {
    yLabelWidth = std::max(yLabelWidth, TextWidthMm(AxisLabel(f.Y, f.Y.Min + i * f.Y.Step), font));
  }
  // The frame's left edge leaves room for the widest y label, which is right-aligned 1.5 mm left
  // of the frame.
  f.Left = x + yLabelWidth + 2;
  f.Right = x + width - 3;

  // A numeric x axis takes larger steps until its labels no longer touch.
  if (!categories) {
    // Each round passes a minimum step just above the current one, so NiceScale moves to the next
    // nice multiplier (e.g. 2 → 2.5 → 5). Only the labels at both ends are measured, and at most
    // ten rounds are tried.
    for (int guard = 0; guard < 10; ++guard) {
      const double mmPerStep = f.X.Step / (f.X.Max - f.X.Min) * (f.Right - f.Left);
      const double widest = std::max(TextWidthMm(AxisLabel(f.X, f.X.Min), font),
                                     TextWidthMm(AxisLabel(f.X, f.X.Max), font));
      if (widest + 1.5 <= mmPerStep) break;
      f.X = NiceScale(f.X.Min, f.X.Max, f.X.Step * 1.01);
    }
  }

  // Frame, grid, ticks and labels.
  page.AddRect(f.Left, f.Top, f.Right, f.Bottom, 0.2);
  for (int i = 0; i <= yTicks; ++i) {
    const double v = f.Y.Min + i * f.Y.Step;
    const double py = f.PageY(v);
    page.AddLine(f.Left - 1, py, f.Left, py, 0.2);
    // Grid lines are drawn only between the first and last tick, which lie on the frame's edges.
    // The grid line is the page's last item, so its grey is set right after it is added.
    if (i > 0 && i < yTicks) {
      page.AddLine(f.Left, py, f.Right, py, 0.1);
      page.Items.back().LineGrey = kGridGrey;
    }
    // The label is right-aligned 1.5 mm left of the frame and raised half a line, so it is centred
    // on its tick.
    page.AddText(f.Left - 1.5, py - lh / 2, AxisLabel(f.Y, v), font, TTextAlign::Right);
  }
  const double labelY = f.Bottom + 1.5;
  if (categories) {
    // Every label when they fit their slots, else every second one.
    double widest = 0;
    for (const std::string& c : chart.Categories) widest = std::max(widest, TextWidthMm(c, font));
    const double slot = (f.Right - f.Left) / static_cast<double>(chart.Categories.size());
    // Example: 10 categories over 100 mm give 10 mm slots. A widest label of 9.5 mm needs 10.5 mm
    // with its 1 mm gap, so only categories 0, 2, 4 … get labels, while every category keeps its
    // tick.
    const std::size_t every = widest + 1 <= slot ? 1 : 2;
    for (std::size_t i = 0; i < chart.Categories.size(); ++i) {
      const double px = f.PageX(static_cast<double>(i));
      page.AddLine(px, f.Bottom, px, f.Bottom + 1, 0.2);
      if (i % every == 0) page.AddText(px, labelY, chart.Categories[i], font, TTextAlign::Center);
    }
  } else {
    const int xTicks = static_cast<int>(std::lround((f.X.Max - f.X.Min) / f.X.Step));
    for (int i = 0; i <= xTicks; ++i) {
      const double v = f.X.Min + i * f.X.Step;
      const double px = f.PageX(v);
      page.AddLine(px, f.Bottom, px, f.Bottom + 1, 0.2);
      if (i > 0 && i < xTicks) {
        page.AddLine(px, f.Top, px, f.Bottom, 0.1);
        page.Items.back().LineGrey = kGridGrey;
      }
      page.AddText(px, labelY, AxisLabel(f.X, v), font, TTextAlign::Center);
    }
  }
  if (!chart.XAxis.Title.empty()) {
    page.AddText((f.Left + f.Right) / 2, labelY + lh, chart.XAxis.Title, font, TTextAlign::Center);
  }

  // Series.
  for (const TChartSeries& s : chart.Series) {
    // The finite points as flat page pairs x0, y0, x1, y1 …; both the polyline and the marks read
    // this list.
    std::vector<double> xy;
    for (const TChartPoint& p : s.Points) {
      if (!Finite(p)) continue;
      xy.push_back(f.PageX(p.X));
      xy.push_back(f.PageY(p.Y));
    }
    if (s.Line) page.AddPolyline(xy, kSeriesLineMm, s.Style);
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) Mark(page, s.Mark, xy[i], xy[i + 1]);
    if (!s.ValueLabels) continue;
    // Each value where its line leaves room: above a peak and at the ends, below a valley
    // (when the axis leaves room there), upper left on a rise, upper right on a fall.
    std::vector<double> values;
    // The values are filtered by the same finiteness test as xy, so value i matches the pair
    // xy[2i], xy[2i+1].
    for (const TChartPoint& p : s.Points) {
      if (Finite(p)) values.push_back(p.Y);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double px = xy[2 * i], py = xy[2 * i + 1];
      // The end points compare with themselves, so a first or last point is never a strict valley
      // and falls to the end case.
      const double before = i > 0 ? values[i - 1] : values[i];
      const double after = i + 1 < values.size() ? values[i + 1] : values[i];
      const double above = py - kMarkMm - 0.3 - lh;
      const double below = py + kMarkMm + 0.3;
      const double v = values[i];
      double ly = above;
      double lx = px;
      TTextAlign align = TTextAlign::Center;
      if (v < before && v < after) {
        // A valley's label goes below the point only when a whole line fits above the frame
        // bottom; otherwise it stays above.
        if (below + lh <= f.Bottom) ly = below;  // valley
      } else if (i == 0 || i + 1 == values.size()) {
        // the ends stay centred above, inside the frame
      } else if (before <= v && v <= after && before < after) {
        lx = px - 0.3;  // rise: the line runs from lower left to upper right
        align = TTextAlign::Right;
      } else if (before >= v && v >= after && before > after) {
        lx = px + 0.3;  // fall
        align = TTextAlign::Left;
      }
      page.AddText(lx, ly, ChartValueText(values[i]), font, align);
    }
  }

  // Legend.
  const double legendTop = y + height - legendHeight + 1;
  // The legend starts 1 mm below the top of its reserved strip. Each row is one text line, and the
  // sample line and mark sit at the row's vertical middle.
  for (const TEntry& e : legend) {
    const double ex = x + e.X;
    const double ey = legendTop + e.Row * lh;
    const double mid = ey + lh / 2;
    if (e.Series->Line) {
      page.AddLine(ex, mid, ex + kSampleMm, mid, kSeriesLineMm);
      // The sample copies the series' line style, so the legend matches the plotted line.
      page.Items.back().Style = e.Series->Style;
    }
    Mark(page, e.Series->Mark, ex + kSampleMm / 2, mid);
    page.AddText(ex + kSampleMm + 1, ey, e.Series->Name, font);
  }
  return f;
}

}  // namespace lomira
