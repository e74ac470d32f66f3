/*
 * Checks the shape classes made by CreateShape: their default sizes and brushes, and how rotation
 * and mirrors set the flow direction and connection points. It also covers the pick and crossing
 * tests, grips, movement, extents, link lines and arrows, text fitting, counting, and the Val
 * splitting helper. Most tests use Drawing, a model bound to a view with origin 0, zoom 1 and
 * height 1000, so world (x, y) lands at pixel (x, 1000 - y) and expected pixels can be worked out
 * by hand. The pick tables build their shape through a lambda in a fresh Drawing for each case, so
 * no two cases share a shape.
 */
#include "cad/shapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cad/model.h"

namespace lomira {
namespace {

// A drawing whose view maps world (x, y) to pixel (x, 1000 - y).
struct Drawing {
  // Members start in declaration order, so the view exists before the model receives its address.
  TCadView view;
  TCadModel model{"Test", &view};
  Drawing() {
    view.OrgX = 0;
    view.OrgY = 0;
    view.Zoom = 1;
    view.ControlWidth = 1000;
    view.ControlHeight = 1000;
    // The project node is added first, as loaded models also have it in front.
    model.AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
  }
  TCadShape* Add(const std::string& code, const std::string& name, double x = 0, double y = 0) {
    return model.AddShapeAt(code, name, x, y);
  }
};

// The 5 x 5 pick square around the pixel of a world point.
TRect PickAt(double x, double y) {
  // Only y is flipped: world (49, 25) gives pixel (49, 975) and a square spanning 47..51 x
  // 973..977.
  const int px = static_cast<int>(x), py = 1000 - static_cast<int>(y);
  return {px - 2, py - 2, px + 2, py + 2};
}

TEST(CreateShape, EveryCodeCreatesItsClassWithItsNewSizeAndBrush) {
  const struct {
    const char* code;
    double w, h;
    int brushStyle;
    TColor brushColor;
    int textPos;
  } cases[] = {
      {"KEM", 50, 50, kBrushSolid, kClYellow, 12}, {"KES", 50, 50, kBrushSolid, kClRed, 12},
      {"KER", 50, 50, kBrushSolid, kClSkyBlue, 12}, {"AEO", 50, 50, kBrushSolid, kClGreen, 12},
      {"AEK", 50, 50, kBrushSolid, kClAqua, 12},   {"RU", 50, 50, kBrushSolid, kClYellow, 12},
      {"RUB", 70, 50, kBrushSolid, kClYellow, 12}, {"RKB", 70, 50, kBrushSolid, kClSkyBlue, 12},
      {"OMA", 70, 50, kBrushSolid, kClGreen, 12},  {"EST", 50, 20, kBrushSolid, kClSkyBlue, 12},
      {"REG", 50, 50, kBrushSolid, kClWhite, 12},  {"CON", 12, 12, kBrushClear, kClWhite, 0},
      {"KLG", 50, 50, kBrushSolid, kClGreen, 12},  {"NET", 0, 0, kBrushClear, kClWhite, 12},
      {"VFL", 50, 50, kBrushSolid, kClAqua, 12},   {"VBE", 50, 50, kBrushSolid, kClAqua, 12},
      {"VMU", 50, 50, kBrushSolid, kClAqua, 12},   {"VRI", 50, 50, kBrushSolid, kClAqua, 12},
      {"VSC", 50, 50, kBrushSolid, kClAqua, 12},   {"REC", 50, 50, kBrushClear, kClWhite, 0},
      {"RRE", 0, 0, kBrushClear, kClWhite, 0},     {"RAU", 0, 0, kBrushClear, kClWhite, 0},
      {"YON", 0, 0, kBrushSolid, kClWhite, 0},     {"CIR", 0, 0, kBrushClear, kClWhite, 0},
      {"BMP", 0, 0, kBrushClear, kClWhite, 0},     {"IMP", 385, 154, kBrushSolid, kClWhite, 0},
      {"LIN", 0, 0, kBrushClear, kClWhite, 0},     {"Arc", 50, 50, kBrushClear, kClWhite, 0},
      {"Cho", 50, 50, kBrushClear, kClWhite, 0},   {"PIE", 100, 100, kBrushClear, kClWhite, 0},
      {"POL", 0, 0, kBrushClear, kClWhite, 0},     {"POG", 0, 0, kBrushSolid, kClSilver, 0},
      {"TEX", 0, 0, kBrushClear, kClWhite, 0},     {"Dim", 0, 0, kBrushClear, kClWhite, 0},
      {"DOT", 12, 12, kBrushClear, kClWhite, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The table has one row for each registered code, and each row pins the new shape's size,
    // brush and label position.
    auto s = CreateShape(c.code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeCode(), c.code);
    // ClassName is "TCad" followed by the class, so characters 4 to 6 give the code; "TCadChord"
    // yields "Cho".
    EXPECT_EQ(s->ClassName().substr(4, 3), c.code);
    EXPECT_EQ(s->Width(), c.w);
    EXPECT_EQ(s->Height(), c.h);
    EXPECT_EQ(s->Brush.Style, c.brushStyle);
    // Only solid brushes have their colour checked; clear brushes are checked for style alone.
    if (c.brushStyle == kBrushSolid) {
      EXPECT_EQ(s->Brush.Color, c.brushColor);
    }
    EXPECT_EQ(s->TextPos, c.textPos);
    // CreateSame must give a new shape of the same class.
    EXPECT_EQ(s->CreateSame()->ClassName(), s->ClassName());
  }
}

TEST(CreateShape, CodesAreCaseInsensitiveAndUnknownCodesGiveNothing) {
  EXPECT_EQ(CreateShape("kem")->ClassName(), "TCadKEM");
  // Besides "Cho", the full word "Chord" is accepted and gives the same class.
  EXPECT_EQ(CreateShape("Chord")->ClassName(), "TCadChord");
  EXPECT_EQ(CreateShape("XYZ"), nullptr);
  EXPECT_EQ(CreateShape("K7Shape"), nullptr);  // abstract bases are not registered
  EXPECT_EQ(CreateShape("EBW"), nullptr);
  EXPECT_EQ(CreateShape(""), nullptr);
  // New NET shapes start hidden, KEM shapes start with direction 9, and text shapes start with the
  // format "%s".
  EXPECT_FALSE(CreateShape("NET")->Visible);
  EXPECT_EQ(CreateShape("KEM")->Ausrichtung, 9);
  EXPECT_EQ(CreateShape("TEX")->Format, "%s");
}

TEST(TCadShape, RotatingSwapsWidthAndHeightAroundTheLowerLeftCorner) {
  Drawing d;
  TCadShape* s = d.Add("RUB", "R", 10, 20);  // 70 x 50, direction 9
  // Each rotation adds 3 to the direction modulo 12 (9 -> 12 -> 3) and swaps width and height
  // while X1 and Y1 stay fixed.
  s->Rotate();
  EXPECT_EQ(s->Ausrichtung, 12);
  EXPECT_EQ(s->X1, 10);
  EXPECT_EQ(s->Y1, 20);
  EXPECT_EQ(s->Width(), 50);
  EXPECT_EQ(s->Height(), 70);
  s->Rotate();
  EXPECT_EQ(s->Ausrichtung, 3);
  EXPECT_EQ(s->Width(), 70);
  EXPECT_EQ(s->Height(), 50);

  TCadShape* line = d.Add("LIN", "L");
  line->Ausrichtung = 6;
  // A line ignores Rotate, so its direction stays 6.
  line->Rotate();
  EXPECT_EQ(line->Ausrichtung, 6);
}

TEST(TCadShape, DirectionZeroHasNoConnectionPointsAndRotatesToThree) {
  Drawing d;
  TCadShape* s = d.Add("RU", "R");
  // Direction 0 gives no connection points at all, and the next rotation moves it to 3.
  s->Ausrichtung = 0;
  EXPECT_FALSE(s->InPoint());
  EXPECT_FALSE(s->OutPoint());
  EXPECT_FALSE(s->KuePoint());
  EXPECT_FALSE(s->BuePoint());
  s->Rotate();
  EXPECT_EQ(s->Ausrichtung, 3);
}

TEST(TCadShape, EffectiveDirectionFollowsTheMirrors) {
  // A horizontal mirror swaps 3 and 9, a vertical mirror swaps 6 and 12, and 0 and 7 pass through
  // unchanged.
  const struct {
    int a;
    bool hg, vg;
    int expected;
  } cases[] = {{3, false, true, 3}, {3, true, false, 9},  {6, true, false, 6},
               {6, false, true, 12}, {9, true, true, 3},  {12, true, true, 6},
               {12, false, false, 12}, {0, true, true, 0}, {7, true, false, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    TCadRU s;
    s.Ausrichtung = c.a;
    s.HGespiegelt = c.hg;
    s.VGespiegelt = c.vg;
    EXPECT_EQ(s.EffectiveDirection(), c.expected);
  }
}

TEST(TCadShape, ConnectionPointsFollowDirectionAndMirrors) {
  Drawing d;
  // Box 100..170 x 100..150: screen L 100, R 170, T 850, B 900, MX 135, MY 875.
  TCadShape* s = d.Add("RUB", "R", 100, 100);
  // KUE and BUE points sit on a side, 9 px from the ends of a 70 px side and 6 px from the ends of
  // a 50 px side; for direction 3 unmirrored, KUE is (170 - 9, 850).
  const struct {
    int a;
    bool hg, vg;
    TPoint in, out, kue, bue;
  } cases[] = {
      // direction 3 mirrored: inflow right, outflow left
      {3, true, false, {170, 875}, {100, 875}, {109, 850}, {161, 850}},
      {3, false, false, {100, 875}, {170, 875}, {161, 850}, {109, 850}},
      {9, false, false, {170, 875}, {100, 875}, {109, 900}, {161, 900}},
      {9, false, true, {170, 875}, {100, 875}, {109, 850}, {161, 850}},
      {6, false, false, {135, 850}, {135, 900}, {170, 894}, {170, 856}},
      {12, true, true, {135, 850}, {135, 900}, {170, 894}, {170, 856}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    s->Ausrichtung = c.a;
    s->HGespiegelt = c.hg;
    s->VGespiegelt = c.vg;
    EXPECT_EQ(*s->InPoint(), c.in);
    EXPECT_EQ(*s->OutPoint(), c.out);
    EXPECT_EQ(*s->KuePoint(), c.kue);
    EXPECT_EQ(*s->BuePoint(), c.bue);
  }
  // With the mirrors off and direction 3 restored, the effective direction is the stored one
  // again.
  s->HGespiegelt = s->VGespiegelt = false;
  s->Ausrichtung = 3;
  EXPECT_EQ(s->EffectiveDirection(), 3);
}

TEST(TCadShape, SpecialConnectionPoints) {
  Drawing d;
  TCadShape* ru = d.Add("RU", "RU", 0, 0);  // screen 0..50 x 950..1000, direction 9
  // Unlike the tank, RU puts its KUE point at the middle of the lower side, (25, 1000).
  EXPECT_EQ(*ru->KuePoint(), (TPoint{25, 1000}));
  TCadShape* con = d.Add("CON", "C", 100, 100);
  // All of a connector's points coincide at the centre of its 12 x 12 box: (100 + 6, 1000 - 106).
  EXPECT_EQ(*con->InPoint(), (TPoint{106, 894}));
  EXPECT_EQ(*con->OutPoint(), (TPoint{106, 894}));
  EXPECT_EQ(*con->KuePoint(), (TPoint{106, 894}));
  TCadShape* yon = d.Add("YON", "Y", 0, 0);
  yon->X2 = 80;
  yon->Y2 = 40;
  // For the box 0..80 x 0..40 the inflow is at the centre (40, 960), and the two outflows are at a
  // quarter and three quarters along the lower side.
  EXPECT_EQ(*yon->InPoint(), (TPoint{40, 960}));
  EXPECT_EQ(*yon->OutPoint(), (TPoint{20, 1000}));  // "ja" left
  EXPECT_EQ(*yon->KuePoint(), (TPoint{60, 1000}));  // "nein" right
  yon->HGespiegelt = true;
  // The horizontal mirror moves the "ja" outflow to the right quarter, x 60.
  EXPECT_EQ(*yon->OutPoint(), (TPoint{60, 1000}));
}

// One case of the pick tests: a shape set up in world coordinates and a pick point.
struct PickCase {
  const char* what;
  std::function<TCadShape*(Drawing&)> make;
  double x, y;  // world point under the pick square
  bool expected;
};

TEST(TCadShape, CrossingTestsOfEveryOutline) {
  // box sets the second corner after creation; arc shapes then recompute their arc end points from
  // the new box.
  auto box = [](const char* code, double x1, double y1, double x2, double y2) {
    return [=](Drawing& d) {
      TCadShape* s = d.Add(code, code, x1, y1);
      s->X2 = x2;
      s->Y2 = y2;
      if (auto a = dynamic_cast<TCadArc*>(s)) a->ResetArcPoints();
      return s;
    };
  };
  auto poly = [](const char* code, std::vector<TPolyPoint> pts) {
    return [=](Drawing& d) {
      auto* p = static_cast<TCadPOL*>(d.Add(code, code));
      p->Points = pts;
      return static_cast<TCadShape*>(p);
    };
  };
  // CrossesRect needs the outline to pass through the pick square. Picking at x 49 spans 47..51
  // and crosses the side at 50. Picking at x 52 spans 50..54 and only touches the side with its
  // edge, which counts as a miss.
  const PickCase cases[] = {
      {"rectangle side", box("REC", 0, 0, 50, 50), 0, 25, true},
      {"inside the rectangle", box("REC", 0, 0, 50, 50), 25, 25, false},
      {"pick edge ends on the side", box("REC", 0, 0, 50, 50), 52, 25, false},
      {"across the right side", box("REC", 0, 0, 50, 50), 49, 25, true},
      {"rhombus side", box("RAU", 0, 0, 100, 100), 25, 24, true},
      {"diagonal through the pick corners only", box("LIN", 0, 0, 100, 100), 50, 50, false},
      {"rhombus box corner", box("RAU", 0, 0, 100, 100), 1, 1, false},
      {"ellipse top", box("CIR", 0, 0, 100, 100), 50, 100, true},
      {"ellipse centre", box("CIR", 0, 0, 100, 100), 50, 50, false},
      {"flat ellipse", box("CIR", 0, 0, 100, 0), 50, 0, false},
      {"arc right", box("Arc", 0, 0, 50, 50), 50, 25, true},
      {"ellipse left, not on the arc", box("Arc", 0, 0, 50, 50), 0, 25, false},
      {"chord", box("Cho", 0, 0, 50, 50), 43, 25, true},
      {"arc has no chord", box("Arc", 0, 0, 50, 50), 43, 25, false},
      {"pie radius", box("PIE", 0, 0, 100, 100), 25, 50, true},
      {"pie lower right arc", box("PIE", 0, 0, 100, 100), 85, 15, true},
      {"pie open quadrant", box("PIE", 0, 0, 100, 100), 15, 85, false},
      {"line middle", box("LIN", 0, 0, 100, 100), 50, 49, true},
      {"beside the line", box("LIN", 0, 0, 100, 100), 50, 10, false},
      {"polyline of one point", poly("POL", {{50, 50}}), 50, 50, false},
      {"polyline segment", poly("POL", {{0, 0}, {100, 0}, {100, 100}}), 100, 50, true},
      {"polyline has no closing segment", poly("POL", {{0, 0}, {100, 0}, {100, 100}}), 50, 49,
       false},
      {"polygon closing segment", poly("POG", {{0, 0}, {100, 0}, {100, 100}}), 50, 49, true},
      {"polygon of two points", poly("POG", {{0, 0}, {100, 0}}), 50, 0, true},
      {"marker inside pick", box("DOT", 48, 48, 49, 49), 49, 48, true},
      {"marker larger than pick", box("DOT", 0, 0, 12, 12), 6, 6, false},
      {"text inside pick", box("TEX", 48, 48, 49, 49), 49, 48, true},
      {"dimension line", [](Drawing& d) {
         TCadShape* s = d.Add("Dim", "D", 0, 0);
         s->X2 = 100;
         s->Y2 = 0;
         return s;
       }, 50, -10, true},
      {"measured segment is not drawn", [](Drawing& d) {
         TCadShape* s = d.Add("Dim", "D", 0, 0);
         s->X2 = 100;
         s->Y2 = 0;
         return s;
       }, 50, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    TCadShape* s = c.make(d);
    // The pick square is built from world coordinates with the same y flip as the view.
    EXPECT_EQ(s->CrossesRect(PickAt(c.x, c.y)), c.expected);
  }
}

// HitRect also counts filled interiors. The tank box 0..70 is hit at x 71 (square 69..73) but not
// at x 72, whose square 70..74 only touches it.
TEST(TCadShape, PickTestsOfComponents) {
  auto at = [](const char* code, double x, double y) {
    return [=](Drawing& d) { return d.Add(code, code, x, y); };
  };
  auto turned = [](const char* code, int dir) {
    return [=](Drawing& d) {
      TCadShape* s = d.Add(code, code, 0, 0);
      s->Ausrichtung = dir;
      return s;
    };
  };
  // The pick point is the centre of the pick square.
  const PickCase cases[] = {
      {"net triangle, near its base", at("KEM", 0, 0), 40, 25, true},
      {"net triangle, apex counts", at("KEM", 0, 0), 0, 25, true},
      {"net box corner outside the triangle", at("KEM", 0, 0), 5, 45, false},
      {"net pointing right, near the base", turned("KER", 3), 5, 45, true},
      {"net pointing down, corner at the bottom", turned("KES", 6), 5, 5, false},
      {"net pointing down, base at the top", turned("KES", 6), 5, 48, true},
      {"connector centre", at("CON", 100, 100), 106, 106, true},
      {"connector box corner", at("CON", 100, 100), 100, 112, false},
      {"plant circle", at("KLG", 0, 0), 45, 25, true},
      {"plant box corner", at("KLG", 0, 0), 3, 3, false},
      {"tank box overlap", at("RUB", 0, 0), 71, 25, true},
      {"tank box touching only", at("RUB", 0, 0), 72, 25, false},
      {"net with zero area", [](Drawing& d) {
         TCadShape* s = d.Add("AEO", "A", 0, 0);
         s->X2 = 0;
         return s;
       }, 0, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    TCadShape* s = c.make(d);
    EXPECT_EQ(s->HitRect(PickAt(c.x, c.y)), c.expected);
  }
}

TEST(TCadShape, GripsOfBoxesLinesPolylinesAndDimensions) {
  Drawing d;  // zoom 1: grips of 8 pixels
  TCadShape* rec = d.Add("REC", "R", 0, 0);  // screen 0..50 x 950..1000
  // Box grips are numbered like clock positions at the side midpoints. Being 3 px off still hits
  // grip 12, while 4 px off or the box centre gives -1.
  const struct {
    TPoint p;
    int grip;
  } recCases[] = {{{25, 1000}, 12}, {{25, 950}, 6}, {{0, 975}, 9}, {{50, 975}, 3},
                  {{28, 1003}, 12}, {{29, 1000}, -1}, {{25, 975}, -1}};
  for (const auto& c : recCases) {
    SCOPED_TRACE(c.grip);
    EXPECT_EQ(rec->HandleAt(c.p), c.grip);
  }
  TCadShape* lin = d.Add("LIN", "L", 10, 10);
  lin->X2 = 90;
  lin->Y2 = 20;
  // A line's grips are 1 at its first end and 2 at its second.
  EXPECT_EQ(lin->HandleAt({10, 990}), 1);
  EXPECT_EQ(lin->HandleAt({90, 980}), 2);
  auto* pol = static_cast<TCadPOL*>(d.Add("POL", "P"));
  pol->Points = {{0, 0}, {100, 100}, {100, 100}};
  EXPECT_EQ(pol->HandleAt({100, 900}), 1);  // the first of two equal points
  // A net triangle has no grips, so even a point on its box side gives -1.
  EXPECT_EQ(d.Add("KEM", "K")->HandleAt({0, 975}), -1);

  d.view.Zoom = 3;  // grips grow with the zoom: Round(24)
  EXPECT_EQ(rec->GripSize(), 24);
  // A shape outside any model still reports the base size 8.
  EXPECT_EQ(CreateShape("Dim")->GripSize(), 8);
}

TEST(TCadShape, MoveByKeepsTheSizeAndLandsOnThePixel) {
  Drawing d;
  d.view.Zoom = 2;
  TCadShape* s = d.Add("RUB", "R", 10.2, 20.2);
  // At zoom 2, 10 px is 5 world units and 4 px up is +2. The result is 15 and 22 rather than 15.2
  // and 22.2, so the shape lands on a pixel.
  s->MoveBy(10, -4);  // 10 px right, 4 px up
  EXPECT_DOUBLE_EQ(s->X1, 15);
  EXPECT_DOUBLE_EQ(s->Y1, 22);
  EXPECT_DOUBLE_EQ(s->Width(), 70);
  EXPECT_DOUBLE_EQ(s->Height(), 50);
  auto* pol = static_cast<TCadPOL*>(d.Add("POL", "P"));
  pol->Points = {{0, 0}, {10, 10}};
  // Each polyline point moves by 1 in x and -1 in y, since 2 px down lowers world y at zoom 2.
  pol->MoveBy(2, 2);
  EXPECT_EQ(pol->Points[0], (TPolyPoint{1, -1}));
  EXPECT_EQ(pol->Points[1], (TPolyPoint{11, 9}));
}

TEST(TCadShape, ExtentOfPolylinesAndDimensions) {
  TCadPOL empty;
  const TWorldBounds e = empty.GetExtent();
  // An empty polyline reports an inverted extent, with min above max, instead of a zero box.
  EXPECT_EQ(e.minX, 9999999);
  EXPECT_EQ(e.maxY, -9999999);
  TCadDim dim;
  dim.X2 = 100;
  dim.Mode = 'h';
  dim.Val = "+x";
  dim.LeaderLength = 20;
  const TWorldBounds b = dim.GetExtent();  // P2 (0,-10), P3 (100,-10), P4 (120,-10)
  EXPECT_EQ(b.minX, 0);
  EXPECT_EQ(b.minY, -10);
  EXPECT_EQ(b.maxX, 120);
  EXPECT_EQ(b.maxY, 0);
  // The measured value is the horizontal distance between the two points, 100.
  EXPECT_DOUBLE_EQ(dim.MeasuredValue(), 100);
}

TEST(TCadShape, LinkLinesArrowsAndLabels) {
  Drawing d;
  TCadShape* net = d.Add("KEM", "N", 0, 0);        // screen 0..50 x 950..1000, dir 9
  TCadShape* gauge = d.Add("REG", "G", 0, 100);    // screen 0..50 x 850..900
  TCadShape* tank = d.Add("RUB", "T", 200, 0);     // screen 200..270 x 950..1000
  TCadShape* est = d.Add("EST", "E", 400, 0);      // screen 400..450 x 980..1000
  // Each setter returns success, so the links below are known to exist.
  ASSERT_TRUE(net->SetParent(tank));
  ASSERT_TRUE(net->SetKUE(gauge));
  ASSERT_TRUE(net->SetGEW(est));
  ASSERT_TRUE(tank->SetParent(est));
  ASSERT_TRUE(tank->SetKUE(est));
  d.view.ShowGEW = true;

  // The net draws three lines: to its parent, from its rain gauge, and to its water target.
  const std::vector<TLinkLine> lines = net->LinkLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].kind, TLinkKind::Parent);
  EXPECT_EQ(lines[0].from, (TPoint{0, 975}));   // net OutPoint (direction 9: left)
  EXPECT_EQ(lines[0].to, (TPoint{270, 975}));   // tank InPoint (right)
  EXPECT_EQ(lines[1].kind, TLinkKind::RainGauge);
  EXPECT_EQ(lines[1].from, (TPoint{0, 875}));   // from the gauge's OutPoint
  EXPECT_EQ(lines[1].to, (TPoint{50, 975}));    // to the net's InPoint
  EXPECT_EQ(lines[2].kind, TLinkKind::Water);
  EXPECT_EQ(lines[2].color, kClSkyBlue);
  EXPECT_TRUE(gauge->LinkLines().empty());  // a gauge draws no lines of its own

  // Hiding the gauge lines and the water target leaves only the net's parent line; the tank's two
  // links both point at the hidden est.
  d.view.ShowREG = false;
  est->Visible = false;  // a hidden target hides the line but keeps the link
  EXPECT_EQ(net->LinkLines().size(), 1u);
  EXPECT_EQ(net->GEW(), est);
  EXPECT_TRUE(tank->LinkLines().empty());

  // The arrow tip is the midpoint of the segment, (50, 0), with barbs set back toward the start.
  const auto arrow = TCadShape::LinkArrowHead({100, 0}, {0, 0});
  EXPECT_EQ(arrow[0], (TPoint{50, 0}));
  EXPECT_EQ(arrow[1], (TPoint{57, 4}));   // 8 px back at 0.5 rad: (7.02, 3.84)
  EXPECT_EQ(arrow[2], (TPoint{57, -4}));

  // Flow arrow: d = Round(70 * 0.33) = 23; direction 9 points left.
  const std::vector<TPoint> flow = tank->FlowArrow();
  ASSERT_EQ(flow.size(), 5u);
  // The arrow runs from 12 px right of the centre x 235 to 12 px left of it, on the middle row
  // 975.
  EXPECT_EQ(flow[0], (TPoint{247, 975}));
  EXPECT_EQ(flow[1], (TPoint{223, 975}));
  // The barb is set 4 px back and 4 px down from the tip at 223.
  EXPECT_EQ(flow[2], (TPoint{227, 979}));
  EXPECT_TRUE(d.Add("CON", "C")->FlowArrow().empty());  // 12 wide: no arrow
  EXPECT_FALSE(d.Add("REC", "R")->DrawsConnectionDots());

  EXPECT_EQ(*tank->LabelAnchor(40, 10), (TPoint{235, 938}));  // above: T - h - 2
  tank->TextPos = 3;
  // Position 3 puts the label to the right and centres it vertically: 975 - 10 / 2 = 970.
  EXPECT_EQ(*tank->LabelAnchor(40, 10), (TPoint{294, 970}));
  tank->TextPos = 0;
  // Position 0 means no label, so there is no anchor.
  EXPECT_FALSE(tank->LabelAnchor(40, 10));
}

TEST(TCadShape, TextFitsItsBoxToTheText) {
  Drawing d;
  auto* t = static_cast<TCadTEX*>(d.Add("TEX", "T", 100, 100));  // direction 9: 0 degrees
  EXPECT_EQ(t->TextAngle(), 0);
  // The box becomes 40 x 12 from (X1, Y1), and the returned pixel is that corner, world (100, 100)
  // at (100, 900).
  EXPECT_EQ(t->FitToText(40, 12), (TPoint{100, 900}));
  EXPECT_EQ(t->X2, 140);
  EXPECT_EQ(t->Y2, 112);
  t->Alignment = "R";
  t->X2 = 200;
  // Right alignment keeps X2 at 200 and moves X1 to 200 - 40.
  t->FitToText(40, 12);
  EXPECT_EQ(t->X1, 160);
  t->Ausrichtung = 6;
  EXPECT_EQ(t->TextAngle(), 270);
  t->HGespiegelt = true;  // a horizontal mirror turns 6 into 12
  EXPECT_EQ(t->TextAngle(), 90);
}

TEST(TShapeCounter, CountsTheFirstMatchingClass) {
  TShapeCounter c;
  // Arc and PIE both count as LIN, POG is not also counted as POL, and RRE is not also counted as
  // REC.
  for (const char* code : {"RKB", "RUB", "Arc", "PIE", "POG", "NET", "KEM", "RRE"}) {
    c.Add(*CreateShape(code));
  }
  EXPECT_EQ(c.Total, 8);
  EXPECT_EQ(c.Counts[TShapeCounter::RKB], 1);
  EXPECT_EQ(c.Counts[TShapeCounter::RUB], 1);
  EXPECT_EQ(c.Counts[TShapeCounter::LIN], 2);
  EXPECT_EQ(c.Counts[TShapeCounter::POG], 1);
  EXPECT_EQ(c.Counts[TShapeCounter::POL], 0);
  EXPECT_EQ(c.Counts[TShapeCounter::RRE], 1);
  EXPECT_EQ(c.Counts[TShapeCounter::REC], 0);
}

TEST(SplitVal, DropsOnlyATrailingEmptyPart) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a;b;", {"a", "b"}},
      {"a;b", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},
      {";a", {"", "a"}},
      {"a;;", {"a", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only a final empty part is dropped, so "a;;" keeps one empty part and gives {"a", ""}.
    EXPECT_EQ(SplitVal(c.text, ';'), c.parts);
  }
  TCadIMP imp;
  imp.Val = "Büro#Hauptstr. 1##Musterstadt#";
  // Fields splits Val at '#': "##" yields an empty field and the closing '#' adds none.
  EXPECT_EQ(imp.Fields(), (std::vector<std::string>{"Büro", "Hauptstr. 1", "", "Musterstadt"}));
}

}  // namespace
}  // namespace lomira
