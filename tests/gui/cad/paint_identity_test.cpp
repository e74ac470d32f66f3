// The painting of a whole network drawing, pixel for pixel: the reference pictures were drawn
// before the painter was made faster, so any change to what it draws shows here. The drawing
// is the benchmark's network in small: groups of ten components with all their link kinds.
#include <string>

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
    // Not a pixel may change: no channel tolerance, no share of differing pixels.
    EXPECT_TRUE(MatchesReference(Render(d), QString::fromLatin1(c.name), 0.0, 0));
  }
}

}  // namespace
}  // namespace lomira::gui::test
