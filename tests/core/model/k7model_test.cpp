// The system model: adding, deleting and naming components, the upstream collection, the run
// order and the system summary.
#include "model/k7model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/codec.h"
#include "data/atomic_file.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace lomira {
namespace {

// A model with its project node, as a new project starts.
class K7ModelTest : public ::testing::Test {
 protected:
  // Adding the project node first gives it index 0, and later components take it as their parent
  // when they are added, as NewComponentFlowsToTheProjectNodeAndIsListed checks.
  K7ModelTest() { node = model.AddComponent("NET", kProjectNodeName, 0, 0); }

  // Every component is placed at 100, 100; MoveToCoordinatesPlacesSelectedComponents relies on
  // this for the shape that is not moved.
  TCadShape* Add(const std::string& code, const std::string& name) {
    return model.AddComponent(code, name, 100, 100);
  }

  // Members are initialised in declaration order, so kostra must be declared before model, which
  // receives it in its initialiser.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = nullptr;
};

TEST_F(K7ModelTest, OlderCodesAreNormalisedForShapeAndElement) {
  struct Case {
    const char* code;
    const char* shapeCode;
    const char* elementClass;
  } cases[] = {{"KEZ", "KEM", "TKEM"}, {"EBW", "RUB", "TRUB"}, {"RUE", "RU", "TRU"},
               {"kes", "KES", "TKES"}, {"VSC", "VSC", "TVSC"}, {"AEO", "AEO", "TAEO"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TCadShape* s = Add(c.code, "Element " + std::to_string(++n));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeCode(), c.shapeCode);
    ASSERT_NE(ElementOf(s), nullptr);
    EXPECT_EQ(ElementOf(s)->ClassName(), c.elementClass);
    EXPECT_EQ(ElementOf(s)->TypeCode(), c.shapeCode);
    EXPECT_EQ(ElementOf(s)->Shape, s);
  }
  // CreateElement returns null for a code that has no element class.
  EXPECT_EQ(CreateElement("ABS"), nullptr);
  EXPECT_EQ(CreateElement("XYZ"), nullptr);
}

TEST_F(K7ModelTest, NewComponentFlowsToTheProjectNodeAndIsListed) {
  ASSERT_EQ(model.IndexOf(node), 0);
  EXPECT_FALSE(node->Visible);
  EXPECT_EQ(node->Parent(), nullptr);
  // Before anything else is added, the project node is the current net.
  EXPECT_EQ(model.CurrentNet(), ElementOf(node));
  // The node starts with the first row of the program's rain table.
  EXPECT_EQ(model.CurrentNet()->DesignRain.Name, "Reinhold (n=1,0)");

  // A component added without a parent flows to the project node. It also becomes the selection
  // and is entered in the lookup tables.
  TCadShape* b = Add("RUB", "Becken");
  EXPECT_EQ(b->Parent(), node);
  EXPECT_EQ(ElementOf(b)->Successor(), ElementOf(node));
  EXPECT_EQ(model.SelectedEntry(), b);
  EXPECT_EQ(model.SelectedElement(), ElementOf(b));
  EXPECT_TRUE(model.Tables.LocateElement("Becken"));
  // A second project node is refused.
  EXPECT_EQ(Add("NET", "Zweiter Knoten"), nullptr);

  // The element list is sorted by name without regard to case, so lower-case "alpha" comes before
  // "Becken".
  Add("KEM", "alpha");
  Add("KES", "Zeta");
  std::vector<std::string> names;
  for (const TElementListEntry& e : model.ElementList()) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Becken", kProjectNodeName, "Zeta"}));
}

// The deleted tank was the net's parent and the overflow's KUE and GEW target. Its children move
// to the tank's own parent, the node, and links to it through KUE and GEW are cleared, not
// redirected.
TEST_F(K7ModelTest, DeletingRedirectsParentLinksAndClearsOverflowLinks) {
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* net = Add("KEM", "Netz");
  TCadShape* overflow = Add("RU", "Überlauf");
  ASSERT_TRUE(net->SetParent(tank));
  ASSERT_TRUE(overflow->SetKUE(tank));
  ASSERT_TRUE(overflow->SetGEW(tank));
  const int before = model.ModificationCount;

  model.DeleteComponent(tank);

  EXPECT_EQ(model.IndexOf(tank), -1);
  EXPECT_EQ(net->Parent(), node);
  EXPECT_EQ(overflow->KUE(), nullptr);
  EXPECT_EQ(overflow->GEW(), nullptr);
  EXPECT_EQ(overflow->Parent(), node);
  EXPECT_EQ(model.ElementListIndexOf("Becken"), -1);
  // The whole deletion counts as exactly one modification.
  EXPECT_EQ(model.ModificationCount, before + 1);
  // The project node cannot be deleted.
  model.DeleteComponent(node);
  EXPECT_EQ(model.IndexOf(node), 0);
}

// Selecting a and then b selects both. DeleteSelected removes the two, leaving the node and C, in
// that order.
TEST_F(K7ModelTest, DeleteSelectedRemovesTheSelectedBlockAndSelectsTheNode) {
  TCadShape* a = Add("KEM", "A");
  TCadShape* b = Add("CON", "B");
  Add("KLG", "C");
  model.Select(a);
  model.Select(b);
  model.DeleteSelected();
  EXPECT_EQ(model.Count(), 2);
  EXPECT_EQ(model.Items(1)->Name, "C");
  EXPECT_EQ(model.SelectedEntry(), node);
  EXPECT_NE(model.SystemSum, nullptr);
}

// The name is trimmed before every check. After trimming it must not be empty, must not exceed 31
// characters (characters, not UTF-8 bytes), must not start with "~", and must not match an
// existing name in any letter case, including umlauts and the project node's name.
TEST_F(K7ModelTest, CheckNameAppliesTheFourRules) {
  Add("KEM", "Becken Ä");
  const std::string empty = "Sie müssen eine Elementbezeichnung eingeben!";
  const std::string tooLong = "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!";
  const std::string tilde = "Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!";
  const std::string exists = "Ein Element mit diesem Namen existiert bereits!";
  std::string umlauts31, umlauts32;
  for (int i = 0; i < 31; ++i) umlauts31 += "ä";
  umlauts32 = umlauts31 + "ö";
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"", empty},
      {"   ", empty},
      {std::string(31, 'a'), ""},
      {std::string(32, 'a'), tooLong},
      {"  " + std::string(31, 'a') + "  ", ""},  // blanks are trimmed first
      {umlauts31, ""},                           // 31 characters, 62 bytes
      {umlauts32, tooLong},
      {"~Überlauf", tilde},
      {" ~abc", tilde},
      {"becken ä", exists},
      {"BECKEN Ä", exists},
      {"geschlossenes siedlungsgebiet", exists},
      {"Becken B", ""},
  };
  // An empty message means the name is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model.CheckName(c.name), c.message);
  }
}

TEST_F(K7ModelTest, RenameAndFindComponent) {
  TCadShape* s = Add("KLG", "Klärwerk");
  // The new name is trimmed, and the element list is updated: the old name is gone and the new one
  // is found in lower case.
  model.RenameComponent(s, "  Kläranlage Süd ");
  EXPECT_EQ(s->Name, "Kläranlage Süd");
  EXPECT_EQ(model.ElementListIndexOf("Klärwerk"), -1);
  EXPECT_GE(model.ElementListIndexOf("kläranlage süd"), 0);

  model.SelectEntry(node);
  // A failed search returns a message and leaves the selection as it was. A successful one returns
  // an empty string and selects the shape.
  EXPECT_EQ(model.FindComponent("Fehlt"), "Element Fehlt nicht gefunden!");
  EXPECT_EQ(model.SelectedEntry(), node);
  EXPECT_EQ(model.FindComponent("Kläranlage Süd"), "");
  EXPECT_EQ(model.SelectedEntry(), s);
  EXPECT_TRUE(s->Selected);
}

// A sum record with a flow time and a reduced area.
TSUM Branch(double tf, double au) {
  // Only SumTF and AU are set, so AddTo's design flow depends on these two values and the rain
  // row.
  TSUM s;
  s.SumTF = tf;
  s.AU = au;
  return s;
}

// With a rain row, AddTo weights flow times by reduced area and forms QR = r(SumTF) · AU. A branch
// with flow time 0 is left out of the weighting: (0, 2 ha) and (20, 1 ha) give 20 min, not (0·2 +
// 20·1)/3 = 6.67. The third case gives 10 min, so QR = 100 · 3 = 300.
TEST(TSUM, FlowTimesCombineWeightedByReducedArea) {
  const TSpenden rain = ReinholdRow("Reinhold (n=1,0)", 1.0);  // 100 l/(s·ha) up to 15 min
  struct Case {
    double tf1, au1, tf2, au2, expectedTF, expectedQR;
  } cases[] = {
      {10, 2, 20, 1, 40.0 / 3.0, 300},  // (2·10 + 1·20) / 3; r(13.33) = r15 = 100
      {0, 2, 20, 1, 20, 3 * RainIntensity(rain, 20)},
      {10, 2, 0, 1, 10, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedTF);
    TSUM collector;
    Branch(c.tf1, c.au1).AddTo(collector, &rain);
    Branch(c.tf2, c.au2).AddTo(collector, &rain);
    EXPECT_NEAR(collector.SumTF, c.expectedTF, 1e-12);
    EXPECT_DOUBLE_EQ(collector.AU, c.au1 + c.au2);
    EXPECT_NEAR(collector.QR, c.expectedQR, 1e-9);
  }
}

// Without a rain row, E and VSum are summed and lTF takes the larger of 12 and 8.
TEST(TSUM, AddToSumsAndKeepsTheLongestFlowTime) {
  TSUM a, b, c;
  a.E = 100;
  a.lTF = 12;
  a.VSum = 300;
  a.SumAEK7 = 4;
  b.E = 50;
  b.lTF = 8;
  b.VSum = 200;
  a.AddTo(c, nullptr);
  b.AddTo(c, nullptr);
  EXPECT_EQ(c.E, 150);
  EXPECT_EQ(c.lTF, 12);
  EXPECT_EQ(c.VSum, 500);
  EXPECT_EQ(c.SumAEK7, 0);  // the K7 sums are collected separately
  EXPECT_EQ(c.QR, 0);       // no rain row: no design rain runoff
}

TEST(TSUM, DerivedValues) {
  TSUM s;
  s.QHx = 2;
  s.QGx = 1;
  s.QF = 0.5;
  s.QH24 = 1;
  s.QG24 = 0.25;
  s.UQR = 3;
  s.QR = 10;
  s.QRT24 = 0.25;
  s.SumAEb1 = 1;
  s.SumAEb2 = 2;
  s.SumAEb3 = 0.5;
  s.NGMSum = 6;
  s.SumAE = 4;
  // QSx = QHx + QGx = 2 + 1. QTx adds QF: 3 + 0.5 = 3.5. QT24 = QH24 + QG24 + QF = 1 + 0.25 + 0.5
  // = 1.75.
  EXPECT_EQ(s.QSx(), 3);
  EXPECT_EQ(s.QTx(), 3.5);
  EXPECT_EQ(s.QT24(), 1.75);
  EXPECT_EQ(s.TotalFlow(), 15);
  EXPECT_EQ(s.AFS63Potential(), 280 + 1060 + 380);
  // NGm = NGMSum / SumAE = 6 / 4.
  EXPECT_EQ(s.NGm(), 1.5);
  EXPECT_EQ(s.fD(), 0);  // no sealed area: safe quotient
}

// The connector is both the tank's parent-linked child and its GEW source. Collecting counts it
// once: E is 5, not 10.
TEST_F(K7ModelTest, ConnectorLinkedTwiceContributesOnce) {
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* con = Add("CON", "Verbinder");
  ASSERT_TRUE(con->SetParent(tank));
  ASSERT_TRUE(con->SetGEW(tank));
  ElementOf(con)->Sum.E = 5;
  ElementOf(con)->Sum.SumAEK7 = 3;

  model.CollectUpstream(tank);

  ASSERT_NE(model.SystemSum, nullptr);
  EXPECT_EQ(model.SystemSum->Sum.E, 5);
  EXPECT_EQ(model.SystemSum->Sum.SumAEK7, 3);
}

TEST_F(K7ModelTest, StructuresContributeThrottleAndOverflowParts) {
  TCadShape* target = Add("KLG", "Kläranlage");
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* gauge = Add("REG", "Regenschreiber");
  ASSERT_TRUE(tank->SetParent(target));
  ASSERT_TRUE(tank->SetKUE(target));
  ASSERT_TRUE(gauge->SetParent(target));
  auto* b = dynamic_cast<TRUB*>(ElementOf(tank));
  b->Sum.E = 7;
  b->OverflowKU->Sum.E = 2;
  b->OverflowBU->Sum.E = 3;
  b->Sum.SumAEK7 = 11;  // only a GEW link, a discharge point or a connector passes it on
  ElementOf(gauge)->Sum.E = 100;  // a gauge's follow-on link carries no design sums

  // E = 9 is 7 from the tank through its parent link plus 2 from OverflowKU through the KUE link.
  // OverflowBU's 3 has no GEW link to travel by, and the gauge's 100 is not taken.
  model.CollectUpstream(target);

  EXPECT_EQ(model.SystemSum->Sum.E, 9);
  EXPECT_EQ(model.SystemSum->Sum.SumAEK7, 0);
}

TEST_F(K7ModelTest, DesignPassCalculatesUpstreamFirst) {
  // Net -> connector -> node. The reduced area AU is the net's own (not copied by the base
  // Calculate); the design rain runoff QR = r15 · AU = 100 · AU is formed when it is added
  // into a collector and copied downstream, so it reaches the node only when every shape is
  // calculated after its upstream. With the time-coefficient option the net's AU is its
  // design inflow over r(TF): 200 l/s / r(15 min) = 2 ha.
  TCadShape* con = Add("CON", "Verbinder");
  TCadShape* net = Add("KEM", "Netz");
  ASSERT_TRUE(net->SetParent(con));
  model.CurrentNet()->ZEBEV = 1;
  static_cast<TKEZ*>(ElementOf(net))->Q1 = 200;
  // A null start shape recalculates the whole model in upstream-first order.
  model.Recalculate(nullptr);
  EXPECT_DOUBLE_EQ(ElementOf(net)->Sum.AU, 2);
  EXPECT_DOUBLE_EQ(ElementOf(con)->Sum.QR, 200);
  EXPECT_DOUBLE_EQ(ElementOf(node)->Sum.QR, 200);

  // From another start shape: that shape and everything downstream, not its upstream.
  ElementOf(net)->Sum.AU = 3;
  ElementOf(net)->Sum.E = 42;
  // Starting at the connector skips the net, so its AU of 3 is not recomputed back to 2 and QR
  // becomes 100 · 3 = 300 downstream.
  model.Recalculate(con);
  EXPECT_EQ(ElementOf(net)->Sum.E, 42);
  EXPECT_DOUBLE_EQ(ElementOf(con)->Sum.QR, 300);
  EXPECT_DOUBLE_EQ(ElementOf(node)->Sum.QR, 300);
}

TEST_F(K7ModelTest, RunOrderIsPostOrderWithGaugesApart) {
  TCadShape* gauge = Add("REG", "Regenschreiber");
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* net = Add("KEM", "Netz");
  TCadShape* est = Add("EST", "Einleitung");
  ASSERT_TRUE(net->SetParent(tank));
  ASSERT_TRUE(net->SetKUE(gauge));
  ASSERT_TRUE(net->SetGEW(est));
  ASSERT_TRUE(tank->SetKUE(est));
  // The line shape has no element, so it appears in neither list.
  Add("LIN", "Linie");  // graphics take no part

  const TRunOrder order = model.ComputationOrder();

  // Gauges are listed separately and do not appear in Elements.
  ASSERT_EQ(order.Gauges.size(), 1u);
  EXPECT_EQ(order.Gauges[0], ElementOf(gauge));
  std::vector<std::string> names;
  for (const TElement* e : order.Elements) names.push_back(e->Name());
  // The net is reached through its gauge, before the tank and the discharge point that
  // follow it; the node comes last.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Netz", "Becken", "Einleitung", kProjectNodeName}));
}

TEST_F(K7ModelTest, PostOrderVisitsEveryShapeOnce) {
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* con = Add("CON", "Verbinder");
  // The connector is linked to the tank three ways, yet PostOrder visits it once, before the tank,
  // with the node last.
  ASSERT_TRUE(con->SetParent(tank));
  ASSERT_TRUE(con->SetKUE(tank));
  ASSERT_TRUE(con->SetGEW(tank));
  const std::vector<TCadShape*> order = TK7Model::PostOrder(node);
  EXPECT_EQ(order, (std::vector<TCadShape*>{con, tank, node}));
}

TEST_F(K7ModelTest, MoveToCoordinatesPlacesSelectedComponents) {
  TCadShape* s = Add("KLG", "Kläranlage");
  TCadShape* t = Add("KLG", "Ohne Lage");
  const double w = s->X2 - s->X1, h = s->Y2 - s->Y1;
  // Only a shape whose element has RW and HW is moved: X1 and Y1 take those values and the size is
  // kept. The shape "Ohne Lage" stays at 100.
  ElementOf(s)->Sum.RW = 3500000;
  ElementOf(s)->Sum.HW = 5600000;
  model.Select(s);
  model.Select(t);
  model.MoveToCoordinates();
  EXPECT_EQ(s->X1, 3500000);
  EXPECT_EQ(s->Y1, 5600000);
  EXPECT_EQ(s->X2 - s->X1, w);
  EXPECT_EQ(s->Y2 - s->Y1, h);
  EXPECT_EQ(t->X1, 100);
}

TEST_F(K7ModelTest, PastedComponentsCarryTheirData) {
  TCadShape* s = Add("CON", "Verbinder");
  dynamic_cast<TCON*>(ElementOf(s))->TF = 12.5;
  ElementOf(s)->Memo = {"Bemerkung"};
  model.DeselectAll();
  model.Select(s);
  // The selection is copied into a separate CAD model, and pasting it creates new shapes with
  // their own elements.
  std::unique_ptr<TCadModel> clip = model.CopySelection();
  const std::vector<TCadShape*> pasted = model.Paste(*clip);
  ASSERT_EQ(pasted.size(), 1u);
  const auto* copy = dynamic_cast<TCON*>(ElementOf(pasted[0]));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->TF, 12.5);
  EXPECT_EQ(copy->Memo, std::vector<std::string>{"Bemerkung"});
  // The pasted element points to its new shape and is entered in the element list under the pasted
  // shape's name.
  EXPECT_EQ(copy->Shape, pasted[0]);
  EXPECT_GE(model.ElementListIndexOf(pasted[0]->Name), 0);
}

// Splits text at CRLF and drops anything after the last CRLF: "a\r\nb" gives {"a"}, so only
// terminated lines are returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(K7ModelTest, SummaryExportHeaderAndValueLine) {
  TCadShape* tank = Add("RUB", "Becken");
  TCadShape* net = Add("KEM", "Netz");
  ASSERT_TRUE(net->SetParent(tank));
  TSUM& s = ElementOf(tank)->Sum;
  s.E = 250;
  s.QHx = 2;
  s.QGx = 1;
  s.QF = 0.5;
  s.QH24 = 1;
  s.QG24 = 0.25;
  s.RW = 3500000;
  s.STRASSE = "Hauptstraße";

  const std::vector<std::string> lines = Lines(model.ExportSummary());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2],
            "ELEMENT\tFOLGEELEMENT\tKLASSE\tE\tQHx\tQGx\tQSx\tQF\tQTx\tQH24\tQG24\tQS24\tQT24\t"
            "UQR\tQR\tAE\tAEb\tSum AE\tSum AEb\tSum AE K7\tSum AEb K7\tNGm\tSum TF\tl TF\tQRT24\t"
            "Sum QD\tSum V\tCSB\tBSCSB\tQT24 direkt\tRW\tHW\tSTRASSE\tfD\tSUM AEb1\tSUM AEb2\t"
            "SUM AEb3\tAU\tAFS63r\tAFS63e");
  // Shape-list order: node, tank, net.
  EXPECT_EQ(lines[3].rfind(std::string(kProjectNodeName) + "\t-\tSiedlungsgebiet\t0\t", 0), 0u);
  EXPECT_EQ(lines[4],
            "Becken\tgeschlossenes Siedlungsgebiet\tRegenüberlaufbecken\t"
            "250\t2\t1\t3\t0,5\t3,5\t1\t0,25\t1,25\t1,75\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"
            "0\t0\t0\t0\t0\t3500000\t0\tHauptstraße\t0\t0\t0\t0\t0\t0\t0");
  // The net's follow-on element is the tank it was linked to.
  EXPECT_EQ(lines[5].substr(0, 20), "Netz\tBecken\tMW-Netz\t");
}

}  // namespace
}  // namespace lomira

namespace lomira {
namespace {

TEST(K7ModelExport, SummaryFileIsWrittenInWindows1252) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Test", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  model.AddComponent("RUB", "Becken Süd", 0, 0);
  const std::string path = ::testing::TempDir() + "k7model_summary.txt";
  // The file holds the summary text converted from UTF-8 to Windows-1252.
  ASSERT_TRUE(model.ExportSummaryToFile(path).has_value());
  const TResult<std::string> bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, Utf8ToCp1252(model.ExportSummary()));
  // "ü" is the single byte 0xFC. The literal is split after "\xFC" because a hex escape would
  // otherwise take the following "d" as another hex digit.
  EXPECT_NE(bytes->find("Becken S\xFC" "d\tgeschlossenes Siedlungsgebiet\tRegen\xFC" "berlaufbecken"),
            std::string::npos);
  // The temporary file is removed so that later runs start without it.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lomira
