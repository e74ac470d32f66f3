// The pages of the simulation window: column captions, units and number formats, the charts
// built from a page's rows, and the filtered rows of a page.
#include "views/result_pages.h"

#include <gtest/gtest.h>

#include <set>

#include "base/datetime.h"

namespace lomira {
namespace {

TEST(ResultPages, EveryPageShowsATableOfTheStoreUnderItsOwnName) {
  const TDataModule2 store;
  std::set<std::string_view> ids;
  for (const TPageDef& page : PageDefs()) {
    SCOPED_TRACE(std::string(page.Id));
    EXPECT_TRUE(ids.insert(page.Id).second);
    EXPECT_NO_THROW((void)store.Table(page.Table));
    if (page.Filter) {
      EXPECT_EQ(store.Page(*page.Filter).Table, page.Table);
    }
  }
}

TEST(ResultPages, ColumnsCarryCaptionUnitAndFormat) {
  const TDataModule2 store;
  struct TCase {
    const char* table;
    const char* field;
    const char* heading;
    double value;
    const char* text;
  };
  // Volumes to whole m³ with a thousands point, hours and loads to one place, concentrations
  // to three; a throttle outflow is a volume in the summary and a flow in the input data.
  const TCase cases[] = {
      {"CDSSumA128", "QKUE", "Klärüberlauf [m³]", 12345.6, "12.346"},
      {"CDSSumA128", "QD", "Drosselabfluss [m³]", 999.5, "1.000"},
      {"CDSSumA128", "TBUE", "Dauer BÜ [h]", 7.25, "7,3"},
      {"CDSSumA128", "E0", "Entlastungsrate [%]", 12.04, "12,0"},
      {"CDSBilBauwerke", "QD", "Drosselabfluss [l/s]", 35.125, "35,13"},
      {"CDSFrachtenBauwerke", "CSB_KUE", "CSB KÜ [kg]", 1234.56, "1.234,6"},
      {"CDSFrachtenBauwerke", "Q", "Q Zufluss [m³]", 0.4, "0"},
      {"CDSSumKEZ", "PSI", "Abflussbeiwert", 0.12345, "0,123"},
      {"CDSSumEST", "maxNH3", "max. NH3 [mg/l]", 0.0126, "0,013"},
      {"CDSSumKEZ", "AU", "AU [ha]", -0.004, "0,00"},
      {"CDSKEZC", "CHBSB", "CHBSB", 60, "60,00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    const TFieldDef& field = store.Table(c.table).Field(c.field);
    const TColumnDef column = ColumnDef(c.table, field);
    EXPECT_EQ(ColumnHeading(column), c.heading);
    EXPECT_EQ(CellText(column, field, TValue(c.value)), c.text);
  }
  // Date-times, booleans, integers and empty values.
  const TTable& events = store.Table("CDSEreignisse");
  auto text = [&](const char* f, const TValue& v) {
    return CellText(ColumnDef("CDSEreignisse", events.Field(f)), events.Field(f), v);
  };
  EXPECT_EQ(text("Beginn", TValue(*EncodeDateTime(2000, 6, 10, 10, 5, 0))), "10.06.2000 10:05");
  EXPECT_EQ(text("Entlastung", TValue(true)), "ja");
  EXPECT_EQ(text("Nr.", TValue(int32_t{1234})), "1234");
  EXPECT_EQ(text("Ende", TValue()), "");
}

void AddSum(TTable& t, const char* year, const char* name, double qkue, double qbue, double tkue,
            double tbue) {
  t.Append();
  (void)t.SetString("Jahr", year);
  (void)t.SetString("Element", name);
  (void)t.SetFloat("QKUE", qkue);
  (void)t.SetFloat("QBUE", qbue);
  (void)t.SetFloat("TKUE", tkue);
  (void)t.SetFloat("TBUE", tbue);
  t.Post();
}

TEST(ResultPages, OverflowChartsSumKueAndBuePerStructureAndCalendarYear) {
  TDataModule2 store;
  TTable& t = store.Table("CDSSumA128");
  AddSum(t, "2001", "RÜB A", 10, 5, 2, 1);
  AddSum(t, "2000", "RÜB A", 1, 2, 0.5, 0.25);
  AddSum(t, "2000", "RÜ B", 3, 0, 4, 0);
  AddSum(t, "2000", "Gesamtsystem", 999, 999, 9, 9);   // system rows are not a structure
  AddSum(t, "Simulation", "RÜB A", 100, 100, 9, 9);   // nor whole-run and mean rows
  AddSum(t, "i.M.", "RÜB A", 50, 50, 9, 9);
  const std::vector<int> rows = {0, 1, 2, 3, 4, 5};

  const TChartTable volume = BuildChart(TChartKind::OverflowVolume, t, rows);
  EXPECT_EQ(volume.Categories, (std::vector<std::string>{"2000", "2001"}));
  EXPECT_EQ(volume.Series, (std::vector<std::string>{"RÜB A", "RÜ B"}));
  // 2000: RÜB A 1 + 2, RÜ B 3 + 0; 2001: RÜB A 10 + 5, RÜ B none.
  EXPECT_EQ(volume.Values, (std::vector<std::vector<double>>{{3, 3}, {15, 0}}));
  EXPECT_EQ(volume.ValueTitle, "Volumen [m³]");

  const TChartTable duration = BuildChart(TChartKind::OverflowDuration, t, rows);
  // 2000: 0,5 + 0,25 and 4 + 0; 2001: 2 + 1.
  EXPECT_EQ(duration.Values, (std::vector<std::vector<double>>{{0.75, 4}, {3, 0}}));

  // Only the given rows count: the filtered page charts what it lists.
  const TChartTable one = BuildChart(TChartKind::OverflowVolume, t, std::vector<int>{2});
  EXPECT_EQ(one.Series, (std::vector<std::string>{"RÜ B"}));
  EXPECT_EQ(one.Values, (std::vector<std::vector<double>>{{3}}));
}

TEST(ResultPages, EventChartCountsEventsPerYearWithAndWithoutOverflow) {
  TDataModule2 store;
  TTable& t = store.Table("CDSEreignisse");
  const struct {
    int y, m, d;
    bool overflow;
  } events[] = {{2000, 6, 1, true}, {1999, 12, 31, true}, {2000, 5, 2, false}};
  for (const auto& e : events) {
    t.Append();
    (void)t.SetFloat("Beginn", *EncodeDateTime(e.y, e.m, e.d, 23, 0, 0));
    (void)t.SetBoolean("Entlastung", e.overflow);
    t.Post();
  }
  const TChartTable chart = BuildChart(TChartKind::EventsPerYear, t, std::vector<int>{0, 1, 2});
  EXPECT_EQ(chart.Categories, (std::vector<std::string>{"1999", "2000"}));
  EXPECT_EQ(chart.Series, (std::vector<std::string>{"mit Entlastung", "ohne Entlastung"}));
  EXPECT_EQ(chart.Values, (std::vector<std::vector<double>>{{1, 0}, {1, 1}}));
}

TEST(ResultPages, PageRowsFollowTheChosenFilterEntries) {
  TDataModule2 store;
  store.PrepareResultViews();
  TTable& t = store.Table("CDSSumA128");
  AddSum(t, "2000", "RÜB A", 1, 0, 0, 0);
  AddSum(t, "2001", "RÜB A", 1, 0, 0, 0);
  AddSum(t, "2001", "RÜ B", 1, 0, 0, 0);
  // The element lists of loaded results come from the system table.
  TTable& system = store.Table("CDSBilSystem");
  for (const char* name : {"RÜB A", "RÜ B"}) {
    system.Append();
    (void)system.SetString("Element", name);
    (void)system.SetString("Typ", "RUB");
    system.Post();
  }
  store.FillFilterListsFromTables();
  const TPageDef& page = *FindPageDef("PageBauwerke");
  EXPECT_EQ(*PageRows(store, page), (std::vector<int>{0, 1, 2}));

  TResultPage& filter = store.Page(TResultPageKind::Bauwerke);
  const auto& names = filter.Elements.Items;
  filter.Elements.ItemIndex =
      static_cast<int>(std::find(names.begin(), names.end(), "RÜB A") - names.begin());
  const auto& years = filter.Times.Items;
  filter.Times.ItemIndex =
      static_cast<int>(std::find(years.begin(), years.end(), "2001") - years.begin());
  EXPECT_EQ(PageFilterText(store, page, false), "Element = 'RÜB A' and Jahr = '2001'");
  EXPECT_EQ(*PageRows(store, page), (std::vector<int>{1}));
  // No column of the value condition is chosen yet: switched on, it adds nothing.
  EXPECT_EQ(PageFilterText(store, page, true), "Element = 'RÜB A' and Jahr = '2001'");
  // AU chosen, which these rows leave empty: an empty field meets no comparison. Switched off,
  // the chosen condition does not count.
  filter.Parameters.ItemIndex = 0;
  EXPECT_EQ(PageFilterText(store, page, true), "Element = 'RÜB A' and Jahr = '2001' and AU >= '0'");
  EXPECT_TRUE(PageRows(store, page, true)->empty());
  EXPECT_EQ(*PageRows(store, page, false), (std::vector<int>{1}));
}

}  // namespace
}  // namespace lomira
