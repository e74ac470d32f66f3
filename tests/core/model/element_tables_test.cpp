// Table round trip of every element type: records filled with distinctive values are read
// into the element (LoadElement) and written back (SaveToTables) unchanged.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "model/project_tables.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

// A value for a field that differs from its default: 3/8 into its range, 7.5 without one.
TValue Filler(const TFieldDef& f, int index) {
  // Gives neighbouring fields different values, so swapped columns show up: a field ranged 0 to 10
  // gets 0 + 10·0.375 = 3.75, and an unranged field at index 4 gets 11.5.
  const double x = f.hasRange ? f.minValue + (f.maxValue - f.minValue) * 0.375 : 7.5 + index;
  switch (f.type) {
    case TFieldType::Float:
      return TValue(x);
    case TFieldType::Integer:
      // Integer fields take the rounded value, so 3.75 becomes 4 and 11.5 becomes 12.
      return TValue(static_cast<int32_t>(std::lround(x)));
    case TFieldType::Boolean:
      return TValue(true);
    case TFieldType::Date:
      return TValue(TDatum{2004, 7, 15});
    case TFieldType::Memo:
      // The CR LF inside the text checks that a line break in a memo survives the round trip.
      return TValue(std::string("Zeile 1\r\nZeile 2"));
    case TFieldType::String:
      // One-character fields hold digits (classes, method switches).
      return TValue(f.width == 1 ? std::string("1")
                                 : std::string("Wert " + std::to_string(index)).substr(
                                       0, static_cast<std::size_t>(f.width)));
    // Nested fields get no filler and fall through to the default-constructed value below.
    case TFieldType::Nested:
      break;
  }
  return {};
}

// Fills every field of the current record except ID and the named ones.
void FillRecord(TTable& t, const std::set<std::string>& keep = {}) {
  t.Edit();
  // The index goes to Filler so that each unranged column gets its own number.
  for (int i = 0; i < t.FieldCount(); ++i) {
    const TFieldDef& f = t.Field(i);
    // ID stays untouched so the record stays keyed to the element's CDSHyd row; callers use keep
    // to hold further key columns.
    if (f.name == "ID" || keep.count(f.name)) continue;
    t.SetUnchecked(i, Filler(f, i));
  }
  t.Post();
}

bool SameValue(const TValue& a, const TValue& b) {
  // Two doubles count as equal within a relative 1e-12 of x, but never less than 1e-12 absolute,
  // so last-bit differences from the element's arithmetic pass.
  if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
    const double x = std::get<double>(a), y = std::get<double>(b);
    return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x));
  }
  // Any other pair of values passes if either ValuesMatch or plain equality holds.
  return ValuesMatch(a, b) || a == b;
}

void ExpectSameRows(const TTable& expected, const TTable& actual,
                    const std::set<std::string>& skip) {
  SCOPED_TRACE(expected.Name());
  // The helper stops on a different row count, so the row loop never indexes past the end of the
  // actual table.
  ASSERT_EQ(expected.TotalCount(), actual.TotalCount());
  for (int r = 0; r < expected.TotalCount(); ++r) {
    for (int i = 0; i < expected.FieldCount(); ++i) {
      const std::string& name = expected.Field(i).name;
      if (skip.count(name)) continue;
      EXPECT_TRUE(SameValue(expected.Row(r).values[static_cast<std::size_t>(i)],
                            actual.Row(r).values[static_cast<std::size_t>(i)]))
          << "row " << r << " field " << name;
    }
  }
}

// The tables of a type: detail tables with one record, tables with rows of their own, and the
// fields the element writes on its own terms (computed or project values, constants).
struct TypeTables {
  // Each table here gets one record keyed by the element's ID and is compared with the derived
  // fields skipped.
  std::vector<TTable TDataModule1::*> tables;
  // Each of these tables gets two appended rows and is compared field by field, with no fields
  // skipped.
  std::vector<TTable TDataModule1::*> rows;
  // Fields skipped only when comparing the detail tables, because the element computes them rather
  // than copying them.
  std::set<std::string> derived;
};

TypeTables TablesOf(const std::string& code) {
  using D = TDataModule1;
  if (code == "NET") return {{&D::CDSNet}, {}, {"R15", "Regenreihe"}};  // the KOS row names the rain
  if (code == "KEM" || code == "KES" || code == "KER") {
    return {{&D::CDSKEZ},
            {&D::CDSAEK},
            {"AEK", "B", "CHALK", "CGALK", "CRBSB", "CRNH4", "CRAFS", "CRPH", "CRCSB", "CRALK",
             "PSI", "PSInb", "dNBSB", "dNNH4", "dNAFS", "PSIm"}};
  }
  if (code == "RUB" || code == "RU" || code == "RKB") return {{&D::CDSEbw}, {}, {}};
  if (code == "OMA") return {{&D::CDSOma}, {}, {}};
  if (code == "KLG") return {{&D::CDSKlg}, {}, {"AFS", "CSB", "T"}};
  if (code == "EST") return {{&D::CDSEst}, {}, {}};
  if (code == "CON") return {{&D::CDSCON}, {}, {}};
  if (code == "REG") return {{&D::CDSREG}, {}, {}};
  if (code == "AEO") return {{&D::CDSAEO}, {&D::CDSHRU}, {}};
  // AEK has no detail table of its own, only rows.
  if (code == "AEK") return {{}, {&D::CDSAEK}, {}};
  if (code == "VFL") return {{&D::CDSVFL}, {}, {}};
  if (code == "VBE") return {{&D::CDSVBE}, {}, {}};
  if (code == "VMU") return {{&D::CDSVMU}, {}, {}};
  if (code == "VRI") return {{&D::CDSVRI}, {}, {}};
  if (code == "VSC") return {{&D::CDSVSC}, {}, {}};
  // For any other code both lists are empty, so only CDSHyd is compared.
  return {};
}

class ElementTablesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ElementTablesTest, SaveToTablesWritesBackWhatLoadElementRead) {
  const std::string code = GetParam();
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Test", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* shape =
      code == "NET" ? model.Items(0) : model.AddComponent(code, "Komponente Ü", 10, 10);
  ASSERT_NE(shape, nullptr);
  TElement* element = ElementOf(shape);
  ASSERT_NE(element, nullptr);
  const TypeTables kind = TablesOf(code);

  // The source records, as an editor leaves them.
  TDataModule1 source;
  source.AppendElement(shape->Name, code);
  FillRecord(source.CDSHyd, {"VON", "TYP", "BIS"});
  // Every element other than the node points at the project node, so its link is a real name.
  if (code != "NET") (void)source.CDSHyd.SetString("BIS", kProjectNodeName);
  source.CDSHyd.Post();
  for (auto table : kind.tables) {
    TTable& t = source.*table;
    // A detail record is appended and keyed to the CDSHyd ID only if AppendElement left the table
    // empty; First then positions on it.
    if (t.IsEmpty()) {
      t.Append();
      t.SetUnchecked(0, source.CDSHyd.Value("ID"));
      t.Post();
    }
    t.First();
    FillRecord(t);
  }
  for (auto table : kind.rows) {
    TTable& t = source.*table;
    for (int k = 1; k <= 2; ++k) {
      t.Append();
      t.SetUnchecked(0, source.CDSHyd.Value("ID"));
      t.Post();
      FillRecord(t);
      // The categories 1 and 3 and the names "Fläche 1" and "Fläche 2" make the two rows differ,
      // so their order is checked as well.
      if (t.HasField("Kategorie")) t.SetUnchecked(t.FieldIndex("Kategorie"), TValue(2 * k - 1));
      if (t.HasField("Bezeichnung")) (void)t.SetString("Bezeichnung", "Fläche " + std::to_string(k));
      t.Post();
    }
  }
  if (code == "NET") {
    // The node's rain-intensity row.
    TTable& kos = source.CDSKOS;
    kos.Append();
    kos.Post();
    FillRecord(kos);
  }

  LoadElement(source, *element);
  // The element writes into an empty module, so everything compared comes from the element and not
  // from the source.
  TDataModule1 written;
  element->SaveToTables(written);

  ExpectSameRows(source.CDSHyd, written.CDSHyd, {});
  for (auto table : kind.tables) ExpectSameRows(source.*table, written.*table, kind.derived);
  for (auto table : kind.rows) ExpectSameRows(source.*table, written.*table, {});
  if (code == "NET") ExpectSameRows(source.CDSKOS, written.CDSKOS, {});

  // A copy of the element writes the same records.
  std::unique_ptr<TElement> copy = CreateElement(code);
  copy->Shape = shape;
  // The copy is compared with written, not source, and skips no fields, so the derived fields must
  // agree too.
  copy->AssignFrom(*element);
  TDataModule1 copied;
  copy->SaveToTables(copied);
  for (auto table : kind.tables) ExpectSameRows(written.*table, copied.*table, {});
  for (auto table : kind.rows) ExpectSameRows(written.*table, copied.*table, {});
}

// Each of the 19 codes runs the round trip once.
INSTANTIATE_TEST_SUITE_P(AllTypes, ElementTablesTest,
                         ::testing::Values("NET", "KEM", "KES", "KER", "RUB", "RU", "RKB", "OMA",
                                           "KLG", "EST", "CON", "REG", "AEO", "AEK", "VFL", "VBE",
                                           "VMU", "VRI", "VSC"));

TEST(ElementTables, NetDerivesAlkalinityAndAreaValuesOnSaving) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Test", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* s = model.AddComponent("KEM", "Netz", 0, 0);
  auto* net = dynamic_cast<TKEM*>(ElementOf(s));
  net->CH.PHQ = 7.5;
  net->CG.PHQ = 5.5;
  net->Areas = {TAE{"a", 10, 50, 0.8, 1}, TAE{"b", 30, 10, 1.0, 3}};
  TDataModule1 dm;
  net->SaveToTables(dm);
  // With CG.PHQ 5.5 the same formula gives 2·(5.5 − 6) = −1.
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CHALK"), 3.0);  // 2·(7.5 − 6)
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CGALK"), 0.0);  // never negative
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("AEK"), 40);
  // B is the second TAE value weighted by area: 10·50 + 30·10 = 800, and 800 / 40 = 20.
  EXPECT_EQ(dm.CDSKEZ.AsInteger("B"), 20);  // (5 + 3) / 40
  // PSIm weights the fourth TAE value by the same products, 500 and 300, scaled down by 100.
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("PSIm"), (5 * 0.8 + 3 * 1.0) / 8);
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CRBSB"), 20);  // the project node's rain water
  EXPECT_EQ(dm.CDSAEK.RecordCount(), 2);
}

TEST(ElementTables, NetWithoutSubAreaRowsKeepsItsAreaAsOneSubArea) {
  TDataModule1 dm;
  dm.AppendElement("Netz", "KEM");
  dm.CDSKEZ.Edit();
  (void)dm.CDSKEZ.SetFloat("AEK", 12.5);
  (void)dm.CDSKEZ.SetInteger("B", 40);
  dm.CDSKEZ.Post();
  TKEM net;
  LoadElement(dm, net);
  // Without AEK rows, the single area is built from the KEZ values AEK 12.5 and B 40.
  ASSERT_EQ(net.Areas.size(), 1u);
  EXPECT_EQ(net.Areas[0], (TAE{" ", 12.5, 40, 1.0, 2}));
}

TEST(ElementTables, DischargePointWithBlankXReadsTheDefaultExceedance) {
  TDataModule1 dm;
  dm.AppendElement("Einleitung", "EST");
  dm.CDSEst.Edit();
  (void)dm.CDSEst.SetNull("X");
  dm.CDSEst.Post();
  TEST est;
  // X starts at 0, so the 0.1 can only come from LoadElement reading the null field.
  est.X = 0;
  LoadElement(dm, est);
  EXPECT_DOUBLE_EQ(est.X, 0.1);
}

}  // namespace
}  // namespace lomira
