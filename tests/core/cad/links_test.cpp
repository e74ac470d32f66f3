/*
 * Tests the three links a shape has, Parent, KUE and GEW, and the Inflows list each target keeps
 * of the shapes that point at it. Setting, changing or clearing a link must move the entry between
 * targets. Self links and cycles are refused. Detaching, disconnecting, deleting or destroying a
 * shape must leave no stale link behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cad/model.h"
#include "cad/shapes.h"

namespace lomira {
namespace {

// Listing names makes failures readable and checks the order of the Inflows entries.
std::vector<std::string> Names(const std::vector<TCadShape*>& shapes) {
  std::vector<std::string> out;
  for (const TCadShape* s : shapes) out.push_back(s->Name);
  return out;
}

// The model's NET shape at index 0 is the project node. Add links each component to it; other
// shapes start unlinked.
struct Project {
  TCadModel model{"Test"};
  TCadShape* node;
  Project() { node = model.AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0); }
  TCadShape* Add(const std::string& code, const std::string& name) {
    TCadShape* s = model.AddShapeAt(code, name, 0, 0);
    if (s->IsComponent()) s->SetParent(node);
    return s;
  }
};

TEST(Links, SettingChangingAndClearingKeepTheInflowListsConsistent) {
  Project p;
  TCadShape* net = p.Add("KEM", "N");
  TCadShape* tank = p.Add("RUB", "T");
  TCadShape* est = p.Add("EST", "E");

  ASSERT_TRUE(net->SetParent(tank));
  EXPECT_EQ(Names(tank->Inflows()), (std::vector<std::string>{"N"}));
  // N left the node's list when it moved to T, so T and E remain, in the order they were added.
  EXPECT_EQ(Names(p.node->Inflows()), (std::vector<std::string>{"T", "E"}));

  // Two links to the same target list the shape twice, in linking order.
  ASSERT_TRUE(tank->SetKUE(est));
  ASSERT_TRUE(tank->SetGEW(est));
  ASSERT_TRUE(tank->SetParent(est));
  EXPECT_EQ(Names(est->Inflows()), (std::vector<std::string>{"T", "T", "T"}));
  // Moving T's Parent to E removed T from the node's list.
  EXPECT_EQ(Names(p.node->Inflows()), (std::vector<std::string>{"E"}));

  tank->ClearKUE();
  // Clearing one of T's three links removes exactly one entry from E's list.
  EXPECT_EQ(est->Count(), 2);
  EXPECT_EQ(tank->KUE(), nullptr);

  // Changing a link moves the entry from the old to the new target.
  ASSERT_TRUE(tank->SetGEW(p.node));
  EXPECT_EQ(Names(est->Inflows()), (std::vector<std::string>{"T"}));
  EXPECT_EQ(Names(p.node->Inflows()), (std::vector<std::string>{"E", "T"}));

  ASSERT_TRUE(tank->SetParent(nullptr));
  EXPECT_EQ(est->Count(), 0);
}

// A link is refused when its target is already upstream through any mix of link kinds. A reaches C
// through A's Parent and then B's KUE.
TEST(Links, SelfLinksAndCyclesAreRefusedForEveryLinkKind) {
  Project p;
  TCadShape* a = p.Add("KEM", "A");
  TCadShape* b = p.Add("RUB", "B");
  TCadShape* c = p.Add("CON", "C");
  TCadShape* r1 = p.Add("REC", "R1");
  TCadShape* r2 = p.Add("REC", "R2");
  ASSERT_TRUE(a->SetParent(b));
  ASSERT_TRUE(b->SetKUE(c));
  ASSERT_TRUE(r1->SetParent(r2));

  EXPECT_FALSE(a->SetKUE(a));
  EXPECT_FALSE(a->SetGEW(a));
  EXPECT_FALSE(a->SetParent(a));
  EXPECT_FALSE(c->SetParent(a));  // A -> B -> C -> A
  EXPECT_FALSE(c->SetGEW(b));
  EXPECT_FALSE(c->SetKUE(a));
  EXPECT_FALSE(r2->SetParent(r1));  // graphic shapes too
  EXPECT_EQ(c->Parent(), p.node);   // a refused link leaves the old one in place
  EXPECT_EQ(c->IsUpstream(a), a);
  EXPECT_EQ(a->IsUpstream(c), nullptr);
  EXPECT_TRUE(c->SetParent(p.node));
}

TEST(Links, DetachAndDisconnect) {
  Project p;
  TCadShape* net = p.Add("KER", "N");
  TCadShape* tank = p.Add("RKB", "T");
  TCadShape* gauge = p.Add("REG", "G");
  TCadShape* text = p.Add("REC", "R");
  TCadShape* other = p.Add("RUB", "O");
  net->SetParent(tank);
  net->SetKUE(gauge);
  text->SetParent(tank);
  other->SetKUE(tank);
  other->SetGEW(tank);

  // DetachInflows sends component inflows back to the project node and clears graphic ones, but
  // keeps other's KUE.
  tank->DetachInflows();
  EXPECT_EQ(net->Parent(), p.node);   // components go to the project node
  EXPECT_EQ(text->Parent(), nullptr);  // graphics lose the link
  EXPECT_EQ(other->KUE(), tank);       // overflow links stay

  net->SetParent(tank);
  tank->SetGEW(net->KUE());  // any outgoing link
  // DisconnectAll clears the links into and out of T. T and its component inflows go back to the
  // project node.
  tank->DisconnectAll();
  EXPECT_EQ(net->Parent(), p.node);
  EXPECT_EQ(other->KUE(), nullptr);
  EXPECT_EQ(other->GEW(), nullptr);
  EXPECT_EQ(tank->Parent(), p.node);
  EXPECT_EQ(tank->GEW(), nullptr);
  EXPECT_EQ(tank->Count(), 0);
  EXPECT_EQ(gauge->Count(), 1);  // only the net's rain-gauge link remains
}

TEST(Links, DeletingAShapeLeavesNoLinkBehind) {
  Project p;
  TCadShape* net = p.Add("KEM", "N");
  TCadShape* tank = p.Add("RUB", "T");
  TCadShape* ru = p.Add("RU", "U");
  TCadShape* est = p.Add("EST", "E");
  net->SetParent(tank);
  ru->SetKUE(tank);
  ru->SetGEW(tank);
  tank->SetParent(est);
  tank->SetKUE(est);

  // After the delete, component Parents point at the project node, and KUE and GEW links to T are
  // cleared.
  p.model.DeleteShape(tank);
  EXPECT_EQ(p.model.FindByName("T"), nullptr);
  EXPECT_EQ(net->Parent(), p.node);  // follow-on redirected to the project node
  EXPECT_EQ(ru->KUE(), nullptr);     // overflow links emptied
  EXPECT_EQ(ru->GEW(), nullptr);
  EXPECT_EQ(est->Count(), 0);
  // The redirect appends N after U and E, which were already in the list.
  EXPECT_EQ(Names(p.node->Inflows()), (std::vector<std::string>{"U", "E", "N"}));

  p.model.DeleteShape(p.node);  // the project node is never deleted
  EXPECT_EQ(p.model.Items(0), p.node);
}

TEST(Links, FreeingAShapeOutsideADrawingUnlinksItsNeighbours) {
  // These shapes belong to no model. Destroying C at the end of the scope must unlink A's Parent
  // and empty B's list.
  auto a = CreateShape("KEM");
  auto b = CreateShape("RUB");
  {
    auto c = CreateShape("CON");
    ASSERT_TRUE(a->SetParent(c.get()));
    ASSERT_TRUE(c->SetParent(b.get()));
  }
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Count(), 0);
}

// The search follows Parent links through CON shapes. It returns the first other shape only when
// that shape is an EST.
TEST(Links, DischargePointIsFoundThroughConnectors) {
  Project p;
  TCadShape* net = p.Add("KER", "N");
  TCadShape* c1 = p.Add("CON", "C1");
  TCadShape* c2 = p.Add("CON", "C2");
  TCadShape* est = p.Add("EST", "E");
  net->SetParent(c1);
  c1->SetParent(c2);
  c2->SetParent(est);
  EXPECT_EQ(net->FindDischargePoint(), est);
  c2->SetParent(p.Add("KLG", "K"));
  EXPECT_EQ(net->FindDischargePoint(), nullptr);
}

// Selected shapes and the unselected shapes upstream of them move together. B, reached twice,
// moves only once, by 10 and not 20, and all Visited flags must be clear afterwards.
TEST(Links, TreeDragMovesUnselectedUpstreamShapesOnce) {
  TCadView view;
  view.OrgX = view.OrgY = 0;
  view.Zoom = 1;
  TCadModel m("Test", &view);
  TCadShape* node = m.AddShapeAt("NET", "n", 0, 0);
  TCadShape* est = m.AddShapeAt("EST", "E", 100, 0);
  TCadShape* a = m.AddShapeAt("KEM", "A", 0, 0);
  TCadShape* b = m.AddShapeAt("KES", "B", 0, 100);
  TCadShape* far = m.AddShapeAt("RU", "F", 500, 500);
  est->SetParent(node);
  a->SetParent(est);
  a->SetKUE(b);
  b->SetParent(est);  // B reaches E directly and through A's KUE link
  m.Select(est);
  m.DragSelected(10, 0);
  EXPECT_EQ(est->X1, 110);
  EXPECT_EQ(a->X1, 10);
  EXPECT_EQ(b->X1, 10);
  EXPECT_EQ(far->X1, 500);
  for (int i = 0; i < m.Count(); ++i) EXPECT_FALSE(m.Items(i)->Visited);
}

}  // namespace
}  // namespace lomira
