// Filter texts of the result views: built from the chosen list entries, evaluated by the
// filter evaluator.
#include "simulation/result_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "simulation/results.h"

namespace lomira {
namespace {

// Returns the position of the first entry equal to item, or -1 when the list lacks it, so a
// misspelt entry leaves the selection at -1 instead of picking a neighbour.
int IndexOf(const TFilterList& list, std::string_view item) {
  for (int i = 0; i < static_cast<int>(list.Items.size()); ++i) {
    if (list.Items[i] == item) return i;
  }
  return -1;
}

// Each part of the text appears only once its list has a selection. With nothing chosen the text
// stays empty even though a year entry was added. A chosen parameter with no value gives "N >=
// '0'". A typed value is kept as written, decimal comma included.
TEST(ResultFilter, GaugePageBuildsElementYearAndValueParts) {
  TDataModule2 dm;
  dm.PrepareResultViews();
  dm.AddGaugeToFilterLists("R1");
  TResultPage& p = dm.Page(TResultPageKind::Regenschreiber);
  p.Times.Add("2003");
  EXPECT_EQ(dm.FilterText(TResultPageKind::Regenschreiber), "");
  p.Elements.ItemIndex = IndexOf(p.Elements, "R1");
  p.Times.ItemIndex = IndexOf(p.Times, "2003");
  p.Parameters.ItemIndex = IndexOf(p.Parameters, "N");
  EXPECT_EQ(dm.FilterText(TResultPageKind::Regenschreiber),
            "Regenschreiber = 'R1' and Jahr = '2003' and N >= '0'");
  p.Value = "1,5";
  p.Comparisons.ItemIndex = IndexOf(p.Comparisons, "<");
  EXPECT_EQ(dm.FilterText(TResultPageKind::Regenschreiber),
            "Regenschreiber = 'R1' and Jahr = '2003' and N < '1,5'");
  dm.ResetFilter();
  EXPECT_EQ(dm.FilterText(TResultPageKind::Regenschreiber), "");
}

// Fixed list entries map to fixed texts. The "<alle ...>" entries give no restriction at all.
// Group entries expand to an or-chain in parentheses. "RÜ" is written as the type code 'RU'.
TEST(ResultFilter, FixedEntriesOfTheSystemAndNetPages) {
  TDataModule2 dm;
  dm.PrepareResultViews();
  struct TCase {
    TResultPageKind page;
    const char* entry;
    const char* text;
  };
  const TCase cases[] = {
      {TResultPageKind::System, "<alle Elemente>", ""},
      {TResultPageKind::System, "Gesamtsystem", "Element = 'Gesamtsystem'"},
      {TResultPageKind::System, "alle Netze", "(Typ = 'KES' or Typ = 'KER' or Typ = 'KEM')"},
      {TResultPageKind::System, "alle Entlastungsbauwerke",
       "(Typ = 'RUB' or Typ = 'RU' or Typ = 'RKB')"},
      {TResultPageKind::System, "RÜ", "Typ = 'RU'"},
      {TResultPageKind::System, "Connectoren", "Typ = 'CON'"},
      {TResultPageKind::Netze, "MW-Netze", "Typ = 'KEM'"},
      {TResultPageKind::Netze, "Gesamtsystem (365 Tage)", "Element = 'Gesamtsystem (365 Tage)'"},
      {TResultPageKind::Bauwerke, "RKB", "Typ = 'RKB'"},
      {TResultPageKind::Klaeranlagen, "<alle Kläranlagen>", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry);
    TResultPage& p = dm.Page(c.page);
    p.Elements.ItemIndex = IndexOf(p.Elements, c.entry);
    // Stops the case if the entry is not offered, since an index of -1 would test the unselected
    // page instead of the entry.
    ASSERT_GE(p.Elements.ItemIndex, 0);
    EXPECT_EQ(dm.FilterText(c.page), c.text);
  }
  // The discharge-point page offers only the whole run besides the years.
  EXPECT_EQ(dm.Page(TResultPageKind::Einleitungsstellen).Times.Items,
            (std::vector<std::string>{"<alle Zeiträume>", "Simulation"}));
}

// A system table whose element names try everything a name could do to a filter.
TTable SystemTable() {
  // The table is taken by its position in CreateTables, so the name check catches a reordering of
  // the tables.
  TTable t = TDataModule2::CreateTables()[16];
  EXPECT_EQ(t.Name(), "CDSBilSystem");
  const char* const rows[][3] = {{"N1", "KEM", "KA"},    {"X' or Typ = 'KEM", "RUB", "KA"},
                                 {"OR", "KES", "N1"},    {"(a) and (b)", "KER", ""},
                                 {"O'Brien", "EST", ""}, {"KA", "KLG", ""}};
  for (const auto& r : rows) {
    t.Append();
    (void)t.SetString("Element", r[0]);
    (void)t.SetString("Typ", r[1]);
    // An empty third field leaves Folgeelement unset for that row.
    if (*r[2] != 0) (void)t.SetString("Folgeelement", r[2]);
    t.Post();
  }
  return t;
}

TEST(ResultFilter, NamesNeverChangeWhatAFilterDoes) {
  TDataModule2 dm;
  dm.PrepareResultViews();
  const TTable table = SystemTable();
  TResultPage& p = dm.Page(TResultPageKind::System);
  // The element names are added to the page list so each one can be selected like an ordinary
  // entry.
  for (const TRecord& r : table.Rows()) p.Elements.Add(std::get<std::string>(r.values[0]));
  for (int i = 0; i < table.TotalCount(); ++i) {
    const std::string name = std::get<std::string>(table.Row(i).values[0]);
    SCOPED_TRACE(name);
    p.Elements.ItemIndex = IndexOf(p.Elements, name);
    // For every row i, the text built from its name must select exactly row i. A name containing
    // quotes, "OR" or parentheses must not widen or break the filter.
    const std::string text = BuildFilterText(p, table);
    auto rows = ApplyFilter(table, text);
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(*rows, std::vector<int>{i});
  }
  p.Elements.ItemIndex = IndexOf(p.Elements, "X' or Typ = 'KEM");
  // A quote inside a name is doubled, which keeps the whole name inside one value.
  EXPECT_EQ(BuildFilterText(p, table), "Element = 'X'' or Typ = ''KEM'");

  // Linked element on the system page.
  p.Elements.ItemIndex = IndexOf(p.Elements, "alle Netze");
  p.LinkedElements.Add("KA");
  p.LinkedElements.ItemIndex = IndexOf(p.LinkedElements, "KA");
  // Row 0 (KEM, followed by KA) is the only match. Row 1 also leads to KA but is of type RUB, and
  // row 2 is KES but leads to N1.
  EXPECT_EQ(BuildFilterText(p, table),
            "(Typ = 'KES' or Typ = 'KER' or Typ = 'KEM') and Folgeelement = 'KA'");
  EXPECT_EQ(*ApplyFilter(table, BuildFilterText(p, table)), std::vector<int>{0});
}

TEST(ResultFilter, EvaluatesTextsOnTypedColumns) {
  TTable reg = TDataModule2::CreateTables()[13];
  ASSERT_EQ(reg.Name(), "CDSSumREG");
  const struct {
    const char* jahr;
    const char* gauge;
    double n;
  } rows[] = {
      {"2003", "R1", 600}, {"2004", "R1", 599.5}, {"Simulation", "R1", 1199.5}, {"2003", "R2", 0}};
  for (const auto& r : rows) {
    reg.Append();
    (void)reg.SetString("Jahr", r.jahr);
    (void)reg.SetString("Regenschreiber", r.gauge);
    (void)reg.SetFloat("N", r.n);
    reg.Post();
  }
  // This empty row is index 4. The empty text returns it, while every comparison below skips it.
  reg.Append();  // a row without values matches no comparison
  reg.Post();

  TTable events = TDataModule2::CreateTables()[3];
  ASSERT_EQ(events.Name(), "CDSEreignisseBauwerke");
  // Both events get an offset of 1e-10 days, far below one second. The equality case still matches
  // row 1, so the date comparison does not need the stored values to be exactly equal.
  for (int h : {10, 11}) {
    events.Append();
    (void)events.SetFloat("Start", *EncodeDateTime(2000, 6, 10, h, 0, 0) + 1e-10);
    (void)events.SetString("Name", "B1");
    events.Post();
  }

  struct TCase {
    const TTable* table;
    const char* text;
    std::vector<int> rows;
  };
  // Decimals are accepted with either a comma or a point. Column names ignore case ("n"), but
  // values do not ("r1" finds nothing). Jahr is compared as text, so 'Simulation' >= '2004'. "and"
  // binds tighter than "or": the unbracketed case yields rows 0 and 3 (both 2003), whereas
  // grouping from the left would yield only row 3.
  const TCase cases[] = {
      {&reg, "", {0, 1, 2, 3, 4}},
      {&reg, "Regenschreiber = 'R1' and Jahr = '2003' and N >= '0'", {0}},
      {&reg, "N >= '600'", {0, 2}},
      {&reg, "N > '599,5'", {0, 2}},
      {&reg, "N > '599.5'", {0, 2}},
      {&reg, "n <= '0'", {3}},
      {&reg, "Jahr <> 'Simulation'", {0, 1, 3}},
      {&reg, "Jahr >= '2004'", {1, 2}},
      {&reg, "regenschreiber = 'r1'", {}},
      {&reg, "(Jahr = '2003' or Jahr = '2004') AND Regenschreiber='R1'", {0, 1}},
      {&reg, "Jahr = '2003' or Jahr = '2004' and Regenschreiber = 'R2'", {0, 3}},
      {&events, "Start = '10.06.2000 11:00:00'", {1}},
      {&events, "Start < '10.06.2000 11:00:00' and Name = 'B1'", {0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = ApplyFilter(*c.table, c.text);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, c.rows);
  }
}

// The reported position is 1-based. "Gewicht" is refused at 1, and in "N >= 0" the unquoted 0 at
// 6. The position may point just past the end, as for an unclosed parenthesis at 15.
TEST(ResultFilter, RefusesTextsOutsideTheGrammar) {
  const TTable reg = TDataModule2::CreateTables()[13];
  struct TCase {
    const char* text;
    const char* message;
  };
  const TCase cases[] = {
      {"Gewicht = '1'", "Fehler im Filter an Stelle 1: unbekannte Spalte \"Gewicht\""},
      {"N >= 0", "Fehler im Filter an Stelle 6: Wert in Hochkommas erwartet"},
      {"Jahr = '2003", "Fehler im Filter an Stelle 8: Hochkomma am Ende des Werts fehlt"},
      {"Jahr = '2003' xor N = '1'", "Fehler im Filter an Stelle 15: unerwartetes Zeichen"},
      {"(Jahr = '2003'", "Fehler im Filter an Stelle 15: \")\" erwartet"},
      {"Jahr = '2003' and", "Fehler im Filter an Stelle 18: Bedingung erwartet"},
      {"N = 'viel'",
       "Fehler im Filter an Stelle 5: \"viel\" ist kein gültiger Zahlenwert für die Spalte \"N\""},
      {"Jahr == '1'", "Fehler im Filter an Stelle 7: Wert in Hochkommas erwartet"},
      {"()", "Fehler im Filter an Stelle 2: Spaltenname erwartet"},
      {"Jahr like '2%'", "Fehler im Filter an Stelle 6: Vergleich erwartet"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = ApplyFilter(reg, c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, c.message);
    // The place of the fault is also given as a column: the number after "an Stelle".
    EXPECT_EQ(result.error().kind, TFehlerKind::Syntax);
    // std::stoi reads the digits after the prefix and stops at the colon, so the column must equal
    // the number printed in the message.
    EXPECT_EQ(result.error().column, std::stoi(std::string(c.message).substr(std::strlen("Fehler im Filter an Stelle "))));
  }
  // Deep nesting is refused, not followed into a stack overflow.
  const std::string deep = std::string(100000, '(') + "N = '1'" + std::string(100000, ')');
  EXPECT_FALSE(ApplyFilter(reg, deep));
}

}  // namespace
}  // namespace lomira
