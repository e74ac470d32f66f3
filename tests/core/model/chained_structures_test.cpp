// Emission proof of structures in a row, through the design pass: a structure has no catchment
// of its own, its dry-weather concentration is that of its inflow, and a measure without a
// throttle passes everything on. Expected values worked out by hand in the comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

class ChainedStructures : public ::testing::Test {
 protected:
  ChainedStructures() { node = model.AddComponent("NET", kProjectNodeName, 0, 0); }

  template <typename T>
  T& Add(const std::string& code, const std::string& name) {
    return dynamic_cast<T&>(*ElementOf(model.AddComponent(code, name, 100, 100)));
  }
  TCadShape* ShapeOf(const TElement& e) { return e.Shape; }
  void Link(const TElement& from, const TElement& to) {
    ASSERT_TRUE(ShapeOf(from)->SetParent(ShapeOf(to)));
  }

  // A combined net on one sub-area of category II, fD 1, with 130 l/(E·d), X = 6.5 h,
  // domestic CSB 1334 mg/l and no commercial flow.
  TKEM& Net(const std::string& name, double ae, int b, double ed, double qf, double tf) {
    TKEM& net = Add<TKEM>("KEM", name);
    net.Areas = {TAE{name, ae, b, 1.0, 2}};
    net.ED = ed;
    net.WS = 130;
    net.X = 6.5;
    net.QG = 0;
    net.QF = qf;
    net.TF = tf;
    net.CH.CSB = 1334;
    return net;
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Kette", kostra};
  TCadShape* node = nullptr;
};

// Two overflows in a row: "Nord" (20 ha, 12 ha sealed) → RÜ Nord (QD 15 l/s) → RÜ Süd, which
// also takes "Süd" (8.2 ha, 4.1 ha sealed, flow time 120 min); RÜ Süd (QD 100) → plant.
//
// Nord: E = 175·20 = 3500; QH24 = 3500·130/86400 = 5.266204; QHx = QH24·24/6.5 = 19.444444;
//   QF = 12·0.23 = 2.76; QT24 = 8.026204, QTx = 22.204444.
// RÜ Nord: b = 15/22.204444 = 0.675540; passes QT24 8.026204·b = 5.422025 and all of load
//   case 0 (8.026 l/s < 15): CSB 1334·5.266204.
// Süd: E = trunc(79·8.2) = 647; QH24 = 647·130/86400 = 0.973495; QHx = 3.594444;
//   QF = 4.1·0.1 = 0.41; QT24 = 1.383495.
// RÜ Süd: r_krit = max(1800/(120 + 120), 7.5) = 7.5; Q_R,krit = 7.5·4.1 = 30.75 (only Süd's
//   sealed area is local; Nord's comes through the throttle);
//   Q_krit = 30.75 + 1.383495 (QT24 direkt of Süd) + 15 (Sum QD) = 47.133495;
//   load case 0: Q = 8.026204 + 1.383495 = 9.409699, CSB = 1334·(5.266204 + 0.973495)
//   = 8323.7586; ct = 884.5935; m_erf = (884.5935 − 180)/60 = 11.743225;
//   QT24 = 5.422025 + 1.383495 = 6.805520; QD_erf = max(47.13, 6.805520·12.743225) = 86.7243;
//   m = (100 − 6.805520)/6.805520 = 13.69 > m_erf: no notes.
// Plant: QTx of RÜ Süd's inflow = 15 + 4.004444 < 100, so it passes QT24 6.805520.
TEST_F(ChainedStructures, OverflowsInARowCountEachCatchmentOnce) {
  TKEM& nord = Net("Nord", 20, 60, 175, 0.23, 30);
  TKEM& sued = Net("Süd", 8.2, 50, 79, 0.1, 120);
  TRU& ruNord = Add<TRU>("RU", "RÜ Nord");
  TRU& ruSued = Add<TRU>("RU", "RÜ Süd");
  TKLG& plant = Add<TKLG>("KLG", "Kläranlage");
  ruNord.QM = 15;
  ruSued.QM = 100;
  Link(nord, ruNord);
  Link(ruNord, ruSued);
  Link(sued, ruSued);
  Link(ruSued, plant);
  model.Recalculate();
  model.Recalculate();

  const TRU::TResults& r = ruSued.Results;
  EXPECT_NEAR(r.Rkrit, 7.5, 1e-12);
  EXPECT_NEAR(r.QRKRIT, 30.75, 1e-9);
  EXPECT_NEAR(r.QKRIT, 47.133495, 1e-6);
  EXPECT_NEAR(r.ct, 884.5935, 1e-4);
  EXPECT_NEAR(r.m_erf, 11.743225, 1e-6);
  EXPECT_NEAR(r.QD_erf, 86.7243, 1e-4);
  EXPECT_TRUE(ruSued.Messages.empty());

  // A structure shows no local area and passes no direct dry-weather flow on; the totals
  // upstream stay.
  for (const TElement* e : {static_cast<const TElement*>(&ruNord),
                            static_cast<const TElement*>(&ruSued),
                            static_cast<const TElement*>(&plant)}) {
    SCOPED_TRACE(e->Name());
    EXPECT_EQ(e->Sum.AE, 0);
    EXPECT_EQ(e->Sum.AEb, 0);
    EXPECT_EQ(e->Sum.QT24direkt, 0);
  }
  EXPECT_NEAR(ruNord.Sum.SumAE, 20, 1e-12);
  EXPECT_NEAR(ruNord.Sum.SumAEb, 12, 1e-12);
  EXPECT_NEAR(ruSued.Sum.SumAEb, 16.1, 1e-12);
  EXPECT_NEAR(ruNord.Sum.QT24(), 5.422025, 1e-6);
  EXPECT_NEAR(plant.Sum.QT24(), 6.805520, 1e-6);
  EXPECT_NEAR(plant.Sum.SumAE, 28.2, 1e-12);
}

// Every structure kind between a net and the plant, with a throttle above every flow (the
// local measure without any): the plant receives the net's whole dry-weather flow.
// Combined net "Nord" as above: QT24 8.026204. Foul-water net: 1000 inhabitants at 150 l/(E·d):
// QH24 = 1.736111, QHx (X = 10 h) = 4.166667, QF 0.355 l/s: QT24 2.091111, QTx 4.521667.
TEST_F(ChainedStructures, WithoutThrottlingThePlantReceivesTheWholeDryWeatherFlow) {
  struct TCase {
    const char* code;
    double qm;
    bool foulWater;
    double qt24;
  } cases[] = {
      {"RU", 1000, false, 8.026204},  {"RUB", 1000, false, 8.026204},
      {"RKB", 1000, false, 8.026204}, {"OMA", 1000, false, 8.026204},
      {"OMA", 0, false, 8.026204},
      // A soil filter without throttle behind a foul-water net: all 2.091 l/s pass (the daily
      // means of the design throttle are not to be compared with the peak 4.52 l/s).
      {"OMA", 0, true, 2.091111},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.qm));
    const std::string k = std::to_string(++n);
    TElement* net = nullptr;
    if (c.foulWater) {
      TKES& kes = Add<TKES>("KES", "Netz " + k);
      kes.ED = 1000;
      kes.WS = 150;
      kes.X = 10;
      kes.QF = 0.355;
      net = &kes;
    } else {
      net = &Net("Netz " + k, 20, 60, 175, 0.23, 30);
    }
    auto& structure = dynamic_cast<TBauwerk&>(*ElementOf(
        model.AddComponent(c.code, "Bauwerk " + k, 0, 0)));
    structure.QM = c.qm;
    TKLG& plant = Add<TKLG>("KLG", "Kläranlage " + k);
    Link(*net, structure);
    Link(structure, plant);
    model.Recalculate();
    EXPECT_NEAR(structure.Sum.QT24(), c.qt24, 1e-6);
    EXPECT_NEAR(plant.Sum.QT24(), c.qt24, 1e-6);
    EXPECT_NEAR(plant.Parameters.Item(0).Q, c.qt24, 1e-6);
  }
}

// Storm net (10 ha sealed, category III, no dry weather) → settling tank (QD 50, max. KÜ 100)
// → connector: Q_krit = 50 + 100 = 150; Q_r,krit = 150 − 0 = 150; r_krit = 150/10 = 15. The
// connector below shows no local area, only the total upstream.
TEST_F(ChainedStructures, SettlingTankOutletShowsNoLocalArea) {
  TKER& net = Add<TKER>("KER", "Gewerbe");
  net.Areas = {TAE{"Gewerbe", 12.5, 80, 1.0, 3}};
  TRKB& tank = Add<TRKB>("RKB", "RKB");
  tank.QM = 50;
  tank.MaxQKUE = 100;
  TCON& outlet = Add<TCON>("CON", "Auslauf");
  Link(net, tank);
  Link(tank, outlet);
  model.Recalculate();

  EXPECT_DOUBLE_EQ(tank.Results.Q_krit, 150);
  EXPECT_DOUBLE_EQ(tank.Results.Q_rkrit, 150);
  EXPECT_DOUBLE_EQ(tank.Results.r_krit, 15);
  EXPECT_EQ(outlet.Sum.AE, 0);
  EXPECT_EQ(outlet.Sum.AEb, 0);
  EXPECT_DOUBLE_EQ(outlet.Sum.SumAEb, 10);
  EXPECT_DOUBLE_EQ(outlet.Sum.SumAE, 12.5);
}

}  // namespace
}  // namespace lomira
