// The in-memory table: range refusal, text widths, editing states and master/detail filtering.
#include "data/table.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

// Builds a field with only name, type and width set, so every other property keeps the default
// that TFieldDef gives it.
TFieldDef Def(std::string name, TFieldType type, int width = 0) {
  TFieldDef f;
  f.name = std::move(name);
  f.type = type;
  f.width = width;
  return f;
}

// Adds an inclusive range and a display label on top of Def. The refusal messages quote the label,
// or the field name when the label is empty, as the MV case shows.
TFieldDef Ranged(std::string name, TFieldType type, double lo, double hi, std::string label) {
  TFieldDef f = Def(std::move(name), type);
  f.hasRange = true;
  f.minValue = lo;
  f.maxValue = hi;
  f.displayLabel = std::move(label);
  return f;
}

// Shared fixture: an unranged integer ID, one ranged integer, two ranged floats and a text field
// VON five characters wide, which the width and cursor tests use.
TTable MakeNetTable() {
  return TTable("CDSTest", {Def("ID", TFieldType::Integer),
                            Ranged("B", TFieldType::Integer, 0, 100, "Befestigungsgrad"),
                            Ranged("MV", TFieldType::Float, -1, 10, ""),
                            Ranged("PH", TFieldType::Float, 0, 9.5, "VorbelastungPH-Wert"),
                            Def("VON", TFieldType::String, 5)});
}

// Each case stores a value at the bound, posts it, then tries one outside the range. The refused
// set must return the German message, keep the posted value and leave the record in Edit.
TEST(TTable, OutOfRangeEntryIsRefusedAndRecordKeepsItsValue) {
  struct Case {
    const char* field;
    TValue good;
    TValue bad;
    const char* message;
  };
  // Messages print numbers with a decimal comma, as in -1,5 and 9,5. The second case shows that an
  // integer field rounds a float before comparing: -0.6 becomes -1, which is below 0.
  const Case cases[] = {
      {"B", int32_t{40}, int32_t{120},
       "Der Wert 120 ist für das Feld \"Befestigungsgrad\" nicht zulässig. Erlaubt ist der "
       "Bereich 0 bis 100."},
      {"B", int32_t{0}, -0.6,  // rounds to -1 before the check
       "Der Wert -1 ist für das Feld \"Befestigungsgrad\" nicht zulässig. Erlaubt ist der "
       "Bereich 0 bis 100."},
      {"MV", -1.0, -1.5,
       "Der Wert -1,5 ist für das Feld \"MV\" nicht zulässig. Erlaubt ist der Bereich -1 bis 10."},
      {"PH", 9.5, 9.51,
       "Der Wert 9,51 ist für das Feld \"VorbelastungPH-Wert\" nicht zulässig. Erlaubt ist der "
       "Bereich 0 bis 9,5."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TTable t = MakeNetTable();
    t.Append();
    ASSERT_TRUE(t.SetValue(c.field, c.good));  // the bounds themselves are valid
    t.Post();
    // Setting after Post reopens the record for editing, so the refusal happens in Edit state
    // rather than in Browse.
    const auto refused = t.SetValue(c.field, c.bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, c.message);
    EXPECT_TRUE(ValuesMatch(t.Value(c.field), c.good));
    EXPECT_EQ(t.State(), TTableState::Edit);  // the entry stays open for correction
  }
}

// NaN fails every comparison with the bounds. The set must fail and the field must stay null
// rather than hold NaN.
TEST(TTable, NotANumberIsRefusedByARangedField) {
  TTable t = MakeNetTable();
  t.Append();
  EXPECT_FALSE(t.SetFloat("MV", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(t.IsNull("MV"));
}

TEST(TTable, TextWidthCountsCharactersNotBytes) {
  TTable t = MakeNetTable();
  t.Append();
  ASSERT_TRUE(t.SetString("VON", "ÄÖÜäöß"));  // six characters, twelve bytes, width 5
  // Truncation keeps the first five characters whole and never splits a two-byte character.
  EXPECT_EQ(t.AsString("VON"), "ÄÖÜäö");
  ASSERT_TRUE(t.SetString("VON", "Größe"));  // exactly five characters stay whole
  EXPECT_EQ(t.AsString("VON"), "Größe");
}

// Cancel on an edited record restores the posted values. Cancel on an appended record removes it,
// and the remaining record becomes current again.
TEST(TTable, CancelRestoresEditedRecordAndDropsInsertedOne) {
  TTable t = MakeNetTable();
  t.Append();
  ASSERT_TRUE(t.SetInteger("ID", 1));
  ASSERT_TRUE(t.SetString("VON", "A"));
  t.Post();

  ASSERT_TRUE(t.SetString("VON", "B"));  // browse state: the set opens the edit
  EXPECT_EQ(t.State(), TTableState::Edit);
  t.Cancel();
  EXPECT_EQ(t.AsString("VON"), "A");

  t.Append();
  ASSERT_TRUE(t.SetInteger("ID", 2));
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.AsInteger("ID"), 1);
}

// Three records A, B and C with IDs 1 to 3 cover forward iteration, Locate, and Delete at the end
// and at the start.
TEST(TTable, NavigationLocateAndDelete) {
  TTable t = MakeNetTable();
  for (int id : {1, 2, 3}) {
    t.Append();
    ASSERT_TRUE(t.SetInteger("ID", id));
    ASSERT_TRUE(t.SetString("VON", std::string(1, static_cast<char>('A' + id - 1))));
    t.Post();
  }
  std::string seen;
  for (t.First(); !t.Eof(); t.Next()) seen += t.AsString("VON");
  EXPECT_EQ(seen, "ABC");

  EXPECT_TRUE(t.Locate("VON", std::string("B")));
  // RecNo counts from zero, so B, the second record, is at 1.
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_FALSE(t.Locate("VON", std::string("b")));  // exact match only
  EXPECT_EQ(t.RecNo(), 1);                           // a failed search keeps the cursor
  EXPECT_TRUE(t.Locate("ID", 3.0));                  // numbers match across int and float

  t.Delete();  // the last record: its predecessor becomes current
  EXPECT_EQ(t.AsString("VON"), "B");
  t.First();
  // With A and B left, deleting the first record makes its successor B current, and only B
  // remains.
  t.Delete();
  EXPECT_EQ(t.AsString("VON"), "B");
  EXPECT_EQ(t.RecordCount(), 1);
}

// Reading a missing field gives null and 0.0, but setting one throws logic_error. Setting text
// into the integer ID field throws too.
TEST(TTable, UnknownFieldReadsEmptyButWritingItIsAnError) {
  TTable t = MakeNetTable();
  t.Append();
  EXPECT_TRUE(t.IsNull("Temperatur"));
  EXPECT_EQ(t.AsFloat("Temperatur"), 0.0);
  EXPECT_THROW((void)t.SetFloat("Temperatur", 1.0), std::logic_error);
  EXPECT_THROW((void)t.SetString("ID", "x"), std::logic_error);
}

// Detail rows are filtered by matching their ID against the current master's ID. TotalCount counts
// every row, while RecordCount counts only the visible ones.
TEST(TTable, DetailShowsOnlyTheRowsOfTheCurrentMaster) {
  TTable master("M", {Def("ID", TFieldType::Integer), Def("VON", TFieldType::String, 32)});
  TTable detail("D", {Def("ID", TFieldType::Integer), Def("Wert", TFieldType::Float)});
  detail.SetMaster(&master, "ID");
  for (int id : {1, 2}) {
    master.Append();
    ASSERT_TRUE(master.SetInteger("ID", id));
    master.Post();
    for (int k = 0; k < id + 1; ++k) {  // master 1 gets two rows, master 2 three
      detail.Append();                  // the link field comes from the master
      // The values are id*10+k, so master 1 holds 10 and 11, and master 2 holds 20, 21 and 22.
      ASSERT_TRUE(detail.SetFloat("Wert", id * 10 + k));
      detail.Post();
    }
  }
  EXPECT_EQ(detail.TotalCount(), 5);

  ASSERT_TRUE(master.Locate("ID", int32_t{1}));
  EXPECT_EQ(detail.RecordCount(), 2);
  std::vector<double> values;
  for (detail.First(); !detail.Eof(); detail.Next()) values.push_back(detail.AsFloat("Wert"));
  EXPECT_EQ(values, (std::vector<double>{10, 11}));

  master.Last();
  EXPECT_EQ(detail.RecordCount(), 3);
  EXPECT_EQ(detail.AsFloat("Wert"), 20.0);  // the cursor starts on the master's first row

  // A row moved to another master leaves the view when posted.
  ASSERT_TRUE(detail.SetInteger("ID", 1));
  // Posting 20 with ID 1 moves it to master 1, so master 2 now shows 21 and 22, and master 1 shows
  // three rows.
  detail.Post();
  EXPECT_EQ(detail.RecordCount(), 2);
  master.First();
  EXPECT_EQ(detail.RecordCount(), 3);

  // A detail row still being entered is posted when the master moves on.
  detail.Append();
  ASSERT_TRUE(detail.SetFloat("Wert", 99));
  master.Last();
  EXPECT_EQ(detail.State(), TTableState::Browse);
  ASSERT_TRUE(detail.SetFloat("Wert", 21));  // edits the row now current, not the pending one
  detail.Post();
  // Master 1 now holds 10, 11, 20 and 99. The pending 99 kept the master 1 ID it took at Append
  // and was posted when the master moved.
  master.First();
  EXPECT_EQ(detail.RecordCount(), 4);
  EXPECT_TRUE(detail.Locate("Wert", 99.0));

  master.Append();  // a master without ID shows no rows
  EXPECT_EQ(detail.RecordCount(), 0);
}

// A copy gets its own nested rows: changing N in the copy leaves the original's nested value at 7.
TEST(TTable, CopiesAreDeepIncludingNestedRows) {
  auto inner = std::make_shared<const TFieldList>(TFieldList{Def("N", TFieldType::Integer)});
  TFieldDef nested = Def("SUB", TFieldType::Nested);
  nested.nestedFields = inner;
  TTable a("A", {Def("ID", TFieldType::Integer), nested});
  a.Append();
  ASSERT_TRUE(a.SetInteger("ID", 1));
  a.Nested("SUB").Append();
  ASSERT_TRUE(a.Nested("SUB").SetInteger("N", 7));
  a.Post();

  // SameContent also compares nested rows, since changing only the nested N makes the two tables
  // differ.
  TTable b = a;
  EXPECT_TRUE(b.SameContent(a));
  b.First();
  ASSERT_TRUE(b.Nested("SUB").SetInteger("N", 8));
  b.Nested("SUB").Post();
  EXPECT_FALSE(b.SameContent(a));
  a.First();
  EXPECT_EQ(a.Nested("SUB").AsInteger("N"), 7);
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. FromDateTime drops the fraction of a day,
// and 2004 is a leap year while 2003 is not.
TEST(TDatum, DateTimeConversionUsesTheDayCountFrom1899) {
  EXPECT_EQ((TDatum{1899, 12, 30}).ToDateTime(), 0.0);
  EXPECT_EQ((TDatum{1900, 1, 1}).ToDateTime(), 2.0);
  EXPECT_EQ((TDatum{2004, 7, 15}).ToDateTime(), 38183.0);
  EXPECT_EQ(TDatum::FromDateTime(38183.75), (TDatum{2004, 7, 15}));
  EXPECT_FALSE((TDatum{2003, 2, 29}).IsValid());
  EXPECT_TRUE((TDatum{2004, 2, 29}).IsValid());
}

}  // namespace
}  // namespace lomira
