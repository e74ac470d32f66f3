/*
 * Tests a hydrograph editor that works on a list of daily curves (24 hourly factors, summing to
 * 24) or annual curves (12 monthly factors, summing to 12). The editor copies the factors of a
 * chosen base curve and moves each one in steps of 0.1 by arrows tied to an integer position
 * scale. It shows a table of time, factor and count divided by factor, plus a sum row. Ok checks
 * the sum, then the name, then uniqueness before adding to the list; AddNew on the list makes the
 * same checks on its own.
 */
#include "design/ganglinien_editor.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

TEST(TGanglinienEditor, DailyEditorOpensOnTheFirstHydrograph) {
  TSWGanglinien list = TSWGanglinien::BuiltIn();
  const TGanglinienEditor editor(list);
  EXPECT_EQ(editor.Art(), TGanglinienArt::Tagesgang);
  EXPECT_STREQ(editor.Seite(), "Schmutzwasser-Tagesgang");
  ASSERT_EQ(editor.Count(), 24);
  EXPECT_EQ(editor.BaseNames().size(), 6u);
  EXPECT_EQ(editor.BaseNames()[1], "Dorf,  <=  5.000 E");
  EXPECT_EQ(editor.BaseIndex(), 0);
  // The position is the factor times ten: 10 means 1,0.
  EXPECT_EQ(editor.Position(23), 10);

  const auto table = editor.Tabelle();
  ASSERT_EQ(table.size(), 26u);  // 24 hours, an empty line, the sum
  EXPECT_EQ(table[0].Zeit, "0");
  EXPECT_EQ(table[0].Wert, "1,0");
  EXPECT_EQ(table[0].X, "24,000");  // 24 / factor
  EXPECT_EQ(table[23].Zeit, "23");
  EXPECT_EQ(table[24].Zeit, "");
  EXPECT_EQ(table[25].Zeit, "Summe");
  EXPECT_EQ(table[25].Wert, "24,0");
  // The sum row's X is 24 divided by the factor sum: 24 / 24 = 1.
  EXPECT_EQ(table[25].X, "1,000");
}

TEST(TGanglinienEditor, BaseChoiceFillsTheTableAndArrowsStartFromTheBar) {
  TSWGanglinien list = TSWGanglinien::BuiltIn();
  TGanglinienEditor editor(list);
  editor.ChooseBase(1);  // village: 0 at midnight, 3 at noon
  EXPECT_EQ(editor.BaseIndex(), 1);
  auto table = editor.Tabelle();
  EXPECT_EQ(table[0].Wert, "0,0");
  EXPECT_EQ(table[0].X, "0,000");  // 24 / 0 counts as 0
  EXPECT_EQ(table[12].Wert, "3,0");
  EXPECT_EQ(table[12].X, "8,000");  // 24 / 3
  EXPECT_EQ(table[7].X, "18,462");  // 24 / 1.3

  // An arrow starts from the bar's own value: 0 at midnight becomes 0.1, 3 at noon 2.9.
  EXPECT_EQ(editor.Position(12), 30);
  ASSERT_TRUE(editor.Up(0));
  EXPECT_DOUBLE_EQ(editor.Factors()[0], 0.1);
  ASSERT_TRUE(editor.Down(12));
  EXPECT_DOUBLE_EQ(editor.Factors()[12], 2.9);
  ASSERT_TRUE(editor.Up(7));  // 1.3 + 0.1, without a binary rounding tail
  // The exact compare shows that steps are rounded to one decimal rather than accumulated in
  // binary.
  EXPECT_EQ(editor.Factors()[7], 1.4);
  table = editor.Tabelle();
  EXPECT_EQ(table[0].Wert, "0,1");
  EXPECT_EQ(table[0].X, "240,000");  // 24 / 0.1
  EXPECT_EQ(table[25].Wert, "24,1");  // 24 + 0.1 − 0.1 + 0.1
  EXPECT_EQ(table[25].X, "0,996");    // 24 / 24.1 = 0.99585
  EXPECT_FALSE(editor.Up(24));        // no 25th pair
  EXPECT_FALSE(editor.Down(-1));
}

TEST(TGanglinienEditor, ArrowPositionsStayWithinTheirBounds) {
  TSWGanglinien daily = TSWGanglinien::BuiltIn();
  TGanglinienEditor day(daily);
  // Hour 5 starts at 1,0, which is position 10. Forty clicks would reach 50, but the daily scale
  // stops at 30, that is 3,0.
  for (int i = 0; i < 40; ++i) day.Up(5);
  EXPECT_EQ(day.Position(5), 30);
  EXPECT_DOUBLE_EQ(day.Factors()[5], 3.0);
  for (int i = 0; i < 40; ++i) day.Down(6);
  EXPECT_EQ(day.Position(6), 0);
  EXPECT_DOUBLE_EQ(day.Factors()[6], 0.0);

  TFWGanglinien annual = TFWGanglinien::BuiltIn();
  TGanglinienEditor year(annual);
  EXPECT_STREQ(year.Seite(), "Fremdwasser-Jahresgang");
  ASSERT_EQ(year.Count(), 12);
  // Each month starts at 1,0; 95 clicks would go past 100, which is the annual limit, that is
  // 10,0.
  for (int i = 0; i < 95; ++i) year.Up(0);
  EXPECT_EQ(year.Position(0), 100);
  EXPECT_DOUBLE_EQ(year.Factors()[0], 10.0);
  const auto table = year.Tabelle();
  ASSERT_EQ(table.size(), 14u);
  EXPECT_EQ(table[0].Zeit, "1");  // months count from 1
  EXPECT_EQ(table[11].Zeit, "12");
  EXPECT_EQ(table[0].X, "1,200");  // 12 / 10
  // The sum is 11 months at 1,0 plus 10,0, which makes 21.
  EXPECT_EQ(table[13].Wert, "21,0");
}

TEST(TGanglinienEditor, OkChecksSumThenNameThenUniqueness) {
  const struct {
    int upClicks;    // clicks up on hour 0
    int downClicks;  // clicks down on hour 1
    const char* name;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {1, 0, "", "Die Gangliniensumme (24,1) ist ungleich 24"},  // sum first, before the name
      {0, 1, "neu", "Die Gangliniensumme (23,9) ist ungleich 24"},
      {1, 1, "", "Sie müssen der Ganglinie einen Namen geben."},
      {1, 1, "   ", "Sie müssen der Ganglinie einen Namen geben."},
      {1, 1, "AUSGEGLICHEN", "Eine Ganglinie mit diesem Namen existiert bereits."},
      {1, 1, " dorf,  <=  5.000 e ", "Eine Ganglinie mit diesem Namen existiert bereits."},
      {3, 3, "Gewerbegebiet", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSWGanglinien list = TSWGanglinien::BuiltIn();
    TGanglinienEditor editor(list);
    for (int i = 0; i < c.upClicks; ++i) editor.Up(0);
    for (int i = 0; i < c.downClicks; ++i) editor.Down(1);
    const auto added = editor.Ok(c.name);
    if (c.message) {
      ASSERT_FALSE(added.has_value());
      EXPECT_EQ(added.error().message, c.message);
      EXPECT_EQ(list.Count(), 6);  // nothing added
    } else {
      ASSERT_TRUE(added.has_value()) << added.error().message;
      // The new curve is appended after the six built-in ones and its index is returned.
      EXPECT_EQ(*added, 6);
      ASSERT_EQ(list.Count(), 7);
      EXPECT_EQ(list.Item(6).Name, c.name);
      EXPECT_DOUBLE_EQ(list.Item(6).H[0], 1.3);
      EXPECT_DOUBLE_EQ(list.Item(6).H[1], 0.7);
      EXPECT_EQ(list.IndexOf("GEWERBEGEBIET"), 6);
    }
  }
}

TEST(TGanglinien, AddNewChecksTheSumWithinOneHundredth) {
  TSWGanglinien daily = TSWGanglinien::BuiltIn();
  std::array<double, 24> h{};
  h.fill(1.0);
  // 23,995 is within one hundredth of 24, so it is accepted; 23,9 below is not.
  h[0] = 0.995;  // sum 23.995
  const auto accepted = daily.AddNew("knapp", h);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_DOUBLE_EQ(daily.Item(*accepted).H[0], 0.995);  // full precision

  h[0] = 0.9;  // sum 23.9
  const auto refused = daily.AddNew("zu wenig", h);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "Die Gangliniensumme (23,9) ist ungleich 24");

  TFWGanglinien annual = TFWGanglinien::BuiltIn();
  std::array<double, 12> m{2, 2, 1.5, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1.5};  // 12.5
  const auto wrong = annual.AddNew("nasser Winter", m);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, "Die Gangliniensumme (12,5) ist ungleich 12");
  m[11] = 1;
  const auto added = annual.AddNew("  nasser Winter  ", m);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(annual.Item(*added).Name, "nasser Winter");
  // The built-in annual list holds one curve, so the accepted one is the second; the stored name
  // is trimmed.
  EXPECT_EQ(annual.Count(), 2);
  // The same name in other case is a duplicate.
  EXPECT_FALSE(annual.AddNew("NASSER WINTER", m).has_value());
}

TEST(TGanglinien, LongNamesAreCutTo32Characters) {
  TFWGanglinien annual = TFWGanglinien::BuiltIn();
  std::array<double, 12> m{};
  m.fill(1.0);
  const auto added = annual.AddNew("Fremdwasser nach Schneeschmelze im Frühjahr", m);
  ASSERT_TRUE(added.has_value());
  // The 32nd character is a blank, which is dropped after the cut.
  EXPECT_EQ(annual.Item(*added).Name, "Fremdwasser nach Schneeschmelze");  // no blank at the end
  // A second name that differs only after the 32nd character is the same stored name.
  const auto again = annual.AddNew("Fremdwasser nach Schneeschmelze im Herbst", m);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "Eine Ganglinie mit diesem Namen existiert bereits.");
}

}  // namespace
}  // namespace lomira
