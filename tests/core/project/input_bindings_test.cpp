// The binding tables of the component kinds: every bound field survives the project table and
// the file row, the bound fields have their definition in the kind's table, and the undo
// snapshots tell a change of element input apart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/project_tables.h"
#include "data/xml_packet.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"
#include "project/drawing_snapshot.h"
#include "project/project_file.h"

namespace lomira {
namespace {

const TKostraList& Kostra() {
  static const TKostraList list = TKostraList::BuiltIn();
  return list;
}

// The kinds with bound fields (the nets share one table, as do the overflow structures).
const char* const kBoundKinds[] = {"NET", "KEM", "KES", "KER", "RUB", "RKB", "OMA", "EST",
                                   "KLG", "CON", "REG", "AEO", "VFL", "VBE", "VMU", "VRI",
                                   "VSC"};

// A value for bound field i that differs from every default and survives each table: whole
// numbers (some tables keep a float member as an integer), one-digit integers and texts
// (some fields are one character wide), the flipped flag.
TValue Distinct(const TBoundField<TElement>& f, const TElement& e, int i) {
  switch (f.type) {
    case TFieldType::Float:
      return TValue(40.0 + i);
    case TFieldType::Integer:
      return TValue(int32_t{1 + i % 8});
    case TFieldType::Boolean:
      return TValue(!std::get<bool>(f.Get(e)));
    case TFieldType::Date:
      return TValue(TDatum{2001, 2, 1 + i % 28});
    default:
      return TValue(std::string("7"));
  }
}

// The project node and one component of the kind; returns the component's element.
TElement& AddKind(TK7Model& m, const std::string& code) {
  if (code != "NET") m.AddComponent("NET", kProjectNodeName, 0, 0);
  TElement* e = ElementOf(m.AddComponent(code, "Teil", 10, 10));
  EXPECT_NE(e, nullptr);
  return *e;
}

// Sets every bound field of e to its distinct value; returns the values.
std::vector<TValue> FillBound(TElement& e) {
  std::vector<TValue> values;
  const auto& fields = e.InputFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    values.push_back(Distinct(fields[i], e, static_cast<int>(i)));
    fields[i].Set(e, values.back());
  }
  return values;
}

void ExpectBoundValues(const TElement& e, const std::vector<TValue>& values) {
  const auto& fields = e.InputFields();
  ASSERT_EQ(fields.size(), values.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].Get(e), values[i]) << (fields[i].table ? fields[i].table : fields[i].field);
  }
}

class BoundKindTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BoundKindTest, EveryBoundFieldHasItsDefinitionInTheKindsTable) {
  TK7Model m("x", Kostra());
  const TElement& e = AddKind(m, GetParam());
  ASSERT_FALSE(e.InputFields().empty());
  // The facilities' tables are keyed by the master ID and not registered.
  const std::string code = GetParam();
  TTable* table = code == "VFL"   ? &m.Tables.CDSVFL
                  : code == "VBE" ? &m.Tables.CDSVBE
                  : code == "VMU" ? &m.Tables.CDSVMU
                  : code == "VRI" ? &m.Tables.CDSVRI
                  : code == "VSC" ? &m.Tables.CDSVSC
                                  : m.Tables.GetTable(code);
  ASSERT_NE(table, nullptr);
  for (const auto& f : e.InputFields()) {
    if (!f.table) continue;
    SCOPED_TRACE(f.table);
    // The form reads label, range and format from here.
    EXPECT_TRUE(table->HasField(f.table));
  }
}

TEST_P(BoundKindTest, EveryBoundFieldSurvivesTheTableRecord) {
  TK7Model m("x", Kostra());
  TElement& original = AddKind(m, GetParam());
  const std::vector<TValue> values = FillBound(original);
  // Fields the table lacks (file only) keep the fresh element's value.
  TDataModule1 dm;
  original.SaveToTables(dm);
  TK7Model m2("y", Kostra());
  TElement& read = AddKind(m2, GetParam());
  const std::vector<TValue> fresh = [&] {
    std::vector<TValue> v;
    for (const auto& f : read.InputFields()) v.push_back(f.Get(read));
    return v;
  }();
  read.LoadFields(dm);
  std::vector<TValue> expected = values;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!read.InputFields()[i].table) expected[i] = fresh[i];
  }
  ExpectBoundValues(read, expected);
}

TEST_P(BoundKindTest, EveryBoundFieldSurvivesTheFileRow) {
  TK7Model m("x", Kostra());
  TElement& original = AddKind(m, GetParam());
  std::vector<TValue> values = FillBound(original);
  const std::string bytes = WritePacket(BuildProjectPacket(m));
  TK7Model read("y", Kostra());
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectPacket(read, bytes, "Teil.L21", protocol));
  const TElement* e = ElementOf(read.FindByName("Teil"));
  ASSERT_NE(e, nullptr);
  const auto& fields = e->InputFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Table-only fields travel in rows of their own (concentration rows) or not at all.
    if (!fields[i].field) values[i] = fields[i].Get(*e);
  }
  ExpectBoundValues(*e, values);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoundKindTest, ::testing::ValuesIn(kBoundKinds));

// --- undo snapshots ---------------------------------------------------------------------

struct TInputChange {
  const char* name;
  const char* code;
  void (*change)(TElement&);
  bool isInput;  // false: run state only, no undo step
};

const TInputChange kChanges[] = {
    {"net bound field", "KEM", [](TElement& e) { dynamic_cast<TKEZ&>(e).NGM = 3; }, true},
    {"net sub-area", "KEM", [](TElement& e) { dynamic_cast<TKEZ&>(e).Areas[0].AE = 21; }, true},
    {"net concentrations", "KEM", [](TElement& e) { dynamic_cast<TKEZ&>(e).CH.BSB = 480; }, true},
    {"node design rain", "NET",
     [](TElement& e) { dynamic_cast<TNET&>(e).DesignRain.R[3] += 1; }, true},
    {"plant effluent", "KLG", [](TElement& e) { dynamic_cast<TKLG&>(e).Effluent.NH4 = 12; }, true},
    {"structure volume", "RUB", [](TElement& e) { dynamic_cast<TRUB&>(e).V = 250; }, true},
    {"measure treatment", "OMA",
     [](TElement& e) { dynamic_cast<TOMA&>(e).Treatment.BSB = 0.5; }, true},
    {"measure treatment through the form's field", "OMA",
     [](TElement& e) {
       for (const auto& f : e.InputFields()) {
         if (f.table && std::string(f.table) == "NH4") f.Set(e, TValue(35.0));
       }
       EXPECT_DOUBLE_EQ(dynamic_cast<TOMA&>(e).Treatment.NH4, 0.35);  // 35 % = 0,35
     },
     true},
    {"discharge point class", "EST", [](TElement& e) { dynamic_cast<TEST&>(e).GUETE = "II"; }, true},
    {"facility rain row", "VBE",
     [](TElement& e) { dynamic_cast<TVBE&>(e).Regen = "Reinhold (n=1,0)"; }, true},
    {"catchment unit", "AEO",
     [](TElement& e) {
       auto& a = dynamic_cast<TAEO&>(e);
       a.HRUs.push_back(THRU{});
     },
     true},
    {"location", "CON", [](TElement& e) { e.Sum.RW = 3500123; }, true},
    {"remark", "CON", [](TElement& e) { e.Memo = {"neu"}; }, true},
    {"design result", "KEM", [](TElement& e) { dynamic_cast<TKEZ&>(e).PSI = 0.5; }, false},
};

TEST(DrawingSnapshot, TellsAChangeOfElementInputApart) {
  for (const TInputChange& c : kChanges) {
    SCOPED_TRACE(c.name);
    TK7Model m("x", Kostra());
    TElement& e = AddKind(m, c.code);
    const TDrawingSnapshot before = TDrawingSnapshot::Capture(m);
    c.change(e);
    const TDrawingSnapshot after = TDrawingSnapshot::Capture(m);
    EXPECT_TRUE(after.SameDrawing(before));
    EXPECT_EQ(after.SameContent(before), !c.isInput);
    if (!c.isInput) continue;
    // Undo puts the input back, redo the change.
    before.Restore(m);
    EXPECT_TRUE(TDrawingSnapshot::Capture(m).SameContent(before));
    after.Restore(m);
    EXPECT_TRUE(TDrawingSnapshot::Capture(m).SameContent(after));
  }
}

TEST(DrawingSnapshot, RunStateOfACatchmentUnitIsNoInput) {
  TK7Model m("x", Kostra());
  auto& a = dynamic_cast<TAEO&>(AddKind(m, "AEO"));
  THRU wald;
  wald.Bezeichnung = "Wald";
  wald.AE = 12;
  wald.CN = 70;
  a.HRUs.push_back(wald);
  const TDrawingSnapshot before = TDrawingSnapshot::Capture(m);
  a.HRUs[0].Soil = 42;
  a.HRUs[0].S1 = 7;
  EXPECT_TRUE(TDrawingSnapshot::Capture(m).SameContent(before));
  a.HRUs[0].CN = 71;
  EXPECT_FALSE(TDrawingSnapshot::Capture(m).SameContent(before));
}

TEST(DrawingSnapshot, UndoKeepsTheLocationOfEveryComponent) {
  TK7Model m("x", Kostra());
  TElement& e = AddKind(m, "RUB");
  e.Sum.RW = 3512345.5;
  e.Sum.HW = 5498765.25;
  e.Sum.GELAENDE = 312.5;
  e.Sum.STRASSE = "Mühlweg";
  const TDrawingSnapshot before = TDrawingSnapshot::Capture(m);
  m.AddComponent("CON", "Verbindung", 50, 50);
  before.Restore(m);  // rebuilds every shape and element
  const TElement* back = ElementOf(m.FindByName("Teil"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Sum.RW, 3512345.5);
  EXPECT_EQ(back->Sum.HW, 5498765.25);
  EXPECT_EQ(back->Sum.GELAENDE, 312.5);
  EXPECT_EQ(back->Sum.STRASSE, "Mühlweg");
  EXPECT_EQ(m.FindByName("Verbindung"), nullptr);
}

}  // namespace
}  // namespace lomira
