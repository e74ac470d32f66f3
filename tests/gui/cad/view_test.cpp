// The drawing view widget: zoom steps, pan, zoom to extent, mouse signals in world
// coordinates, resizing, painting at the limits, and the navigator.
#include <QPainter>
#include <QTest>

#include <vector>

#include "cad/cad_view_widget.h"
#include "cad_test_support.h"

namespace lomira::gui::test {
namespace {

// Each test gets a new model holding one NET shape, and a 400 x 300 widget that is shown before
// the model is set. The ZoomAll tests show that this NET shape does not count as a visible shape.
class ViewTest : public GuiTest {
 protected:
  void SetUp() override {
    model = std::make_unique<TCadModel>("Test");
    model->AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
    widget = std::make_unique<CadViewWidget>();
    widget->resize(400, 300);
    widget->show();  // the mapping takes the pixel size from the resize event
    widget->setModel(model.get());
  }
  void TearDown() override {
    // The widget only holds the raw pointer from model.get(), so it is destroyed first and never
    // outlives the model.
    widget.reset();
    model.reset();
  }
  // A reference to the widget's own view, so any setter called through it changes what the widget
  // maps and paints.
  TCadView& v() { return widget->view(); }
  std::unique_ptr<TCadModel> model;
  std::unique_ptr<CadViewWidget> widget;
};

TEST_F(ViewTest, ZoomStepsSetTheZoomAsPercentDividedByHundred) {
  const std::vector<int> steps(CadViewWidget::kZoomSteps.begin(), CadViewWidget::kZoomSteps.end());
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 100, 128, 256, 512, 1024}));
  for (int percent : steps) {
    SCOPED_TRACE(percent);
    widget->setZoomPercent(percent);
    EXPECT_DOUBLE_EQ(v().Zoom, percent / 100.0);
  }
  // The widget keeps the last step, 1024 %, so the zoom stays at 10.24.
  widget->setZoomPercent(0);  // refused by the view setter
  EXPECT_DOUBLE_EQ(v().Zoom, 10.24);
}

TEST_F(ViewTest, PanningKeepsTheWorldPointUnderTheMouse) {
  v().SetZoom(2);
  const QPoint from(100, 80), to(160, 50);
  // The world point under the press pixel is taken before panning, so it can be compared with the
  // world point under the release pixel afterwards.
  const QPointF grabbed = widget->worldAt(from);
  widget->panByMouse(from, to);
  EXPECT_NEAR(widget->worldAt(to).x(), grabbed.x(), 1e-9);
  EXPECT_NEAR(widget->worldAt(to).y(), grabbed.y(), 1e-9);
}

TEST_F(ViewTest, DragZoomScalesByTheRatioOfTheRowsAndKeepsTheLowerLeftCorner) {
  v().SetZoomAndOrigin(1, 5, 7);
  // Dragging from row 200 to row 100 gives a ratio of 200 / 100 = 2, so zoom 1 becomes 2. The
  // origin stays at (5, 7).
  widget->zoomByMouse(QPoint(10, 200), QPoint(10, 100));  // dragged up: zoom in
  EXPECT_DOUBLE_EQ(v().Zoom, 2);
  EXPECT_DOUBLE_EQ(v().OrgX, 5);
  EXPECT_DOUBLE_EQ(v().OrgY, 7);
  // An end row of 0 leaves the zoom unchanged.
  widget->zoomByMouse(QPoint(10, 100), QPoint(10, 0));  // row 0: no change
  EXPECT_DOUBLE_EQ(v().Zoom, 2);
}

TEST_F(ViewTest, ZoomAllFitsAndCentresTheVisibleShapes) {
  TCadShape* dot = model->AddShapeAt("DOT", "P", 100, 200);  // 12 x 12
  widget->zoomAll();
  // The 12 x 12 marker is fitted into 300 px of height, since the widget is less high than wide:
  // 0.9 * 300 / 12 = 22.5. Its centre lands on the widget centre (200, 150).
  EXPECT_DOUBLE_EQ(v().Zoom, 0.9 * 300 / 12);
  EXPECT_EQ(v().ScreenX(dot->CentreX()), 200);
  EXPECT_EQ(v().ScreenY(dot->CentreY()), 150);

  // On one horizontal line (no height) the height counts as zoom 1.
  dot->Y2 = dot->Y1;
  dot->X2 = dot->X1 + 1000;
  widget->zoomAll();
  // Here the width gives 400 / 1000 = 0.4, and the missing height counts as 1. The smaller value
  // times 0.9 is 0.36.
  EXPECT_DOUBLE_EQ(v().Zoom, 0.9 * std::min(400.0 / 1000, 1.0));
}

TEST_F(ViewTest, ZoomAllWithoutVisibleShapesCentresTheWorldOrigin) {
  // Only the fixture's NET shape is present, and it does not count as visible. The zoom becomes
  // 0.9, and world (0, 0) lands on the centre pixel (200, 150).
  widget->zoomAll();
  EXPECT_DOUBLE_EQ(v().Zoom, 0.9);
  EXPECT_EQ(v().ScreenX(0), 200);
  EXPECT_EQ(v().ScreenY(0), 150);
}

TEST_F(ViewTest, ZoomSelectedNeedsASelection) {
  TCadShape* a = model->AddShapeAt("DOT", "A", 0, 0);
  model->AddShapeAt("DOT", "B", 500, 500);
  const double before = v().Zoom;
  // Without a selection the call returns false and keeps the zoom.
  EXPECT_FALSE(widget->zoomSelected());
  EXPECT_DOUBLE_EQ(v().Zoom, before);
  model->Select(a);
  EXPECT_TRUE(widget->zoomSelected());
  // Only the selected marker A is fitted, and B at (500, 500) is ignored, so the zoom is the same
  // 22.5 as for one marker.
  EXPECT_DOUBLE_EQ(v().Zoom, 0.9 * 300 / 12);
}

TEST_F(ViewTest, MouseSignalsCarryTheCoreWorldPointOfThePixel) {
  // A fractional zoom and an odd origin make rounding matter in the pixel-to-world round trip
  // checked below.
  v().SetZoomAndOrigin(1.7, -33, 12);
  std::vector<CadMouseEvent> got;
  auto keep = [&](const CadMouseEvent& e) { got.push_back(e); };
  QObject::connect(widget.get(), &CadViewWidget::mousePressed, keep);
  QObject::connect(widget.get(), &CadViewWidget::mouseReleased, keep);
  QObject::connect(widget.get(), &CadViewWidget::mouseDoubleClicked, keep);
  const QPoint at(123, 77);
  QTest::mousePress(widget.get(), Qt::LeftButton, Qt::ShiftModifier, at);
  QTest::mouseRelease(widget.get(), Qt::LeftButton, Qt::ShiftModifier, at);
  QTest::mouseDClick(widget.get(), Qt::RightButton, Qt::NoModifier, at);
  // At least three signals are required: one each for press, release and double click. The double
  // click may also produce press or release signals, so more than three are allowed.
  ASSERT_GE(got.size(), 3u);
  for (const CadMouseEvent& e : got) {
    EXPECT_EQ(e.screen, at);
    EXPECT_DOUBLE_EQ(e.world.x(), v().WorldX(123));
    EXPECT_DOUBLE_EQ(e.world.y(), v().WorldY(77));
    // and back: the pixel of that world point is the mouse pixel
    EXPECT_EQ(v().ScreenX(e.world.x()), 123);
    EXPECT_EQ(v().ScreenY(e.world.y()), 77);
  }
  // The first signal comes from the shift-left press, the last from the right-button double click.
  EXPECT_EQ(got[0].button, Qt::LeftButton);
  EXPECT_TRUE(got[0].modifiers & Qt::ShiftModifier);
  EXPECT_EQ(got.back().button, Qt::RightButton);
}

TEST_F(ViewTest, ResizeKeepsTheLowerLeftCornerAndTheMappingSize) {
  // After the resize, the bottom-left pixel (0, 500) must still map to the origin (10, 20), and
  // the view must hold the new pixel size.
  v().SetZoomAndOrigin(2, 10, 20);
  widget->resize(600, 500);
  EXPECT_EQ(v().ControlWidth, 600);
  EXPECT_EQ(v().ControlHeight, 500);
  EXPECT_DOUBLE_EQ(widget->worldAt(QPoint(0, 500)).x(), 10);
  EXPECT_DOUBLE_EQ(widget->worldAt(QPoint(0, 500)).y(), 20);
}

TEST_F(ViewTest, PickAndShapeRectUseTheCoreGeometry) {
  // At zoom 2 with origin (-10, -10), x runs from (0 + 10) * 2 = 20 to (50 + 10) * 2 = 120. Screen
  // rows are 300 - 120 = 180 at the top and 300 - 20 = 280 at the bottom.
  TCadShape* klg = model->AddShapeAt("KLG", "K", 0, 0);  // 50 x 50 circle
  v().SetZoomAndOrigin(2, -10, -10);
  const QRect r = widget->shapeRect(*klg);
  EXPECT_EQ(r, QRect(QPoint(20, 300 - 120), QPoint(120, 300 - 20)));
  EXPECT_EQ(widget->shapeAt(r.center()), klg);
  // The top-left corner of the box lies outside the circle, so no shape is picked there.
  EXPECT_EQ(widget->shapeAt(r.topLeft()), nullptr);  // outside the circle
}

TEST_F(ViewTest, PaintsAtExtremeZoomAndWithZeroGridSpacing) {
  model->AddShapeAt("KEM", "K", 0, 0)->Val = "x";
  TCadShape* t = model->AddShapeAt("TEX", "T", 10, 10);
  t->Val = "Text";
  model->AddShapeAt("LIN", "L", -1e6, -1e6)->X2 = 1e6;
  v().ShowGrid = true;
  // A zero minor step is not refused by the setter; the view must cope with it.
  v().SetGridMinor(0);
  ASSERT_EQ(v().GridMinor, 0);
  struct Case { double zoom; double org; };
  for (const Case c : {Case{999999, 0}, Case{999999, -1e9}, Case{1e-16, 0}, Case{1, 1e12}}) {
    SCOPED_TRACE(c.zoom);
    v().lZoom(c.zoom);
    v().lOrgX(c.org);
    v().lOrgY(c.org);
    const QImage img = widget->renderToImage();
    EXPECT_EQ(img.size(), QSize(400, 300));
  }
  v().lZoom(1);
  v().lOrgX(0);
  v().lOrgY(0);
  // The major step is set to 0 as well, at zoom 1 and origin 0, so a zero major step is also
  // rendered once.
  v().SetGridMajor(0);
  EXPECT_EQ(widget->renderToImage().size(), QSize(400, 300));
}

TEST_F(ViewTest, GridDotsAppearAboveTenPixelsAndLinesFromThreePixels) {
  v().ShowGrid = true;
  v().lGridColor(kClRed);
  // Dots appear only when the minor step is more than 10 px. Lines appear only when the major
  // step, rounded, is at least 3 px. At zoom 0.02 the minor step is 0.4 px and the major step 2
  // px, so neither appears.
  struct Case { double minor, major, zoom; bool dots, lines; };
  const Case cases[] = {
      {10, 100, 1, false, true},   // 10 px is not above 10
      {11, 100, 1, true, true},
      {2.5, 2.5, 1, false, false},  // Round(2.5) = 2 < 3
      {20, 100, 0.02, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minor);
    v().lGridMinor(c.minor);
    v().lGridMajor(c.major);
    v().lZoom(c.zoom);
    v().lOrgX(0.5);
    v().lOrgY(0.5);
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    PaintBackground(p, v(), img.size());
    p.end();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) red += QColor(img.pixel(x, y)) == QColor(Qt::red);
    // A grid line in the 300-row image gives at least 300 red pixels.
    const int lineRows = c.lines ? 300 : 0;
    if (!c.dots && !c.lines) {
      EXPECT_EQ(red, 0);
    }
    if (c.lines) {
      EXPECT_GE(red, lineRows);
    }
    if (c.dots && !c.lines) {
      EXPECT_GT(red, 0);
    }
  }
}

TEST_F(ViewTest, RubberBandIsDrawnOverTheDrawingUntilCleared) {
  v().ShowGrid = false;
  struct Case { RubberBand kind; QPoint onOutline; };
  const Case cases[] = {
      {RubberBand::Rectangle, {50, 70}},  // left side
      {RubberBand::Line, {100, 90}},      // middle of the diagonal
      {RubberBand::Ellipse, {100, 40}},   // top of the ellipse
      {RubberBand::Rhombus, {50, 90}},    // left corner
  };
  // Each band spans (50, 40) to (150, 140), and the probe points lie on its outline. The grid is
  // off, so the background is white. The 3 x 3 neighbourhood checked below allows for rounding of
  // the outline by one pixel.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    widget->setRubberBand(c.kind, QPoint(50, 40), QPoint(150, 140));
    EXPECT_EQ(widget->rubberBand(), c.kind);
    int dark = 0;
    const QImage img = widget->renderToImage();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        dark += QColor(img.pixel(c.onOutline + QPoint(dx, dy))).lightness() < 128;
    EXPECT_GT(dark, 0);
  }
  widget->clearRubberBand();
  const QImage img = widget->renderToImage();
  // After clearing, the left side of the rectangle is plain white again.
  EXPECT_EQ(QColor(img.pixel(50, 70)), QColor(Qt::white));
}

TEST_F(ViewTest, NavigatorFrameIsTheVisiblePartAndDraggingItPansTheMainView) {
  model->AddShapeAt("KLG", "K", 0, 0);
  model->AddShapeAt("KLG", "L", 2000, 1000);
  CadNavigatorWidget nav(widget.get());
  nav.resize(200, 150);
  nav.show();
  v().SetZoomAndOrigin(1, 100, 100);
  // The frame is the main view's visible world rectangle: its corner is the origin (100, 100), and
  // it is 400 x 300 units at zoom 1.
  const TCadShape& f = nav.frame();
  EXPECT_DOUBLE_EQ(f.X1, 100);
  EXPECT_DOUBLE_EQ(f.Y1, 100);
  EXPECT_DOUBLE_EQ(f.X2 - f.X1, 400);  // the main view's width in world units
  EXPECT_DOUBLE_EQ(f.Y2 - f.Y1, 300);
  // The whole drawing fits into the navigator.
  const TCadView& nv = nav.view();
  // The navigator's zoom must fit the whole drawing, from x = 0 to 2050, the right edge of the
  // second 50-unit circle.
  for (double x : {0.0, 2050.0}) {
    EXPECT_GE(nv.ScreenX(x), 0);
    EXPECT_LE(nv.ScreenX(x), 200);
  }

  // r is the number of world units per navigator pixel; it converts the drag into world units and
  // serves as the rounding tolerance.
  const double r = 1 / nv.Zoom;
  const TRect b = f.ScreenBox();
  const QPoint start((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  QTest::mousePress(&nav, Qt::LeftButton, Qt::NoModifier, start);
  // The move event is built by hand so that it carries the held left button in its buttons state.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(20, 10)), QPointF(start + QPoint(20, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&nav, &move);
  QTest::mouseRelease(&nav, Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 10));
  EXPECT_NEAR(v().OrgX, 100 + 20 * r, r);  // right on the navigator: right in the world
  EXPECT_NEAR(v().OrgY, 100 - 10 * r, r);  // down on the screen: down in the world
  // The frame follows the main view's new origin.
  EXPECT_DOUBLE_EQ(nav.frame().X1, v().OrgX);
}

}  // namespace
}  // namespace lomira::gui::test
