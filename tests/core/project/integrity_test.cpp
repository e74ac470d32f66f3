// The repair stages of an older project on its tables and drawing.
#include "project/integrity.h"

#include <gtest/gtest.h>

#include "model/project_tables.h"
#include "model/design_rain.h"
#include "model/k7model.h"

namespace lomira {
namespace {

// Builds source rows for the CDSHyd table from (name, ID, TYP) tuples in the column order VON, ID,
// TYP, BIS, with BIS set to "P" on every row.
TSourceRows Hyd(const std::vector<std::tuple<std::string, int, std::string>>& rows) {
  TSourceRows src;
  src.Columns = {"VON", "ID", "TYP", "BIS"};
  for (const auto& [name, id, typ] : rows) {
    src.Rows.push_back({TValue(name), TValue(int32_t{id}), TValue(typ), TValue(std::string("P"))});
  }
  return src;
}

// Builds rows of an ID column and one real column named by `column`; `ids` and `values` are paired
// by index, so `values` needs at least as many entries as `ids`.
TSourceRows Keyed(const std::vector<int>& ids, const char* column, const std::vector<double>& values) {
  TSourceRows src;
  src.Columns = {"ID", column};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    src.Rows.push_back({TValue(int32_t{ids[i]}), TValue(values[i])});
  }
  return src;
}

// Collects the key from the first column of every row; std::get throws if a row holds anything
// other than an int32_t there.
std::vector<int32_t> Ids(const TTable& t) {
  std::vector<int32_t> ids;
  for (const TRecord& r : t.Rows()) ids.push_back(std::get<int32_t>(r.values[0]));
  return ids;
}

TEST(RenumberDuplicateIds, EarlierRecordsOfAKeyGetFreshKeysWithTheirDetailRows) {
  TDataModule1 dm;
  // Three KEM masters A, B and C share key 7, and so do three KEZ detail rows, which makes key 7 a
  // duplicate in both tables.
  LoadTableRows(dm, dm.CDSHyd, Hyd({{"A", 7, "KEM"}, {"B", 7, "KEM"}, {"C", 7, "KEM"}}), 2);
  LoadTableRows(dm, dm.CDSKEZ, Keyed({7, 7, 7}, "AEK", {1, 2, 3}), 2);
  // Every appended record drew a number, and the loaded keys raise it further.
  ASSERT_EQ(dm.NextId, 9);
  // The last master of key 7 (C) keeps it, while A and B draw the next numbers, 10 and 11; NextId
  // then holds the last number drawn, 11.
  RenumberDuplicateIds(dm, 2);

  EXPECT_EQ(Ids(dm.CDSHyd), (std::vector<int32_t>{10, 11, 7}));
  // Each renumbered record took the first detail row of the key that was left.
  EXPECT_EQ(Ids(dm.CDSKEZ), (std::vector<int32_t>{10, 11, 7}));
  EXPECT_EQ(dm.NextId, 11);
  const std::vector<std::string> expected = {
      "Lomira hat beim Öffnen des Projektes Verletzungen der referentiellen Integrität "
      "festgestellt und behoben.",
      "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten und korrigieren Sie "
      "diese erforderlichenfalls.",
      "", "\tB", "\tA", "\tC", "\tB"};
  // The protocol opens with two heading lines and an empty line, then lists the names of the
  // affected components, each indented by a tab.
  EXPECT_EQ(dm.LoadProtocol, expected);
}

// N (KEM) and K (KLG) share key 4, but each key is unique within its own detail table; N and its
// KEZ row move to 6, K keeps 4, and nothing is written to the protocol.
TEST(RenumberDuplicateIds, KeysOfDifferentDetailTablesAreRenumberedSilently) {
  TDataModule1 dm;
  LoadTableRows(dm, dm.CDSHyd, Hyd({{"N", 4, "KEM"}, {"K", 4, "KLG"}}), 2);
  LoadTableRows(dm, dm.CDSKEZ, Keyed({4}, "AEK", {5}), 2);
  LoadTableRows(dm, dm.CDSKlg, Keyed({4}, "BSB", {6}), 2);
  RenumberDuplicateIds(dm, 2);
  EXPECT_EQ(Ids(dm.CDSHyd), (std::vector<int32_t>{6, 4}));
  EXPECT_EQ(Ids(dm.CDSKEZ), (std::vector<int32_t>{6}));
  EXPECT_EQ(Ids(dm.CDSKlg), (std::vector<int32_t>{4}));
  EXPECT_TRUE(dm.LoadProtocol.empty());
}

// The KEZ columns are given in lower case and still reach AEK and N, and the column "Unbekannt"
// matches no field; row 1's key 12 has no CDSHyd master.
TEST(LoadTableRows, VersionTwoKeepsRowsAsTheyStandButRefusesValuesThatDoNotFit) {
  TDataModule1 dm;
  LoadTableRows(dm, dm.CDSHyd, Hyd({{"N", 3, "KEM"}}), 2);
  TSourceRows kez;
  kez.Columns = {"id", "aek", "N", "Unbekannt"};
  kez.Rows = {{TValue(int32_t{3}), TValue(std::string("viel")), TValue(int32_t{9}), TValue(1.0)},
              {TValue(int32_t{12}), TValue(2.5), TValue(int32_t{4}), TValue()}};
  LoadTableRows(dm, dm.CDSKEZ, kez, 2);

  ASSERT_EQ(dm.CDSKEZ.TotalCount(), 2);
  const TTable& t = dm.CDSKEZ;
  const int aek = t.FieldIndex("AEK");
  const int n = t.FieldIndex("N");
  EXPECT_EQ(t.Row(0).values[aek], TValue(0.0));       // default
  // Both values that were refused fall back to the field's default and add a protocol line that
  // starts with the master's name, "N::".
  EXPECT_EQ(t.Row(0).values[n], TValue(int32_t{3}));  // default, 9 is outside 1..8
  EXPECT_EQ(t.Row(1).values[aek], TValue(2.5));       // a row without master stays in version 2
  EXPECT_EQ(t.Row(1).values[n], TValue(int32_t{4}));
  const std::vector<std::string> expected = {
      "\tN:: Der Wert \"viel\" passt nicht zum Feld \"Aek\" der Tabelle CDSKEZ; es gilt der "
      "Vorgabewert.",
      "\tN:: Der Wert 9 ist für das Feld \"N\" nicht zulässig. Erlaubt ist der Bereich 1 bis 8. "
      "Es gilt der Vorgabewert."};
  EXPECT_EQ(dm.LoadProtocol, expected);
}

// Three shapes are added, then the tables are cleared and filled again with records that match the
// shapes only partly, so both directions of the check are exercised.
TEST(CheckModel, ShapesWithoutRecordAreReportedAndRecordsWithoutShapeDeleted) {
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("m", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  model.AddComponent("KEM", "Netz", 0, 0);
  model.AddComponent("KLG", "Kläranlage", 0, 0);
  TDataModule1& dm = model.Tables;
  dm.ClearAll();
  dm.AppendElement(kProjectNodeName, "NET");
  dm.AppendElement("netz", "KEM");  // another letter case: an exact match is needed
  dm.AppendElement("Waise", "KEM");
  dm.AppendElement("Abschlag", "ABS");
  dm.AppendElement("Kläranlage", "KLG");

  // Only the shape "Netz" is reported, because no record carries exactly that name; the record
  // "Waise" has no shape and is deleted, which leaves a single CDSKEZ row.
  const auto messages = CheckModel(model);
  EXPECT_EQ(messages, std::vector<std::string>{"Netz nicht in Datenbank gefunden"});
  std::vector<std::string> left;
  for (const TRecord& r : dm.CDSHyd.Rows()) left.push_back(std::get<std::string>(r.values[1]));
  // "netz" is kept: the list compares without regard to case.
  EXPECT_EQ(left, (std::vector<std::string>{kProjectNodeName, "netz", "Abschlag", "Kläranlage"}));
  EXPECT_EQ(dm.CDSKEZ.TotalCount(), 1);
}

// A valid name has 1 to 31 characters and starts with neither "~" nor a space; umlauts and inner
// spaces are allowed.
TEST(IsValidComponentName, FollowsTheNameRules) {
  EXPECT_TRUE(IsValidComponentName("RÜB 1"));
  EXPECT_TRUE(IsValidComponentName(std::string(31, 'x')));
  EXPECT_FALSE(IsValidComponentName(std::string(32, 'x')));
  EXPECT_FALSE(IsValidComponentName(""));
  EXPECT_FALSE(IsValidComponentName("~T"));
  EXPECT_FALSE(IsValidComponentName(" T"));
}

}  // namespace
}  // namespace lomira
