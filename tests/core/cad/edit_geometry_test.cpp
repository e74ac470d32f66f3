// The geometry of the mouse tools on the shapes: dragging grips, inserting polyline points and
// putting a new shape on the grid. Coordinates are world units.
#include <gtest/gtest.h>

#include <vector>

#include "cad/shapes.h"

namespace lomira {
namespace {

struct Box {
  double x1, y1, x2, y2;
  bool operator==(const Box&) const = default;
};

Box BoxOf(const TCadShape& s) { return {s.X1, s.Y1, s.X2, s.Y2}; }

TEST(DragGrip, ABoxMovesTheSideOfItsGripAndSwapsSidesThatCross) {
  // The rectangle 10..50 x 20..60; grips 3 right (X2), 6 top (Y2), 9 left (X1), 12 bottom (Y1).
  const struct {
    const char* what;
    int grip;
    TPolyPoint from, to;
    Box after;
    int gripAfter;
  } cases[] = {
      {"right side out by 20", 3, {50, 40}, {70, 40}, {10, 20, 70, 60}, 3},
      // X2 = 50 - 50 = 0 lies left of X1 = 10: the sides swap and the mouse holds the left one.
      {"right side across the left", 3, {50, 40}, {0, 40}, {0, 20, 10, 60}, 9},
      // X2 = 50 - 40 = 10 = X1: equal sides count as crossed.
      {"right side onto the left", 3, {50, 40}, {10, 40}, {10, 20, 10, 60}, 9},
      {"left side across the right", 9, {10, 40}, {60, 40}, {50, 20, 60, 60}, 3},
      // Y2 = 60 - 50 = 10 lies below Y1 = 20.
      {"top across the bottom", 6, {30, 60}, {30, 10}, {10, 10, 50, 20}, 12},
      {"bottom up by 10", 12, {30, 20}, {30, 30}, {10, 30, 50, 60}, 12},
      {"no grip", -1, {30, 20}, {90, 90}, {10, 20, 50, 60}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCadREC rec;
    rec.X1 = 10;
    rec.Y1 = 20;
    rec.X2 = 50;
    rec.Y2 = 60;
    EXPECT_EQ(rec.DragGrip(c.grip, c.from, c.to), c.gripAfter);
    EXPECT_EQ(BoxOf(rec), c.after);
  }
}

TEST(DragGrip, LinesDimensionsAndPolylinesPutTheGripPointOnTheMouse) {
  TCadLIN line;
  TCadDim dimension;
  for (TCadShape* s : std::initializer_list<TCadShape*>{&line, &dimension}) {
    SCOPED_TRACE(s->TypeCode());
    s->X1 = 0, s->Y1 = 0, s->X2 = 100, s->Y2 = 100;
    // The offset from the press point does not matter, only where the mouse is.
    EXPECT_EQ(s->DragGrip(1, {3, 3}, {5, 6}), 1);
    EXPECT_EQ(BoxOf(*s), (Box{5, 6, 100, 100}));
    EXPECT_EQ(s->DragGrip(2, {0, 0}, {-7, 8}), 2);
    EXPECT_EQ(BoxOf(*s), (Box{5, 6, -7, 8}));
    s->DragGrip(0, {0, 0}, {1, 1});
    EXPECT_EQ(BoxOf(*s), (Box{5, 6, -7, 8}));
  }

  TCadPOL pol;
  pol.Points = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(pol.DragGrip(1, {10, 0}, {20, -5}), 1);
  EXPECT_EQ(pol.DragGrip(3, {0, 0}, {1, 1}), 3);  // no such point: nothing moves
  EXPECT_EQ(pol.Points, (std::vector<TPolyPoint>{{0, 0}, {20, -5}, {10, 10}}));
}

TEST(InsertPoint, ThePointGoesAfterTheSegmentItLiesOnElseAtTheEnd) {
  const struct {
    const char* what;
    std::vector<TPolyPoint> points;
    TPolyPoint p;
    std::size_t index;
  } cases[] = {
      {"on the first, horizontal segment", {{0, 0}, {100, 0}, {100, 100}}, {50, 0}, 1},
      // A horizontal segment's box has no height: 3 units above it is outside the box.
      {"just above a horizontal segment", {{0, 0}, {100, 0}, {100, 100}}, {50, 3}, 3},
      {"on the vertical segment", {{0, 0}, {100, 0}, {100, 100}}, {100, 40}, 2},
      // The diagonal passes (50, 50): 4 units off is within the tolerance of 6 ...
      {"4 above a diagonal", {{0, 0}, {100, 100}}, {50, 54}, 1},
      // ... exactly 6 is not.
      {"6 below a diagonal", {{0, 0}, {100, 100}}, {50, 44}, 2},
      {"first of two matching segments wins", {{0, 0}, {100, 100}, {0, 100}, {100, 0}}, {50, 50}, 1},
      {"a lone point", {{5, 5}}, {5, 5}, 1},
      {"no point yet", {}, {1, 2}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCadPOL pol;
    pol.Points = c.points;
    EXPECT_EQ(pol.InsertPoint(c.p), c.index);
    ASSERT_EQ(pol.Points.size(), c.points.size() + 1);
    EXPECT_EQ(pol.Points[c.index], c.p);
  }
}

TEST(SnapToGrid, TheCornerGoesToTheNearestGridPointAndTheSizeStays) {
  const struct {
    const char* what;
    Box box;
    double grid;
    Box after;
  } cases[] = {
      // 23 / 10 = 2.3 -> 2, -17 / 10 = -1.7 -> -2; width 50 and height 50 stay.
      {"plain", {23, -17, 73, 33}, 10, {20, -20, 70, 30}},
      // 25 / 10 = 2.5 and 35 / 10 = 3.5 go to the even neighbours 2 and 4.
      {"halves to even", {25, 35, 26, 36}, 10, {20, 40, 21, 41}},
      {"no grid", {23, -17, 73, 33}, 0, {23, -17, 73, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCadREC rec;
    rec.X1 = c.box.x1, rec.Y1 = c.box.y1, rec.X2 = c.box.x2, rec.Y2 = c.box.y2;
    rec.SnapToGrid(c.grid);
    EXPECT_EQ(BoxOf(rec), c.after);
  }
}

}  // namespace
}  // namespace lomira
