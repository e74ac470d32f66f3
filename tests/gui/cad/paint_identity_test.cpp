// The painting of a whole network drawing, pixel for pixel: the reference pictures were drawn
// before the painter was made faster, so any change to what it draws shows here. The drawing
// is the benchmark's network in small: groups of ten components with all their link kinds.
#include <QPainter>
#include <QRegion>

#include <random>
#include <string>

#include "cad/cad_view_widget.h"
#include "cad/shape_renderer.h"
#include "cad_test_support.h"

namespace lomira::gui::test {
namespace {

class PaintIdentityTest : public GuiTest {};

// Groups of ten components as in the paint benchmark (three combined nets, a foul and a storm
// net, tank, overflow, settling tank, local measure, connector), one gauge, one plant, one
// discharge point. `labels` puts every name below its symbol.
void BuildGroups(Drawing& d, int groups, bool labels) {
  TCadShape* gauge = d.add("REG", "Regenschreiber", -300, 0);
  TCadShape* river = d.add("EST", "Einleitung", -300, -600);
  TCadShape* plant = d.add("KLG", "Klaeranlage", -300, -300);
  plant->SetParent(river);
  auto structure = [&](TCadShape* s) {
    s->SetKUE(river);
    s->SetGEW(river);
  };
  for (int g = 0; g < groups; ++g) {
    const std::string n = std::to_string(g);
    const double x0 = 400.0 * (g % 3);
    const double y0 = 300.0 * (g / 3);
    TCadShape* tank = d.add("RUB", ("RUEB " + n).c_str(), x0 + 100, y0 + 100);
    TCadShape* overflow = d.add("RU", ("RUE " + n).c_str(), x0 + 200, y0 + 100);
    TCadShape* settling = d.add("RKB", ("RKB " + n).c_str(), x0 + 300, y0 + 100);
    TCadShape* measure = d.add("OMA", ("OMA " + n).c_str(), x0 + 300, y0);
    TCadShape* connector = d.add("CON", ("CON " + n).c_str(), x0 + 150, y0);
    for (TCadShape* s : {tank, overflow, settling, measure}) structure(s);
    tank->SetParent(connector);
    overflow->SetParent(connector);
    settling->SetParent(measure);
    measure->SetParent(river);
    connector->SetParent(plant);
    for (int k = 0; k < 3; ++k) {
      TCadShape* net =
          d.add("KEM", ("MW " + n + "." + std::to_string(k)).c_str(), x0 + 70.0 * k, y0 + 220);
      net->SetKUE(gauge);
      net->SetGEW(river);
      net->SetParent(k == 1 ? overflow : tank);
    }
    TCadShape* foul = d.add("KES", ("SW " + n).c_str(), x0, y0 + 50);
    foul->SetKUE(gauge);
    foul->SetParent(connector);
    TCadShape* storm = d.add("KER", ("RW " + n).c_str(), x0 + 300, y0 + 220);
    storm->SetKUE(gauge);
    storm->SetGEW(river);
    storm->SetParent(settling);
  }
  if (labels) {
    for (int i = 1; i < d.model->Count(); ++i) d.model->Items(i)->TextPos = 6;
  }
}

struct IdentityCase {
  const char* name;
  int width, height;
  double zoom, orgX, orgY;
  int groups;
  bool labels, grid, selection;
};

// The dense case is the benchmark's scale (symbols a few pixels wide); the near one shows
// names, grid and a selection.
const IdentityCase kIdentityCases[] = {
    {"paint_network_dense", 420, 260, 0.2, -420, -700, 6, false, false, false},
    {"paint_network_near", 400, 480, 0.5, -350, -650, 1, true, true, true},
};

// The drawing painted `offset` pixels into a larger picture of `format`, as a widget paints
// into its window's buffer.
QImage RenderWith(Drawing& d, const RenderOptions& options, QPoint offset = {},
                  QImage::Format format = QImage::Format_RGB32) {
  const QSize size(d.view.ControlWidth, d.view.ControlHeight);
  QImage img(size + QSize(offset.x(), offset.y()), format);
  img.fill(Qt::gray);
  QPainter p(&img);
  p.setViewport(QRect(offset, size));
  p.setWindow(QRect(QPoint(0, 0), size));
  PaintScene(p, d.model.get(), d.view, size, options);
  return img;
}

TEST_F(PaintIdentityTest, WholeNetworkPaintsExactlyAsBefore) {
  for (const IdentityCase& c : kIdentityCases) {
    SCOPED_TRACE(c.name);
    Drawing d(c.width, c.height, c.zoom, c.orgX, c.orgY);
    d.view.ShowGrid = c.grid;
    d.view.GridMinor = 100;
    d.view.GridMajor = 500;
    BuildGroups(d, c.groups, c.labels);
    if (c.selection) {
      // A selected net, tank and connector: selection pen, grips-free components.
      for (const char* name : {"MW 0.1", "RUEB 0", "CON 0"}) {
        for (int i = 0; i < d.model->Count(); ++i) {
          if (d.model->Items(i)->Name == name) d.model->Select(d.model->Items(i));
        }
      }
    }
    // Not a pixel may change: no channel tolerance, no share of differing pixels; also with
    // every symbol drawn from its table from the first time on.
    EXPECT_TRUE(MatchesReference(Render(d), QString::fromLatin1(c.name), 0.0, 0));
    RenderOptions tabulated;
    tabulated.symbolTableAfter = 0;
    EXPECT_TRUE(MatchesReference(RenderWith(d, tabulated), QString::fromLatin1(c.name), 0.0, 0));
  }
}

TEST_F(PaintIdentityTest, StampedFillsGiveTheSamePixelsAsDirectFills) {
  // Many overlapping symbols of every fill colour, in all directions, over a grid, partly
  // beyond the picture's edge (where the symbols are drawn directly), some selected; each
  // layout at three zooms, into the picture's corner and at an offset into a larger one, into
  // an opaque and a premultiplied picture. Painted with every fill drawn directly, with
  // stamped fills, and with every symbol drawn from its table (fill and outline).
  const char* codes[] = {"KEM", "KES", "KER", "AEO", "RUB", "RU", "RKB", "OMA", "KLG", "CON", "EST"};
  for (double zoom : {0.35, 1.0, 2.2}) {
    SCOPED_TRACE(zoom);
    Drawing d(300, 220, zoom, -20, -20);
    d.view.ShowGrid = true;
    std::mt19937 rng(7);
    std::vector<TCadShape*> shapes;
    for (int i = 0; i < 60; ++i) {
      const double x = static_cast<double>(rng() % 360) - 40, y = static_cast<double>(rng() % 280) - 40;
      std::string name = "S";  // appended: GCC 12 -Wrestrict at -O3 on "S" + string
      name += std::to_string(i);
      TCadShape* s = d.add(codes[i % 11], name.c_str(), x, y);
      s->SetDirection(3 * static_cast<int>(1 + rng() % 4));
      if (i % 7 == 3) d.model->Select(s);
      shapes.push_back(s);
    }
    for (std::size_t i = 1; i < shapes.size(); ++i) {
      shapes[i]->SetParent(shapes[rng() % i]);
      if (i % 3 == 0) shapes[i]->SetKUE(shapes[rng() % i]);
      if (i % 4 == 0) shapes[i]->SetGEW(shapes[rng() % i]);
    }
    RenderOptions direct, stamped, tabulated;
    direct.reuseFills = false;
    stamped.symbolTableAfter = -1;
    tabulated.symbolTableAfter = 0;
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (QPoint offset : {QPoint(0, 0), QPoint(37, 23)}) {
        const QImage reference = RenderWith(d, direct, offset, format);
        for (const RenderOptions* o : {&stamped, &tabulated}) {
          const QImage fast = RenderWith(d, *o, offset, format);
          ASSERT_EQ(fast.size(), reference.size());
          long differing = 0;
          for (int y = 0; y < reference.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(fast.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < reference.width(); ++x) differing += a[x] != b[x];
          }
          EXPECT_EQ(differing, 0) << "offset " << offset.x() << ", " << offset.y() << ", format "
                                  << format << ", tables " << o->symbolTableAfter;
        }
      }
    }
  }
}

TEST_F(PaintIdentityTest, PartialRepaintChangesNothingOutsideItsRegion) {
  // A widget repaints only its dirty region: symbols drawn from their tables (the first
  // picture builds them) must leave every pixel outside the region as it was. The region cuts
  // through symbols; inside it the picture is the whole picture's.
  Drawing d(420, 260, 0.2, -420, -700);
  BuildGroups(d, 6, false);
  CadViewWidget view;
  view.resize(420, 260);
  view.setModel(d.model.get());
  view.view().CopySettings(d.view);
  view.view().Zoom = d.view.Zoom;
  view.view().OrgX = d.view.OrgX;
  view.view().OrgY = d.view.OrgY;
  QImage whole(420, 260, QImage::Format_ARGB32_Premultiplied);
  view.render(&whole);
  QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
  part.fill(Qt::gray);
  const QRegion region = QRegion(13, 3, 150, 40) + QRegion(150, 30, 61, 47);
  // Drawn where it lies in the widget: the region's corner at its own place.
  view.render(&part, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
  long outside = 0, inside = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      const QRgb got = part.pixel(x, y);
      if (region.contains(QPoint(x, y))) inside += got != whole.pixel(x, y);
      else outside += got != QColor(Qt::gray).rgb();
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, 0);
  view.setModel(nullptr);
}

}  // namespace
}  // namespace lomira::gui::test
