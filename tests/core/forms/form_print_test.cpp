// The form's printout layout and the net form's hydrograph charts with their click message.
#include <gtest/gtest.h>

#include "forms/form_lists.h"
#include "forms/form_print.h"
#include "model/hydrographs.h"

namespace lomira {
namespace {

TEST(FormPrint, PictureKeepsItsScreenSizeOrShrinksToThePage) {
  struct Case {
    double w, h;        // pixels at 96 per inch
    bool landscape;
    double width, height;  // mm
  };
  const Case cases[] = {
      // 760 x 640 px = 201,083 x 169,333 mm; landscape A4 leaves 297 - 30 = 267 mm across and
      // 210 - 15 - 8 - 15 = 172 mm below the title: it fits as it is.
      {760, 640, true, 760 * 25.4 / 96, 640 * 25.4 / 96},
      // Twice the size: 402,167 x 338,667 mm; the height limits: 172 mm, width 172 * 1520 / 1280.
      {1520, 1280, true, 204.25, 172},
      // Higher than wide: portrait, 105,833 x 238,125 mm within 180 x 259 mm.
      {400, 900, false, 400 * 25.4 / 96, 900 * 25.4 / 96},
      // Nothing to print: no area.
      {0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const TFormPrintLayout l = LayoutFormPrint(c.w, c.h);
    EXPECT_EQ(l.Landscape, c.landscape);
    EXPECT_DOUBLE_EQ(l.PageWidthMm, c.landscape ? 297 : 210);
    EXPECT_NEAR(l.Width, c.width, 1e-9);
    EXPECT_NEAR(l.Height, c.height, 1e-9);
    EXPECT_DOUBLE_EQ(l.X, 15);
    EXPECT_DOUBLE_EQ(l.Y, 23);  // margin 15 mm and the title line of 8 mm
    EXPECT_LE(l.Y + l.Height, l.PageHeightMm - 15 + 1e-9);
  }
}

TEST(HydrographCharts, BarsOfTheChosenHydrographsAndTheirClickMessages) {
  const TSWGanglinien daily = TSWGanglinien::BuiltIn();
  const TFWGanglinien annual = TFWGanglinien::BuiltIn();
  // Position 1 is "Dorf,  <=  5.000 E": 2,5 at hour 13, 3 at noon.
  const auto charts = HydrographCharts(daily, 1, annual, 0);
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_TRUE(charts[0].Bars);
  EXPECT_EQ(charts[0].Categories.size(), 24u);
  EXPECT_EQ(charts[1].Categories.front(), "1");  // months count from 1
  struct Case {
    int chart, index;
    const char* message;
  };
  const Case cases[] = {
      {0, 13, "x=13 : y=2,5"}, {0, 12, "x=12 : y=3"}, {0, 0, "x=0 : y=0"},
      {1, 11, "x=12 : y=1"},   {0, 24, ""},           {1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ChartPointMessage(charts[static_cast<std::size_t>(c.chart)], 0, c.index), c.message);
  }
  // A position the list does not hold draws factor 1 in every hour.
  const auto fallback = HydrographCharts(daily, 99, annual, 0);
  for (double v : fallback[0].Series[0].Values) EXPECT_DOUBLE_EQ(v, 1.0);
}

}  // namespace
}  // namespace lomira
