/*
 * Checks how TCadView maps world coordinates to pixels and back. A world value maps to (value -
 * origin) * zoom, rounded half to even and clamped to ±kScreenLimit. Y is measured upwards from
 * the bottom row of the control, or from the bottom of the export target while one is set. The
 * tests also pin which setter inputs are ignored, when OnRepaint fires, how the two grid spacings
 * constrain each other and which fields CopySettings transfers.
 */
#include "cad/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lomira {
namespace {

TEST(TCadView, MappingRoundsHalvesToEvenAndFlipsY) {
  TCadView v;  // origin -10/-10, zoom 0.9, control 200 x 100
  EXPECT_EQ(v.ScreenX(0), 9);   // 10 * 0.9 = 9 exactly
  EXPECT_EQ(v.ScreenX(-5), 4);  // 4.5 goes to the even neighbour
  // Y grows upwards: y = OrgY lands on the bottom row ControlHeight = 100, and y = 0 lies 9 pixels
  // above it at 100 - 9 = 91.
  EXPECT_EQ(v.ScreenY(-10), 100);
  EXPECT_EQ(v.ScreenY(0), 91);
  EXPECT_DOUBLE_EQ(v.WorldY(100), -10);  // bottom pixel row is OrgY
  EXPECT_DOUBLE_EQ(v.WorldX(9), 0);
}

TEST(TCadView, PixelRoundTripsAtSeveralZoomFactors) {
  for (double zoom : {0.01, 0.9, 1.0, 2.5, 64.0, 1024.0, 999999.0}) {
    SCOPED_TRACE(zoom);
    TCadView v;
    v.OrgX = -123.25;
    v.OrgY = 47.5;
    v.Zoom = zoom;
    v.ControlHeight = 700;
    // The pixels include negatives and 5000, which lie outside a 200-pixel-wide control, so the
    // inverse mapping must also hold off screen.
    for (int px : {-300, 0, 1, 199, 5000}) {
      EXPECT_EQ(v.ScreenX(v.WorldX(px)), px);
      EXPECT_EQ(v.ScreenY(v.WorldY(px)), px);
    }
    // A world point comes back within half a pixel.
    const double x = 17.3;
    // Turning a world point into a pixel loses up to half a pixel to rounding, which is 0.5 / zoom
    // world units; the 1e-9 absorbs floating-point error.
    EXPECT_LE(std::fabs(v.WorldX(v.ScreenX(x)) - x), 0.5 / zoom + 1e-9);
  }
}

TEST(TCadView, ExtremeCoordinatesAreClampedInsteadOfOverflowing) {
  TCadView v;
  v.Zoom = 999999;
  // At zoom 999999 the scaled offset is far beyond the limit, so the result is clamped instead of
  // converted out of range.
  EXPECT_EQ(v.ScreenX(1e300), kScreenLimit);
  EXPECT_EQ(v.ScreenX(-1e300), -kScreenLimit);
  // The clamp acts on the scaled offset before it is subtracted from ControlHeight, so a huge
  // positive y gives ControlHeight - kScreenLimit and a huge negative y gives +kScreenLimit.
  EXPECT_EQ(v.ScreenY(1e300), v.ControlHeight - kScreenLimit);
  EXPECT_EQ(v.ScreenY(-1e300), kScreenLimit);
  // A NaN coordinate maps to pixel 0.
  EXPECT_EQ(v.ScreenX(std::numeric_limits<double>::quiet_NaN()), 0);
  // World -> pixel of a point a billion units away at the largest zoom still fits.
  EXPECT_EQ(v.ScreenX(1e9), kScreenLimit);
}

TEST(TCadView, ZeroZoomMapsEveryPixelToTheOrigin) {
  TCadView v;
  // lZoom sets a zero zoom, which SetZoom refuses. The inverse mapping must then return the origin
  // itself and must not produce a division result.
  v.lZoom(0);
  EXPECT_DOUBLE_EQ(v.WorldX(150), v.OrgX);
  EXPECT_DOUBLE_EQ(v.WorldY(0), v.OrgY);
}

TEST(TCadView, ZoomSetterIgnoresValuesOutOfRange) {
  const struct {
    double z;
    double expected;
    int repaints;
  } cases[] = {{0, 0.9, 0},        {2000000, 0.9, 0}, {1e-18, 0.9, 0}, {0.9, 0.9, 0},
               {std::nan(""), 0.9, 0}, {1e-16, 1e-16, 1}, {5, 5, 1},      {999999, 999999, 1}};
  // Inputs 0, NaN, 1e-18 and 2000000 are refused, so the zoom stays at the default 0.9 with no
  // repaint. Setting the current value 0.9 does not repaint either. The values 1e-16 and 999999
  // are accepted and each repaints once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    TCadView v;
    int repaints = 0;
    v.OnRepaint = [&] { ++repaints; };
    v.SetZoom(c.z);
    EXPECT_EQ(v.Zoom, c.expected);
    EXPECT_EQ(repaints, c.repaints);
  }
}

TEST(TCadView, GridSettersKeepMinorNotAboveMajor) {
  TCadView v;  // major 100, minor 20
  // Lowering the major spacing below the minor pulls the minor down to the same value.
  v.SetGridMajor(10);
  EXPECT_EQ(v.GridMajor, 10);
  EXPECT_EQ(v.GridMinor, 10);

  TCadView w;
  // Raising the minor spacing above the major pushes the major up with it.
  w.SetGridMinor(150);
  EXPECT_EQ(w.GridMinor, 150);
  EXPECT_EQ(w.GridMajor, 150);

  TCadView x;
  // Out-of-range values are ignored and leave both spacings as they were.
  x.SetGridMajor(-1);
  x.SetGridMinor(10000000);
  EXPECT_EQ(x.GridMajor, 100);
  EXPECT_EQ(x.GridMinor, 20);
}

TEST(TCadView, OriginRepaintsOnlyOnChangeAndZoomAndOriginStoresBoth) {
  TCadView v;
  int repaints = 0;
  v.OnRepaint = [&] { ++repaints; };
  // The origin already equals -10/-10, so nothing changes and no repaint is requested.
  v.SetOrigin(-10, -10);
  EXPECT_EQ(repaints, 0);
  v.SetOrgX(5);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(v.OrgY, -10);
  v.SetZoomAndOrigin(2, 1, 2);
  EXPECT_EQ(repaints, 2);  // only the zoom repaints
  EXPECT_EQ(v.OrgX, 1);
  EXPECT_EQ(v.OrgY, 2);
  EXPECT_EQ(v.Zoom, 2);
}

TEST(TCadView, CopySettingsTakesOriginZoomGridAndFlagsButNotTheSize) {
  TCadView a;
  a.OrgX = 3;
  a.OrgY = 4;
  a.Zoom = 7;
  a.GridColor = 1;
  a.GridMajor = 50;
  a.GridMinor = 5;
  a.ShowParent = false;
  a.ShowGEW = true;
  a.ShowKUE = false;
  a.ShowBUE = false;
  a.ShowREG = false;
  a.ShowGrid = false;
  a.ControlWidth = 999;
  TCadView b;
  // ControlWidth was set to 999 on a, but b keeps its default of 200.
  b.CopySettings(a);
  EXPECT_EQ(b.OrgX, 3);
  EXPECT_EQ(b.OrgY, 4);
  EXPECT_EQ(b.Zoom, 7);
  EXPECT_EQ(b.GridColor, 1);
  EXPECT_EQ(b.GridMajor, 50);
  EXPECT_EQ(b.GridMinor, 5);
  EXPECT_FALSE(b.ShowParent || b.ShowKUE || b.ShowBUE || b.ShowREG || b.ShowGrid);
  EXPECT_TRUE(b.ShowGEW);
  EXPECT_EQ(b.ControlWidth, 200);
}

TEST(TCadView, ExportHeightIsUsedForScreenYWhileExporting) {
  TCadView v;
  v.OrgY = 0;
  v.Zoom = 1;
  // While an export target is set, ScreenY measures from its height of 250 instead of
  // ControlHeight 100. ClearExportTarget restores the control height.
  v.SetExportTarget(300, 250);
  EXPECT_EQ(v.ScreenY(0), 250);
  v.ClearExportTarget();
  EXPECT_EQ(v.ScreenY(0), 100);
}

TEST(TCadView, ZoomToBoundsCentresAMarkerPoint) {
  TCadView v;
  v.ControlWidth = 400;
  v.ControlHeight = 300;
  // The 12 x 12 box at the origin gets zoom 22.5, which is less than the 25 that would fit its
  // height exactly into 300 pixels.
  v.ZoomToBounds(0, 0, 12, 12);
  EXPECT_DOUBLE_EQ(v.Zoom, 22.5);
  // The marker's centre lands in the middle of the view.
  EXPECT_EQ(v.ScreenX(6), 200);
  EXPECT_EQ(v.ScreenY(6), 150);
}

TEST(TCadView, FontStyleLettersRoundTrip) {
  TCadFont f;
  f.Bold = true;
  f.StrikeOut = true;
  // Each set flag adds one letter: b for Bold and s for StrikeOut. Below, i and u set Italic and
  // Underline.
  EXPECT_EQ(FontStyleText(f), "bs");
  TCadFont g;
  SetFontStyleText(g, "iu");
  EXPECT_FALSE(g.Bold);
  EXPECT_TRUE(g.Italic);
  EXPECT_TRUE(g.Underline);
  EXPECT_FALSE(g.StrikeOut);
}

}  // namespace
}  // namespace lomira
