// The printed event table: columns, page turn and page breaks, captions on every page.
#include "report/event_table_print.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/datetime.h"
#include "data/table.h"
#include "simulation/results.h"

namespace lomira {
namespace {

// "Zeit" and `columns` float columns named "Q1".."Qn", rows at 5-minute steps from 1 June 2019.
TTable EventTable(int columns, int rows) {
  TFieldList fields;
  TFieldDef zeit;
  zeit.name = "Zeit";
  zeit.type = TFieldType::Float;
  zeit.displayFormat = std::string(kDateTimeDisplay);
  fields.push_back(zeit);
  for (int c = 1; c <= columns; ++c) {
    TFieldDef f;
    // Built by appending: GCC 12 at -O3 warns (-Wrestrict) about "Q" + std::to_string(c).
    f.name = "Q";
    f.name += std::to_string(c);
    f.name += " [l/s]";
    f.type = TFieldType::Float;
    f.displayFormat = "###,##0.00";
    fields.push_back(f);
  }
  TTable table("Ganglinie", fields);
  const TDateTime start = *EncodeDateTime(2019, 6, 1, 0, 0, 0);
  for (int r = 0; r < rows; ++r) {
    TRecord row;
    row.values.emplace_back(start + r * 5.0 / 1440.0);
    for (int c = 1; c <= columns; ++c) row.values.emplace_back(1.5 * r + c);
    table.AppendRow(std::move(row));
  }
  return table;
}

// The texts of the time column on a page: left-aligned at the left margin + 1 mm, below the
// captions (regular 7-point type).
std::vector<const TPageItem*> TimeCells(const TPage& page) {
  std::vector<const TPageItem*> cells;
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Text && item.X1 == kEventPrintLeftMm + 1 && item.Font.SizePt == 7 &&
        !item.Font.Bold && item.Y1 > kEventPrintTopMm + kEventPrintHeaderMm && item.Text.rfind("QRT", 0) != 0) {
      cells.push_back(&item);
    }
  }
  return cells;
}

int CaptionsOn(const TPage& page) {
  int n = 0;
  for (const TPageItem& item : page.Items) n += item.Kind == TPageItem::TKind::Text && item.Text == "Zeit" && item.Font.Bold;
  return n;
}

// Upright A4: top 20 + page header 10 + captions 4 = 34 mm, where the rows begin; the body ends
// at 297 - 10 (bottom margin) - 5 (footer) = 282 mm. Row k (4 mm) fits while 34 + 4(k+1) <= 282,
// k <= 61: 62 rows per page. Turned A4: body ends at 210 - 15 = 195, 34 + 4(k+1) <= 195, k <= 39.25:
// 40 rows per page.
TEST(EventPrint, PageBreaksAndCaptionsOnEveryPage) {
  struct Case {
    int columns, rows;
    bool landscape;
    std::vector<std::size_t> perPage;
    std::vector<const char*> firstTimes;  // row k is 5k minutes after midnight; "dd.mm.yy hh:nn:ss"
  } cases[] = {
      // Rows 62 and 124 begin at 310 min = 05:10 and 620 min = 10:20.
      {2, 130, false, {62, 62, 6}, {"01.06.19 00:00:00", "01.06.19 05:10:00", "01.06.19 10:20:00"}},
      {2, 62, false, {62}, {"01.06.19 00:00:00"}},
      {2, 63, false, {62, 1}, {"01.06.19 00:00:00", "01.06.19 05:10:00"}},
      {2, 0, false, {0}, {""}},
      // Row 40 begins at 200 min = 03:20.
      {14, 50, true, {40, 10}, {"01.06.19 00:00:00", "01.06.19 03:20:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.rows << " rows");
    const TTable table = EventTable(c.columns, c.rows);
    const TPageDocument doc = EventTableReport(table, "RÜB: Ereignis 1", "Zufluss", "13.12.26 10:00:00").Run();
    ASSERT_EQ(doc.Pages.size(), c.perPage.size());
    int row = 0;
    for (std::size_t p = 0; p < doc.Pages.size(); ++p) {
      const TPage& page = doc.Pages[p];
      EXPECT_EQ(page.WidthMm, c.landscape ? 297 : 210);
      EXPECT_EQ(CaptionsOn(page), 1);
      const auto cells = TimeCells(page);
      ASSERT_EQ(cells.size(), c.perPage[p]);
      if (!cells.empty()) {
        // Each page's rows start right under the captions, in order, none lost.
        EXPECT_NEAR(cells.front()->Y1, 34.4, 1e-9);
        EXPECT_EQ(cells.front()->Text, c.firstTimes[p]);
      }
      row += static_cast<int>(cells.size());
      std::string number = "Seite ";
      number += std::to_string(p + 1);
      EXPECT_NE(page.PlainText().find(number), std::string::npos);
      EXPECT_NE(page.PlainText().find("RÜB: Ereignis 1"), std::string::npos);
    }
    EXPECT_EQ(row, c.rows);
  }
}

// A table too wide even for a turned page shrinks to its body: 297 - 25 - 10 = 262 mm.
TEST(EventPrint, ColumnsTooWideForATurnedPageShrinkToIt) {
  const TTable table = EventTable(24, 3);
  const TEventPrintColumns columns = EventPrintColumns(table);
  EXPECT_TRUE(columns.Landscape);
  EXPECT_NEAR(std::accumulate(columns.Widths.begin(), columns.Widths.end(), 0.0), 262.0, 1e-9);
  // Every caption and value is still printed (wrapped where needed).
  const TPageDocument doc = EventTableReport(table, "x", "y", "").Run();
  ASSERT_EQ(doc.Pages.size(), 1u);
  EXPECT_NE(doc.Pages[0].PlainText().find("Q24"), std::string::npos);
}

}  // namespace
}  // namespace lomira
