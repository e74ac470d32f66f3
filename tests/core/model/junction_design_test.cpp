// Design sums at junctions: the same network gives the same design values whatever the order
// of its components in the file, and the project node's f_D is a share. Expected values worked
// out by hand in the comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

// Intensities, l/(s·ha), for 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 540, 720,
// 1080, 1440, 2880, 4320 min.
constexpr std::array<double, 18> kRain = {120, 110, 100, 90, 75, 60, 50, 40, 30,
                                          25,  20,  15,  12, 10, 8,  6,  4,  3};

// The contributions a junction can receive, built in a given file order.
enum class TPart { Neustadt, Ried, Dorf, Kurz, Schmutz };

class JunctionNetwork {
 public:
  explicit JunctionNetwork(const std::vector<TPart>& order) {
    node_ = dynamic_cast<TNET*>(ElementOf(model_.AddComponent("NET", kProjectNodeName, 0, 0)));
    TSpenden row;
    row.Name = "Test";
    row.R = kRain;
    node_->SetDesignRain(row);
    node_->ZEBEV = 1;  // rain runoff of a net from its design inflow Q1
    sammler_ = model_.AddComponent("CON", "Sammler", 0, 0);
    for (TPart p : order) Add(p);
    model_.Recalculate();
    model_.Recalculate();
  }

  TK7Model& Model() { return model_; }
  const TElement& Element(const std::string& name) {
    for (int i = 0; i < model_.Count(); ++i) {
      if (model_.Items(i)->Name == name) return *ElementOf(model_.Items(i));
    }
    ADD_FAILURE() << "no component " << name;
    return *ElementOf(model_.Items(0));
  }

 private:
  TKEM& Net(const std::string& name, double q1, double tf, double ae) {
    TKEM& net = dynamic_cast<TKEM&>(*ElementOf(model_.AddComponent("KEM", name, 0, 0)));
    net.Areas = {TAE{name, ae, 50, 0.9, 2}};
    net.Q1 = q1;
    net.TF = tf;
    net.ED = 50;
    net.QF = 0.1;
    return net;
  }
  void ToSammler(const TElement& e) { EXPECT_TRUE(e.Shape->SetParent(sammler_)); }

  void Add(TPart p) {
    switch (p) {
      case TPart::Neustadt:
        ToSammler(Net("Neustadt", 1136.64, 15, 40));
        break;
      case TPart::Ried:
        ToSammler(Net("Ried", 40.3, 120, 3));
        break;
      case TPart::Kurz:  // a net without flow time
        ToSammler(Net("Kurz", 25, 0, 2));
        break;
      case TPart::Dorf: {  // a net behind an overflow
        TKEM& dorf = Net("Dorf", 300, 45, 10);
        auto& ru = dynamic_cast<TRU&>(*ElementOf(model_.AddComponent("RU", "RÜ Dorf", 0, 0)));
        ru.QM = 20;
        EXPECT_TRUE(dorf.Shape->SetParent(ru.Shape));
        ToSammler(ru);
        break;
      }
      case TPart::Schmutz: {
        auto& kes = dynamic_cast<TKES&>(*ElementOf(model_.AddComponent("KES", "Schmutz", 0, 0)));
        kes.ED = 400;
        kes.QF = 0.2;
        ToSammler(kes);
        break;
      }
    }
  }

  TKostraList kostra_ = TKostraList::BuiltIn();
  TK7Model model_{"Knoten", kostra_};
  TNET* node_ = nullptr;
  TCadShape* sammler_ = nullptr;
};

// Sammler collects Neustadt (Q1 1136.64 l/s at 15 min: AU = 1136.64/100 = 11.3664 ha) and Ried
// (Q1 40.3 l/s at 120 min: AU = 40.3/30 = 1.343333 ha). Flow time
// (11.3664·15 + 1.343333·120)/12.709733 = 26.0979 min, r = 75 + 15·(30 − 26.0979)/10
// = 80.853, r·AU = 1027.6 l/s. The junction carries the largest flow that reaches it:
// max(1136.64, 40.3, 1027.6) = 1136.64 l/s, in either order.
TEST(JunctionDesign, CollectorTakesTheLargestDesignFlowInEitherOrder) {
  for (const auto& order : {std::vector<TPart>{TPart::Neustadt, TPart::Ried},
                            std::vector<TPart>{TPart::Ried, TPart::Neustadt}}) {
    JunctionNetwork n(order);
    const TSUM& s = n.Element("Sammler").Sum;
    EXPECT_NEAR(s.QR, 1136.64, 1e-9);
    EXPECT_NEAR(s.SumTF, 331.696 / 12.7097333333, 1e-6);
    EXPECT_NEAR(s.AU, 12.7097333333, 1e-6);
  }
}

// Every order of the five contributions gives the same design values at every component.
TEST(JunctionDesign, DesignValuesDoNotDependOnTheOrderOfContributions) {
  // In enum order, so that next_permutation walks through all 5! orders.
  std::vector<TPart> order = {TPart::Neustadt, TPart::Ried, TPart::Dorf, TPart::Kurz,
                              TPart::Schmutz};
  const auto values = [](JunctionNetwork& n) {
    std::map<std::string, std::vector<double>> out;
    for (int i = 0; i < n.Model().Count(); ++i) {
      const TElement* e = ElementOf(n.Model().Items(i));
      if (!e) continue;
      const TSUM& s = e->Sum;
      out[e->Name()] = {s.QR,    s.UQR, s.SumTF, s.lTF,    s.AU,     s.QT24(), s.QTx(),
                        s.SumAE, s.AE,  s.fD(),  s.SumQD,  s.AFS63r, s.NGm(),  s.E};
      if (const auto* ru = dynamic_cast<const TRU*>(e)) {
        out[e->Name()].push_back(ru->Results.QKRIT);
        out[e->Name()].push_back(ru->Results.ct);
      }
    }
    return out;
  };
  JunctionNetwork first(order);
  const auto expected = values(first);
  ASSERT_EQ(expected.size(), 8u);  // node, Sammler, five contributions and the overflow
  int orders = 0;
  while (std::next_permutation(order.begin(), order.end())) {
    ++orders;
    JunctionNetwork n(order);
    const auto got = values(n);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [name, v] : expected) {
      const std::vector<double>& w = got.at(name);
      for (std::size_t k = 0; k < v.size(); ++k) {
        EXPECT_NEAR(w[k], v[k], 1e-9 * std::max(1.0, std::fabs(v[k])))
            << name << " value " << k << " order " << orders;
      }
    }
  }
  EXPECT_EQ(orders, 119);
}

// Two nets of 10 ha sealed each: "Fluss" (fD 0.8) reaches a water through the project node,
// "Versickert" (fD 0.5) has no water link. The node's sealed area is that of "Fluss", 10 ha,
// and so is its fD numerator: f_D = 8/10 = 0.8 (not (8 + 5)/10).
TEST(JunctionDesign, ProjectNodeShareOfPermeableAreasStaysAShare) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Knoten", kostra};
  TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
  auto& fluss = dynamic_cast<TKEM&>(*ElementOf(model.AddComponent("KEM", "Fluss", 0, 0)));
  fluss.Areas = {TAE{"Fluss", 20, 50, 0.8, 2}};
  ASSERT_TRUE(fluss.Shape->SetGEW(node));
  auto& weg = dynamic_cast<TKEM&>(*ElementOf(model.AddComponent("KEM", "Versickert", 0, 0)));
  weg.Areas = {TAE{"Versickert", 10, 100, 0.5, 2}};
  model.Recalculate();
  model.Recalculate();

  const TSUM& s = ElementOf(node)->Sum;
  EXPECT_DOUBLE_EQ(s.SumAEb, 10);
  EXPECT_NEAR(s.fD(), 0.8, 1e-12);
}

}  // namespace
}  // namespace lomira
