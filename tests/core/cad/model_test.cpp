/*
 * Tests TCadModel at the drawing level: selection as a block at the end of the item list, bounds,
 * picking, window and crossing selection, and the connect commands with their drainage rules and
 * messages. It also covers splitting links, deleting, hiding, copy and paste, scrolling and
 * nudging. Project's view is 1000 by 1000 at zoom 1, so pixel and world coordinates differ only by
 * the flipped y axis. The project node stays at index 0.
 */
#include "cad/model.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace lomira {
namespace {

// Names in item order, index 0 first.
std::vector<std::string> Order(const TCadModel& m) {
  std::vector<std::string> out;
  for (int i = 0; i < m.Count(); ++i) out.push_back(m.Items(i)->Name);
  return out;
}

// A project drawing: view maps world (x, y) to pixel (x, 1000 - y).
struct Project {
  TCadView view;
  TCadModel model{"Projekt", &view};
  TCadShape* node;
  Project() {
    view.OrgX = 0;
    view.OrgY = 0;
    view.Zoom = 1;
    view.ControlWidth = 1000;
    view.ControlHeight = 1000;
    node = model.AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
  }
  TCadShape* Add(const std::string& code, const std::string& name, double x = 0,
                 double y = 0) {
    TCadShape* s = model.AddShapeAt(code, name, x, y);
    if (s->IsComponent()) s->SetParent(node);
    return s;
  }
  TCadShape* operator[](const std::string& name) const { return model.FindByName(name); }
};

TEST(TCadModel, SelectedShapesFormTheBlockAtTheEnd) {
  Project p;
  for (const char* n : {"A", "B", "C", "D"}) p.Add("REC", n);
  // Each Select moves its shape to the end, so selecting B and then A ends the list with B, A.
  p.model.Select(p["B"]);
  p.model.Select(p["A"]);
  EXPECT_EQ(Order(p.model), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "C", "D",
                                                      "B", "A"}));
  p.model.Select(p.node);  // never selected
  EXPECT_FALSE(p.node->Selected);
  EXPECT_TRUE(p.model.AnySelected());

  // Deselecting inserts each shape just below the remaining block: the order reverses.
  p.model.DeselectAll();
  EXPECT_EQ(Order(p.model), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "C", "D",
                                                      "A", "B"}));
  EXPECT_FALSE(p.model.AnySelected());

  p.model.SelectAll();
  EXPECT_EQ(p.model.SelectedShapes().size(), 4u);
  p.model.SendToBack();  // each last selected shape moves to index 1 in turn
  EXPECT_EQ(Order(p.model), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "C", "D",
                                                      "A", "B"}));
  EXPECT_FALSE(p.model.AnySelected());

  // With only the node present, SelectAll selects nothing.
  Project empty;
  empty.model.SelectAll();
  EXPECT_EQ(empty.model.Count(), 1);
  EXPECT_FALSE(empty.node->Selected);
}

// Each visible shape's box widens the start values. The RUB at (10, 20) gives maxY 70, so its box
// is 50 high. The hidden REC is skipped.
TEST(TCadModel, BoundsOfNothingAreTheStartValues) {
  Project p;
  const TWorldBounds b = p.model.GetBounds(false);
  EXPECT_EQ(b.minX, 9999999);
  EXPECT_EQ(b.minY, 9999999);
  EXPECT_EQ(b.maxX, -9999999);
  EXPECT_EQ(b.maxY, -9999999);
  p.Add("RUB", "T", 10, 20);
  p.Add("REC", "R", -5, 0)->Visible = false;
  const TWorldBounds c = p.model.GetBounds(false);
  EXPECT_EQ(c.minX, 10);
  EXPECT_EQ(c.maxY, 70);
}

// ShapeAt returns the last hit in item order. Selecting A moves it to the end, above B.
TEST(TCadModel, PickFindsTheTopmostShape) {
  Project p;
  TCadShape* a = p.Add("RUB", "A", 0, 0);
  TCadShape* b = p.Add("RUB", "B", 20, 0);
  const TRect pick{28, 973, 32, 977};  // world (30, 25): inside both boxes
  EXPECT_EQ(p.model.ShapeAt(pick), b);
  p.model.SendToBack();
  p.model.Select(a);
  EXPECT_EQ(p.model.ShapeAt(pick), a);
  EXPECT_EQ(p.model.ShapeAt({600, 100, 604, 104}), nullptr);
}

// Window selection takes shapes wholly inside the rectangle, and crossing selection also takes
// shapes that overlap it. A REC is 50 wide, so the one at x 180 reaches x 230, past 200.
TEST(TCadModel, WindowAndCrossingSelection) {
  Project p;
  p.Add("REC", "inside", 100, 100);
  p.Add("REC", "crossing", 180, 100);
  p.Add("REC", "outside", 500, 500);
  const TRect window{90, 750, 200, 910};  // world x 90..200, y 90..250
  p.model.SelectInWindow(window);
  EXPECT_EQ(p.model.SelectedShapes().size(), 1u);
  EXPECT_EQ(p.model.SelectedShapes()[0]->Name, "inside");
  p.model.DeselectAll();
  p.model.SelectCrossing(window);
  EXPECT_EQ(p.model.SelectedShapes().size(), 2u);
  EXPECT_FALSE(p["outside"]->Selected);
}

// The drainage rules with their messages. Each case builds shapes, selects the source,
// runs one connect command and checks the resulting link and messages.
struct ConnectCase {
  const char* what;
  std::function<void(Project&)> build;  // must create "S" (source) and "T" (target)
  // Runs one command against T and returns its messages.
  std::function<std::vector<std::string>(TCadModel&, TCadShape*)> connect;
  const char* link;  // "Parent", "KUE" or "GEW": which link of S must point to T
  // True when the named link of S ends up at T. A refusal, silent or with messages, expects false.
  bool linked;
  std::vector<std::string> messages;
};

// Each row builds a fresh Project. BUE sets GEW and REG sets KUE. In a connector chain, the shapes
// beyond the connector decide whether the link is allowed.
TEST(TCadModel, ConnectionRulesAndRefusals) {
  auto pair = [](const char* s, const char* t) {
    return [=](Project& p) {
      p.Add(s, "S");
      p.Add(t, "T");
    };
  };
  // With false, only the last selected shape connects.
  auto parent = [](TCadModel& m, TCadShape* t) { return m.ConnectParent(t); };
  auto kue = [](TCadModel& m, TCadShape* t) { return m.ConnectKUE(t, false); };
  auto bue = [](TCadModel& m, TCadShape* t) { return m.ConnectBUE(t, false); };
  auto gew = [](TCadModel& m, TCadShape* t) { return m.ConnectGEW(t, false); };
  auto reg = [](TCadModel& m, TCadShape* t) { return m.ConnectREG(t, false); };
  const ConnectCase cases[] = {
      {"net to tank", pair("KEM", "RUB"), parent, "Parent", true, {}},
      {"tank to net", pair("RUB", "KEM"), parent, "Parent", true, {}},
      {"foul net to storm net is silent", pair("KES", "KER"), parent, "Parent", false, {}},
      {"combined net to discharge point", pair("KEM", "EST"), parent, "Parent", false, {}},
      {"drained area to infiltration", pair("AEK", "VMU"), parent, "Parent", true, {}},
      {"net to infiltration", pair("KEM", "VMU"), parent, "Parent", false, {}},
      {"anything to the project node", [](Project& p) {
         p.Add("KEM", "S");
         p.Add("RUB", "X")->SetParent(p["S"]);
         // The project node itself is renamed T so that it serves as the target.
         p.model.FindByName("geschlossenes Siedlungsgebiet")->Name = "T";
       }, parent, "Parent", true, {}},
      {"graphic to graphic", pair("REC", "CIR"), parent, "Parent", true, {}},
      {"storm net through two connectors to a discharge point", [](Project& p) {
         p.Add("KER", "S");
         p.Add("CON", "T")->SetParent(p.Add("CON", "C2"));
         // T leads through C2 to E. The storm net may join this chain; the combined net in the
         // next row may not.
         p["C2"]->SetParent(p.Add("EST", "E"));
       }, parent, "Parent", true, {}},
      {"combined net through two connectors to a discharge point", [](Project& p) {
         p.Add("KEM", "S");
         p.Add("CON", "T")->SetParent(p.Add("CON", "C2"));
         p["C2"]->SetParent(p.Add("EST", "E"));
       }, parent, "Parent", false, {}},
      {"connector with a combined-net inflow to a settling tank", [](Project& p) {
         p.Add("CON", "S");
         // The connector's existing inflow decides: with a combined net it may not go to the RKB,
         // with a storm net it may.
         p.Add("KEM", "N")->SetParent(p["S"]);
         p.Add("RKB", "T");
       }, parent, "Parent", false, {}},
      {"connector with a storm-net inflow to a settling tank", [](Project& p) {
         p.Add("CON", "S");
         p.Add("KER", "N")->SetParent(p["S"]);
         p.Add("RKB", "T");
       }, parent, "Parent", true, {}},
      {"self link", [](Project& p) {
         p.Add("RUB", "S");
         p.model.FindByName("S")->Name = "S";
       }, [](TCadModel& m, TCadShape*) { return m.ConnectParent(m.FindByName("S")); },
       "none", false, {"Element S kann nicht mit sich selbst verbunden werden."}},
      {"cycle of components", [](Project& p) {
         p.Add("RUB", "S");
         // T, M and S are chained by Parent links, so joining S to T would close a cycle.
         p.Add("RU", "T")->SetParent(p.Add("RU", "M"));
         p["M"]->SetParent(p["S"]);
       }, parent, "Parent", false,
       {"Element S kann nicht mit eigenem Vorgänger Element T verbunden werden."}},
      {"cycle of graphics is refused as well", [](Project& p) {
         p.Add("REC", "S");
         p.Add("REC", "T")->SetParent(p["S"]);
       }, parent, "Parent", false,
       {"Element S kann nicht mit eigenem Vorgänger Element T verbunden werden."}},
      {"overflow of a tank to a net", pair("RUB", "KEM"), kue, "KUE", true, {}},
      {"overflow of a tank to a rain gauge does nothing", pair("RUB", "REG"), kue, "KUE", false,
       {}},
      {"overflow of a tank to a rectangle", pair("RUB", "REC"), kue, "KUE", false, {}},
      {"overflow of a decision box to a rectangle", pair("YON", "REC"), kue, "KUE", true, {}},
      {"overflow of a net is not offered", pair("KEM", "RUB"), kue, "KUE", false, {}},
      {"overflow cycle of a decision box", [](Project& p) {
         p.Add("YON", "S");
         p.Add("REC", "T")->SetParent(p["S"]);
       }, kue, "KUE", false,
       {"Element S kann nicht mit eigenem Vorgänger Element T verbunden werden."}},
      {"tank overflow of a tank", pair("RKB", "KLG"), bue, "GEW", true, {}},
      {"a stormwater overflow has no tank overflow", pair("RU", "KLG"), bue, "GEW", false, {}},
      {"tank overflow to itself", [](Project& p) { p.Add("OMA", "S"); },
       [](TCadModel& m, TCadShape*) { return m.ConnectBUE(m.FindByName("S"), false); }, "none",
       false, {"Element S kann nicht mit sich selbst verbunden werden."}},
      {"receiving water of a net is a discharge point", pair("KEM", "EST"), gew, "GEW", true, {}},
      {"receiving water of a net is never a rectangle", pair("KEM", "REC"), gew, "GEW", false, {}},
      {"receiving water of a net is never a treatment plant", pair("KER", "KLG"), gew, "GEW", false,
       {}},
      {"receiving water through a split connector", [](Project& p) {
         p.Add("KEM", "S");
         // T's GEW leads to E, so a net's GEW may go through it. The connector with no onward link
         // in the next row is refused.
         p.Add("CON", "T")->SetGEW(p.Add("EST", "E"));
       }, gew, "GEW", true, {}},
      {"receiving water through a connector leading nowhere", pair("KEM", "CON"), gew, "GEW",
       false, {}},
      {"receiving water of a tank is not offered", pair("RUB", "EST"), gew, "GEW", false, {}},
      {"rain gauge of a net", pair("AEO", "REG"), reg, "KUE", true, {}},
      {"rain gauge of a net is never a tank", pair("KEM", "RUB"), reg, "KUE", false, {}},
      {"rain gauge of a net is never a discharge point", pair("KER", "EST"), reg, "KUE", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    c.build(p);
    TCadShape* s = p["S"];
    TCadShape* t = p["T"];
    ASSERT_NE(s, nullptr);
    // The commands act on the selection.
    p.model.Select(s);
    EXPECT_EQ(c.connect(p.model, t), c.messages);
    const std::string link = c.link;
    // 'none' rows target S itself and check only the messages.
    if (link == "none") continue;
    TCadShape* actual = link == "Parent" ? s->Parent() : link == "KUE" ? s->KUE() : s->GEW();
    EXPECT_EQ(actual == t, c.linked);
  }
}

// B connects because it was selected last; with true, A connects as well. ReleaseParent sends A
// back to the project node.
TEST(TCadModel, OnlyTheLastSelectedShapeConnectsUnlessAll) {
  Project p;
  TCadShape* a = p.Add("RUB", "A");
  TCadShape* b = p.Add("RUB", "B");
  TCadShape* t = p.Add("KLG", "T");
  p.model.Select(a);
  p.model.Select(b);
  p.model.ConnectKUE(t, false);
  EXPECT_EQ(b->KUE(), t);
  EXPECT_EQ(a->KUE(), nullptr);
  p.model.ConnectKUE(t, true);
  EXPECT_EQ(a->KUE(), t);
  p.model.ConnectParent(t);  // the follow-on command takes every selected shape
  EXPECT_EQ(a->Parent(), t);
  EXPECT_EQ(b->Parent(), t);
  p.model.ReleaseParent();
  EXPECT_EQ(a->Parent(), p.node);
  p.model.ReleaseKUE();
  EXPECT_EQ(a->KUE(), nullptr);
}

// The new connector takes the next free number for CON, matched regardless of case, so con.1 leads
// to CON.2. It sits midway along the link, from pixel x 0 to 270, which gives 135.
TEST(TCadModel, SplitLinkInsertsAConnectorInTheMiddle) {
  Project p;
  TCadShape* net = p.Add("KEM", "N", 0, 0);     // OutPoint (0, 975)
  TCadShape* tank = p.Add("RUB", "T", 200, 0);  // InPoint (270, 975)
  net->SetParent(tank);
  p.Add("CON", "con.1");  // the generated name avoids existing names in any case
  p.model.Select(net);
  p.model.SplitLink(1);
  TCadShape* c = p["CON.2"];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(net->Parent(), c);
  EXPECT_EQ(c->Parent(), tank);
  EXPECT_TRUE(c->Selected);
  // Lower-left corner at pixel (135 - 6, 975 + 6): the 12 x 12 box is centred on the link.
  EXPECT_EQ(c->X1, 129);
  // World y is 1000 - 981 = 19.
  EXPECT_EQ(c->Y1, 19);
  // N's entry moved from T to the connector, so only the connector remains in T's list.
  EXPECT_EQ(tank->Count(), 1);
}

// Deleting T redirects N to the node and clears U's KUE; the other shapes keep their order.
TEST(TCadModel, DeleteSelectedRemovesTheBlockAndRedirectsLinks) {
  Project p;
  TCadShape* net = p.Add("KEM", "N");
  TCadShape* tank = p.Add("RUB", "T");
  TCadShape* ru = p.Add("RU", "U");
  net->SetParent(tank);
  ru->SetKUE(tank);
  p.model.Select(tank);
  p.model.DeleteSelected();
  EXPECT_EQ(Order(p.model),
            (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "N", "U"}));
  EXPECT_EQ(net->Parent(), p.node);
  EXPECT_EQ(ru->KUE(), nullptr);
}

// HideUnconnected hides and deselects shapes that have no links. The project node is hidden both
// by HideSelectedWithUpstream and by HideGraphics.
TEST(TCadModel, HidingAndShowing) {
  Project p;
  TCadShape* net = p.Add("KEM", "N");
  TCadShape* tank = p.Add("RUB", "T");
  TCadShape* rec = p.Add("REC", "R");
  net->SetParent(tank);
  tank->SetKUE(p.node);
  tank->SetGEW(p.node);
  // Clearing U's Parent leaves it with no links at all.
  p.Add("RU", "U")->SetParent(nullptr);
  p.model.Select(p["U"]);
  p.model.HideUnconnected();
  EXPECT_FALSE(p["U"]->Visible);
  EXPECT_FALSE(p["U"]->Selected);
  EXPECT_TRUE(tank->Visible);
  p.model.ShowAll();
  p.model.Select(tank);
  p.model.HideSelectedWithUpstream();
  EXPECT_FALSE(tank->Visible);
  EXPECT_FALSE(net->Visible);
  EXPECT_TRUE(rec->Visible);
  EXPECT_FALSE(p.node->Visible);
  p.model.ShowAll();
  p.model.HideGraphics();
  EXPECT_FALSE(rec->Visible);
  EXPECT_TRUE(net->Visible);
  EXPECT_FALSE(p.node->Visible);
}

// The copy holds the selection in reverse order and keeps only links whose two ends were both
// copied. Paste names each shape with the next free '.n' suffix, places it at its source, selects
// it, and links to the project node any component whose target was not copied.
TEST(TCadModel, CopyAndPasteKeepLinksInsideTheCopiedSet) {
  Project p;
  TCadShape* net = p.Add("KEM", "N", 0, 0);
  TCadShape* tank = p.Add("RUB", "T", 100, 0);
  TCadShape* est = p.Add("EST", "E", 200, 0);
  TCadShape* gauge = p.Add("REG", "G", 0, 100);
  net->SetParent(tank);
  net->SetKUE(gauge);
  tank->SetParent(est);
  tank->SetKUE(est);
  p.model.Select(net);
  p.model.Select(tank);

  std::unique_ptr<TCadModel> clip = p.model.CopySelection();
  EXPECT_EQ(clip->Name, "Zwischenablage");
  EXPECT_EQ(Order(*clip), (std::vector<std::string>{"T", "N"}));  // reverse order
  EXPECT_EQ(clip->FindByName("N")->Parent(), clip->FindByName("T"));
  EXPECT_EQ(clip->FindByName("N")->KUE(), nullptr);  // the gauge was not copied
  EXPECT_EQ(clip->FindByName("T")->Parent(), nullptr);

  p.model.DeselectAll();
  std::vector<TCadShape*> first = p.model.Paste(*clip);
  ASSERT_EQ(first.size(), 2u);
  TCadShape* t1 = p["T.1"];
  TCadShape* n1 = p["N.1"];
  ASSERT_TRUE(t1 && n1);
  EXPECT_EQ(n1->Parent(), t1);
  EXPECT_EQ(t1->Parent(), p.node);  // its source's target was outside the copy
  EXPECT_EQ(n1->KUE(), nullptr);
  EXPECT_EQ(t1->X1, 100);  // lies exactly on its source
  EXPECT_TRUE(t1->Selected && n1->Selected);
  EXPECT_EQ(net->Parent(), tank);  // the originals are untouched
  EXPECT_EQ(gauge->Count(), 1);

  p.model.Paste(*clip);
  EXPECT_NE(p["T.2"], nullptr);
  EXPECT_EQ(p["N.2"]->Parent(), p["T.2"]);
}

// A 31-character name is cut to 29 characters so that '.1' still fits.
TEST(TCadModel, PastedNamesStayWithinTheNameLength) {
  Project p;
  const std::string longName(31, 'x');
  p.Add("REC", longName);
  p.model.Select(p[longName]);
  auto clip = p.model.CopySelection();
  p.model.Paste(*clip);
  EXPECT_NE(p[std::string(29, 'x') + ".1"], nullptr);
}

// The shape's position goes to the middle of the view: 5000 - 1000 / 2 = 4500 and 3000 - 500 =
// 2500.
TEST(TCadModel, ScrollIntoViewCentresAShapeOutsideTheView) {
  Project p;
  TCadShape* s = p.Add("RUB", "T", 5000, 3000);
  p.model.ScrollIntoView(s);
  EXPECT_EQ(p.view.OrgX, 4500);
  EXPECT_EQ(p.view.OrgY, 2500);
  p.model.ScrollIntoView(s);  // now visible: nothing changes
  EXPECT_EQ(p.view.OrgX, 4500);
}

// With true, Right widens the REC by the zoom, from 50 to 52, while the KEM keeps its width. Down
// with false lowers the REC's Y2 from 50 to 48.
TEST(TCadModel, NudgeResizesGraphicsByTheZoomValue) {
  Project p;
  p.view.Zoom = 2;
  TCadShape* r = p.Add("REC", "R", 0, 0);
  TCadShape* k = p.Add("KEM", "K", 0, 0);
  p.model.Select(r);
  p.model.Select(k);
  p.model.NudgeSelected(TNudgeKey::Right, true);
  EXPECT_EQ(r->X2, 52);
  EXPECT_EQ(k->X2, 50);  // components are not resized
  p.model.NudgeSelected(TNudgeKey::Down, false);
  EXPECT_EQ(r->Y2, 48);
}

}  // namespace
}  // namespace lomira

namespace lomira {
namespace {

// Case is ignored for umlauts and ß too, but the whole name must match.
TEST(TCadModel, NameExistsIgnoresCaseOfUmlauts) {
  TCadModel model("Projekt");
  model.AddShapeAt("KEM", "Äußeres Netz", 0, 0);
  EXPECT_TRUE(model.NameExists("äußeres netz"));
  EXPECT_TRUE(model.NameExists("ÄUßERES NETZ"));
  EXPECT_FALSE(model.NameExists("Äußeres Netz 2"));
}

}  // namespace
}  // namespace lomira
