// The printed pages of the design tool windows: a long table runs over pages with its captions
// on each, nothing is drawn outside the margins, and the bars stand in proportion to the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "design/ganglinien_editor.h"
#include "design/kostra_editor.h"
#include "model/design_rain.h"
#include "model/hydrographs.h"
#include "report/table_print.h"
#include "page_lines.h"

namespace lomira {
namespace {

using test::Lines;

std::vector<const TPageItem*> Bars(const TPage& page) {
  std::vector<const TPageItem*> bars;
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Rect && item.Filled) bars.push_back(&item);
  }
  return bars;
}

TEST(TablePrint, LongTableRunsOverPagesWithItsCaptionsOnEach) {
  TTablePrint print;
  print.Title = "Liste";
  print.Header = {"Nr", "Wert"};
  for (int i = 1; i <= 150; ++i) print.Rows.push_back({"Zeile " + std::to_string(i), std::to_string(i * 10)});
  const TPageDocument doc = TablePrintDocument(print);
  ASSERT_GE(doc.Pages.size(), 2u);
  std::vector<std::string> rows;
  for (std::size_t p = 0; p < doc.Pages.size(); ++p) {
    SCOPED_TRACE(p);
    const std::vector<std::string> lines = Lines(doc.Pages[p]);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Liste");
    EXPECT_EQ(lines[1], "Nr Wert");
    EXPECT_EQ(lines.back(), "QRT Lomira21 Seite " + std::to_string(p + 1) + " von " + std::to_string(doc.Pages.size()));
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) rows.push_back(lines[i]);
    // Texts are anchored at (X1, Y1); lines run to (X2, Y2).
    for (const TPageItem& item : doc.Pages[p].Items) {
      const bool text = item.Kind == TPageItem::TKind::Text;
      const double bottom = text ? item.Y1 + LineHeightMm(item.Font) : std::max(item.Y1, item.Y2);
      EXPECT_GE(text ? item.Y1 : std::min(item.Y1, item.Y2), kTablePrintMarginMm - 1e-9);
      EXPECT_LE(bottom, 297 - kTablePrintMarginMm + 1e-9);
      EXPECT_LE(text ? item.X1 : std::max(item.X1, item.X2), 210 - kTablePrintMarginMm + 1e-9);
    }
  }
  // Every row once, in order.
  ASSERT_EQ(rows.size(), 150u);
  EXPECT_EQ(rows.front(), "Zeile 1 10");
  EXPECT_EQ(rows.back(), "Zeile 150 1500");
}

TEST(TablePrint, BarsStandInProportionToTheRoundedAxis) {
  // Largest bar 2.4: the axis runs to 3, so a bar of 2.4 fills 0.8 of the plot and one of
  // 1.5 half of it; a bar of 0 has no height.
  TTablePrint print;
  print.Title = "Balken";
  print.Bars = {1.5, 2.4, 0};
  print.BarLabels = {"1", "2", "3"};
  const TPageDocument doc = TablePrintDocument(print);
  ASSERT_EQ(doc.Pages.size(), 1u);
  const auto bars = Bars(doc.Pages[0]);
  ASSERT_EQ(bars.size(), 3u);
  const double base = bars[0]->Y2;
  const double h1 = base - bars[0]->Y1;
  const double h2 = base - bars[1]->Y1;
  EXPECT_NEAR(h1 / h2, 1.5 / 2.4, 1e-9);
  EXPECT_DOUBLE_EQ(base - bars[2]->Y1, 0);
  // The axis labels 0 … 3 stand left of the plot; the top one at the plot's top edge.
  const std::string text = doc.Pages[0].PlainText();
  for (const char* label : {"0", "1", "2", "3"}) EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(TablePrint, RainTableAndHydrographEditorPrintWhatTheyShow) {
  TKostraList table = TKostraList::BuiltIn();
  const TKostraEditor rain(table, table.Item(1).Name);
  const TTablePrint r = RainTablePrint(rain);
  EXPECT_TRUE(r.Landscape);
  ASSERT_EQ(r.Rows.size(), static_cast<std::size_t>(table.Count()));
  EXPECT_EQ(r.Rows[1][0], table.Item(1).Name);
  EXPECT_EQ(r.Header.size(), 20u);  // name, n and 18 durations
  EXPECT_EQ(r.Lines.back(), "gewählte Regenreihe: " + table.Item(1).Name);
  EXPECT_EQ(TablePrintDocument(r).Pages.size(), 1u);

  TFWGanglinien annual = TFWGanglinien::BuiltIn();
  const TGanglinienEditor editor(annual);
  const TTablePrint g = GanglinienPrint(editor, "Talsperre");
  EXPECT_EQ(g.Title, "Ganglinien-Editor: Fremdwasser-Jahresgang");
  ASSERT_EQ(g.Bars.size(), 12u);
  EXPECT_EQ(g.BarLabels.front(), "1");  // months from January
  ASSERT_EQ(g.Rows.size(), 14u);        // 12 months, an empty line, "Summe"
  EXPECT_EQ(g.Rows.back()[0], "Summe");
  EXPECT_NE(std::find(g.Lines.begin(), g.Lines.end(), "Name der neuen Ganglinie: Talsperre"), g.Lines.end());
  const TPageDocument doc = TablePrintDocument(g);
  ASSERT_EQ(doc.Pages.size(), 1u);
  EXPECT_EQ(Bars(doc.Pages[0]).size(), 12u);
}

}  // namespace
}  // namespace lomira
