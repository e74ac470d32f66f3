// The player's 3-D view: projection, fitting and the painting order of the faces.
#include "views/animation_3d.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

constexpr double kC = 0.70710678118654752;  // cos 45°

TEST(Animation3D, ObliqueProjectionByDepthAndRotation) {
  const struct {
    double depth, rotation, x, y, z, X, Y;
  } cases[] = {
      // Front view: the depth (15 % of the width) goes up to the right at 45°.
      {15, 360, 0, 0, 0, 0, 0},
      {15, 360, 1, 1, 0, 1, 1},
      {15, 360, 1, 1, 1, 1 + 0.15 * kC, 1 + 0.15 * kC},
      {15, 360, 0, 0.5, 1, 0.15 * kC, 0.5 + 0.15 * kC},
      // Turned by 90° (rotation 270), depth 100 %: the time axis points away (x' = 0, d = -1),
      // the depth runs across (x' = 1, d = 0).
      {100, 270, 1, 0, 0, -kC, -kC},
      {100, 270, 0, 0, 1, 1, 0},
      // Turned by 30° (rotation 330), depth 50 %: x' = cos 30°, d = -sin 30° = -0.5.
      {50, 330, 1, 0, 0, 0.86602540378443865 - 0.5 * kC, -0.5 * kC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " % " << c.rotation << "°");
    const TScreenPoint p = TObliqueView(c.depth, c.rotation).Project(c.x, c.y, c.z);
    EXPECT_NEAR(p.X, c.X, 1e-12);
    EXPECT_NEAR(p.Y, c.Y, 1e-12);
  }
}

// Front view, depth 15 %: the box spans 0 .. 1 + 0.15·cos 45° = 1.1060660 both ways; fitted
// into 221.2132 × 110.6066 pixels at (10, 20) that is 200 and 100 pixels per unit.
TEST(Animation3D, FitPutsTheBoxIntoTheRectangle) {
  TObliqueView view(15, 360);
  const double span = 1 + 0.15 * kC;
  view.Fit(10, 20, 200 * span, 100 * span);
  const TScreenPoint origin = view.ToScreen(0, 0, 0);
  EXPECT_NEAR(origin.X, 10, 1e-9);
  EXPECT_NEAR(origin.Y, 20 + 100 * span, 1e-9);  // bottom left of the front
  const TScreenPoint farTop = view.ToScreen(1, 1, 1);
  EXPECT_NEAR(farTop.X, 10 + 200 * span, 1e-9);
  EXPECT_NEAR(farTop.Y, 20, 1e-9);
  const TScreenPoint frontTop = view.ToScreen(1, 1, 0);
  EXPECT_NEAR(frontTop.X, 210, 1e-9);
  EXPECT_NEAR(frontTop.Y, 20 + 100 * span - 100, 1e-9);
}

// Three series, the third of one point only: each takes a third of the depth (series 1 from
// 1/3 to 2/3); the two with two points give one top strip and one front each; the series
// behind (the second) is painted first, and each front after its own top strip.
TEST(Animation3D, FacesFarthestFirst) {
  TObliqueView view(20, 360);
  view.Fit(0, 0, 100, 100);
  const std::vector<std::vector<TScreenPoint>> series = {{{0, 0.5}, {1, 0.5}}, {{0, 2.0}, {1, -1.0}}, {{0, 1}}};
  const auto faces = AnimationFaces(view, series);
  ASSERT_EQ(faces.size(), 4u);  // the third series has one point only
  EXPECT_EQ(faces[0].Series, 1);
  EXPECT_TRUE(faces[0].Top);
  EXPECT_EQ(faces[1].Series, 1);
  EXPECT_FALSE(faces[1].Top);
  EXPECT_EQ(faces[2].Series, 0);
  EXPECT_TRUE(faces[2].Top);
  EXPECT_EQ(faces[3].Series, 0);
  EXPECT_FALSE(faces[3].Top);
  // Values beyond the box are held at its edges: the front of series 1 starts at the top.
  EXPECT_NEAR(faces[1].Corners[0].Y, view.ToScreen(0, 1, 1.0 / 3).Y, 1e-9);
  EXPECT_NEAR(faces[1].Corners[1].Y, view.ToScreen(1, 0, 1.0 / 3).Y, 1e-9);
  EXPECT_EQ(faces[3].Corners.size(), 4u);  // two points and the two floor corners
}

}  // namespace
}  // namespace lomira
