#include "model/loads.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/water_chemistry.h"

namespace lomira {
namespace {

// A water of volume q with the given concentrations (mg/l; alk in mmol/l; deficit in mg/l),
// its TIC from pH and alkalinity.
TParameter Water(double q, double bsb, double nh4, double afs, double csb, double pH, double alk,
                 double deficit) {
  TParameter p;
  p.SetValues(q, q * bsb, q * nh4, q * afs, q * pH, q * alk, q * csb, q * TICFromPH(pH, alk),
              q * deficit);
  return p;
}

TEST(TParameter, MixingTwoFlowsGivesFlowWeightedConcentrations) {
  const TParameter a = Water(2, 10, 1, 50, 100, 7.4, 3, 3);
  const TParameter b = Water(3, 20, 6, 150, 40, 7.4, 3, 1);
  TParameter mixed;
  const std::array<double, 2> w = {1, 1};
  const std::array<const TParameter*, 2> src = {&a, &b};
  mixed.Mix(w, src);
  EXPECT_DOUBLE_EQ(mixed.Q, 5);
  EXPECT_DOUBLE_EQ(mixed.ConcBSB(), (20 + 60) / 5.0);
  EXPECT_DOUBLE_EQ(mixed.ConcNH4(), (2 + 18) / 5.0);
  EXPECT_DOUBLE_EQ(mixed.ConcAFS(), (100 + 450) / 5.0);
  EXPECT_DOUBLE_EQ(mixed.ConcCSB(), (200 + 120) / 5.0);
  EXPECT_DOUBLE_EQ(mixed.ConcDO2(), (6 + 3) / 5.0);
  EXPECT_NEAR(mixed.PH(), 7.4, 1e-12);  // same pH and alkalinity on both sides

  // A weight scales the source; a zero or negative weight leaves the target alone.
  TParameter weighted = a;
  weighted.Mix(0.5, b);
  EXPECT_DOUBLE_EQ(weighted.Q, 3.5);
  EXPECT_DOUBLE_EQ(weighted.BSB, 20 + 30);
  const TParameter before = weighted;
  weighted.Mix(0.0, b);
  weighted.Mix(-1.0, b);
  EXPECT_DOUBLE_EQ(weighted.Q, before.Q);
  EXPECT_DOUBLE_EQ(weighted.PHQ, before.PHQ);
}

TEST(TParameter, PHAfterMixingFollowsTheCarbonateEquilibrium) {
  // A: 2 m³ at pH 7.3, 3 mmol/l → TIC 3.3 mmol/l; B: 1 m³ at pH 6.3, 1.5 mmol/l → TIC 3.0.
  // Mixed: ALK 7.5/3 = 2.5, TIC 9.6/3 = 3.2, free CO2/HCO3 = 0.7/2.5 = 0.28,
  // pH = 6.3 − log10(0.28) = 6.852842 (not the flow-weighted 6.967).
  const TParameter a = Water(2, 0, 0, 0, 0, 7.3, 3.0, 0);
  const TParameter b = Water(1, 0, 0, 0, 0, 6.3, 1.5, 0);
  TParameter mixed = a;
  b.AddTo(mixed);
  EXPECT_NEAR(mixed.ConcALK(), 2.5, 1e-12);
  EXPECT_NEAR(mixed.ConcTIC(), 3.2, 1e-12);
  EXPECT_NEAR(mixed.PH(), 6.852842, 1e-6);
}

TEST(TParameter, UpdatePHEdgeCases) {
  TParameter p;
  p.SetValues(2, 0, 0, 0, 2 * 7.0, 4, 0, 4, 0);  // TIC = ALK: no free CO2
  p.UpdatePH();
  EXPECT_DOUBLE_EQ(p.PH(), 7.0);
  p.TIC = 8;  // TIC = 2·ALK
  p.UpdatePH();
  EXPECT_NEAR(p.PH(), 6.3, 1e-12);

  TParameter empty;
  empty.BSB = 5;
  empty.PHQ = 7;
  EXPECT_EQ(empty.ConcBSB(), 0.0);
  EXPECT_EQ(empty.PH(), 0.0);
  EXPECT_EQ(empty.NH3Conc(9.4), 0.0);
}

TEST(TParameter, WaterWithoutAlkalinityKeepsItsPHWhenMixedOrScaled) {
  // The carbonate equilibrium is undefined without alkalinity; the pH then goes with the
  // volume instead of being lost (0) or inflated.
  TParameter rain;
  rain.SetValues(1, 0, 0, 0, 6.0, 0, 0, 0, 0);
  TParameter target;
  rain.AddTo(target);
  EXPECT_DOUBLE_EQ(target.PH(), 6.0);
  TParameter other;
  other.SetValues(3, 0, 0, 0, 3 * 7.0, 0, 0, 0, 0);
  other.AddTo(target);
  EXPECT_DOUBLE_EQ(target.PH(), (6.0 + 21.0) / 4.0);
  target.Scale(0.25);
  EXPECT_DOUBLE_EQ(target.Q, 1.0);
  EXPECT_DOUBLE_EQ(target.PH(), 6.75);
}

TEST(TParameter, ScaleKeepsConcentrations) {
  TParameter p = Water(4, 10, 2, 80, 60, 7.2, 2.8, 1.5);
  p.Scale(0.25);
  EXPECT_DOUBLE_EQ(p.Q, 1);
  EXPECT_NEAR(p.ConcBSB(), 10, 1e-12);
  EXPECT_NEAR(p.ConcDO2(), 1.5, 1e-12);
  EXPECT_NEAR(p.PH(), 7.2, 1e-12);

  // Scale(1) is a no-op, not even the pH is recomputed.
  TParameter odd;
  odd.SetValues(1, 0, 0, 0, 9.9, 1, 0, 2, 0);
  odd.Scale(1.0);
  EXPECT_DOUBLE_EQ(odd.PHQ, 9.9);
}

TEST(TParameter, SubtractIsClampedAtZero) {
  TParameter p = Water(2, 10, 1, 0, 0, 7.4, 3, 2);
  const TParameter big = Water(3, 10, 1, 0, 0, 7.4, 3, 2);
  TParameter part = p;
  part.Subtract(0.5, p);
  EXPECT_DOUBLE_EQ(part.Q, 1);
  EXPECT_DOUBLE_EQ(part.BSB, 10);
  EXPECT_NEAR(part.PH(), 7.4, 1e-12);
  p.Subtract(1.0, big);
  EXPECT_EQ(p.Q, 0.0);
  EXPECT_EQ(p.BSB, 0.0);
  EXPECT_EQ(p.DO2, 0.0);
  p.Subtract(-1.0, big);  // ignored
  EXPECT_EQ(p.Q, 0.0);
}

TEST(TParameter, NH3FromTheAmmoniumEquilibrium) {
  // 2 mg/l NH4-N at pH 8 and pKa 9: 2 / (10 + 1).
  const TParameter p = Water(3, 0, 2, 0, 0, 8.0, 2, 0);
  EXPECT_NEAR(p.NH3Conc(9.0), 2.0 / 11.0, 1e-12);
  EXPECT_NEAR(p.NH3Load(9.0), 6.0 / 11.0, 1e-12);
}

TEST(TParameter, ExportAndColumnValues) {
  TParameter p;
  p.SetValues(2, 20, 2, 100, 14, 6, 200, 0, 1);
  EXPECT_EQ(TParameter::ExportHeader(";"),
            "ELEMENT;qrab;Q;BSB5;NH4-N;AFS63;pH-WERT;ALKALINITÄT;CSB;c BSB5;c NH4-N;c AFS63;c CSB");
  EXPECT_EQ(p.ExportValues(";"), "2;20;2;100;7;3;200;10;1;50;100");
  p.Q = 2.5;
  EXPECT_EQ(p.ExportValues("\t").substr(0, 4), "2,5\t");
  const auto column = p.ColumnValues(9.0);
  EXPECT_DOUBLE_EQ(column[0], 8);    // cBSB
  EXPECT_DOUBLE_EQ(column[3], 2.5);  // Q
  EXPECT_DOUBLE_EQ(column[6], 0.4);  // deficit
  EXPECT_DOUBLE_EQ(column[7], 8.6);  // oxygen content
}

TFrachten Loaded(double q) {
  TFrachten f;
  static_cast<TParameter&>(f) = Water(q, 10, 1, 50, 100, 7.4, 3, 2);
  f.Aux1 = 1;
  f.Losses = 2;
  f.RainPart = 3;
  f.EffectiveDepth = 4;
  f.Events = 5;
  f.Duration = 6;
  f.NaturalRunoff = 7;
  f.Aux8 = 8;
  f.Aux9 = 9;
  f.RainRunoff = 10;
  f.Infiltration = 11;
  f.Sewage = 12;
  return f;
}

std::array<double, 12> Slots(const TFrachten& f) {
  return {f.Aux1,          f.Losses, f.RainPart, f.EffectiveDepth, f.Events,       f.Duration,
          f.NaturalRunoff, f.Aux8,   f.Aux9,     f.RainRunoff,     f.Infiltration, f.Sewage};
}

TEST(TFrachten, SplittingConservesEveryQuantity) {
  const TFrachten whole = Loaded(4);
  TFrachten rest = whole;
  const TFrachten part = rest.SplitOff(0.3);
  EXPECT_NEAR(part.Q, 1.2, 1e-12);
  EXPECT_NEAR(part.PH(), 7.4, 1e-12);
  EXPECT_NEAR(rest.PH(), 7.4, 1e-12);
  EXPECT_NEAR(part.ConcBSB(), 10, 1e-12);

  TFrachten joined = rest;
  part.AddToAll(joined);
  for (auto [a, b] : {std::pair{joined.Q, whole.Q},
                      {joined.BSB, whole.BSB},
                      {joined.NH4, whole.NH4},
                      {joined.AFS, whole.AFS},
                      {joined.CSB, whole.CSB},
                      {joined.ALK, whole.ALK},
                      {joined.TIC, whole.TIC},
                      {joined.DO2, whole.DO2},
                      {joined.PHQ, whole.PHQ}})
    EXPECT_NEAR(a, b, 1e-12);
  const auto js = Slots(joined);
  const auto ws = Slots(whole);
  for (std::size_t i = 0; i < js.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(js[i], ws[i], 1e-12);
  }

  // Taking the part out again with SubtractAll leaves the rest, slot by slot (each once).
  joined.SubtractAll(1.0, part);
  EXPECT_NEAR(joined.Q, rest.Q, 1e-12);
  const auto back = Slots(joined);
  const auto rs = Slots(rest);
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(back[i], rs[i], 1e-12);
  }
}

TEST(TFrachten, CopyAddAndClearHandleTheirSlots) {
  const TFrachten src = Loaded(2);
  TFrachten dst;
  dst.Aux9 = 99;
  src.CopyTo(dst);
  EXPECT_DOUBLE_EQ(dst.Q, 2);
  EXPECT_DOUBLE_EQ(dst.Sewage, 12);
  EXPECT_DOUBLE_EQ(dst.Aux9, 99);  // every slot but Aux9

  TFrachten sum;
  src.AddTo(sum);  // only NaturalRunoff, Aux8, RainRunoff, Aux9 of the slots
  EXPECT_DOUBLE_EQ(sum.Q, 2);
  EXPECT_DOUBLE_EQ(sum.NaturalRunoff, 7);
  EXPECT_DOUBLE_EQ(sum.Aux8, 8);
  EXPECT_DOUBLE_EQ(sum.RainRunoff, 10);
  EXPECT_DOUBLE_EQ(sum.Aux9, 9);
  EXPECT_EQ(sum.Sewage, 0.0);
  EXPECT_EQ(sum.Losses, 0.0);

  sum.Clear();
  for (double s : Slots(sum)) EXPECT_EQ(s, 0.0);
  EXPECT_EQ(sum.Q, 0.0);

  // A TParameter view copies and clears only the nine base fields.
  TFrachten viaBase = src;
  static_cast<TParameter&>(viaBase).Clear();
  EXPECT_EQ(viaBase.Q, 0.0);
  EXPECT_DOUBLE_EQ(viaBase.Sewage, 12);
}

TEST(TFrachten, SubtractAppliesEveryWeightWithoutBound) {
  TFrachten f = Loaded(1);
  const TFrachten big = Loaded(3);
  f.Subtract(1.0, big);
  EXPECT_DOUBLE_EQ(f.Q, -2);
  EXPECT_DOUBLE_EQ(f.BSB, -20);
  EXPECT_DOUBLE_EQ(f.Aux8, 0);     // 8 − 8
  EXPECT_DOUBLE_EQ(f.Sewage, 12);  // slots other than Aux8 are SubtractAll's job
  TFrachten g = Loaded(1);
  g.Subtract(-1.0, big);  // a negative weight adds
  EXPECT_DOUBLE_EQ(g.Q, 4);
}

TEST(TFrachten, DryWeatherPartAndRainDetection) {
  TFrachten f;
  f.Q = 1.0;
  f.Sewage = 0.6;
  f.Infiltration = 0.39;
  EXPECT_DOUBLE_EQ(f.DryWeather(), 0.99);
  EXPECT_TRUE(f.CarriesRain(FlowThreshold(5)));  // 0.01 > 0.005
  f.Infiltration = 0.396;
  EXPECT_FALSE(f.CarriesRain(FlowThreshold(5)));  // 0.004
}

TEST(TFrachten, MixAllAddsWeightedSlots) {
  const TFrachten a = Loaded(2);
  TFrachten t;
  const std::array<double, 2> w = {0.5, 2.0};
  const std::array<const TFrachten*, 2> src = {&a, &a};
  t.MixAll(w, src);
  EXPECT_DOUBLE_EQ(t.Q, 5);
  EXPECT_DOUBLE_EQ(t.Sewage, 12 * 2.5);
  EXPECT_NEAR(t.PH(), 7.4, 1e-12);
  t.ScaleAll(0.4);
  EXPECT_DOUBLE_EQ(t.Q, 2);
  EXPECT_DOUBLE_EQ(t.Events, 5);
  EXPECT_NEAR(t.PH(), 7.4, 1e-12);
}

// The lazy operations of the run must leave, once the pH is resolved, the very bits the
// eager ones leave: also where the carbonate equilibrium gives no pH, where a record passes
// between having free CO2 and not, and where a pending record is the source.
TEST(TFrachten, LazyOperationsResolveToTheEagerRecordsBitForBit) {
  // Records 0..3 and 6 are sources, 4 and 5 start empty.
  auto records = [] {
    std::array<TFrachten, 7> r{};
    r[0] = Loaded(2);  // pH 7.4, alkalinity 3
    static_cast<TParameter&>(r[1]) = Water(3, 20, 6, 150, 40, 6.8, 2, 1);
    static_cast<TParameter&>(r[2]) = Water(1.5, 5, 1, 20, 30, 6.5, 0, 0);  // no alkalinity
    r[3].SetValues(1, 2, 0.5, 10, 9, 5, 20, 1, 0);  // TIC below ALK: no free CO2
    r[6].SetValues(2, 2, 0.5, 10, 1, 2, 20, 2e7, 0);  // so much free CO2 that the pH is < 0
    return r;
  };
  struct TOp {
    int target;
    int source;     // -1: scale the target by weight
    double weight;
  };
  struct TCase {
    const char* name;
    std::vector<TOp> ops;
  };
  const TCase cases[] = {
      {"free CO2 throughout", {{4, 0, 1}, {4, 1, 1}, {4, -1, 0.3}, {4, 0, 0.5}}},
      {"no alkalinity throughout", {{4, 2, 1}, {4, -1, 0.5}, {4, 2, 2}}},
      {"free CO2 lost", {{4, 0, 1}, {4, 1, 1}, {4, 3, 3}, {4, -1, 0.7}, {4, 0, 4}}},
      {"free CO2 gained", {{4, 2, 1}, {4, 0, 1}, {4, -1, 2}}},
      {"pending source into a record without free CO2",
       {{4, 0, 1}, {4, 1, 1}, {5, 3, 3}, {5, 4, 1}, {5, -1, 0.5}}},
      {"scaled by one updates the pH", {{0, -1, 1}, {2, -1, 1}, {4, 0, 1}, {4, -1, 1}}},
      {"scaled to nothing", {{4, 0, 1}, {4, 1, 1}, {4, -1, 0}}},
      {"negative pH scaled to nothing", {{4, 6, 1}, {4, -1, 0}, {5, 6, 1}, {5, -1, -0.0}}},
      {"zero weight adds only the slots", {{4, 0, 1}, {4, 1, 0}, {4, 1, -1}}},
  };
  // A pH given directly, not from the equilibrium: an eager ScaleAll(1) replaces it.
  auto start = [&] {
    auto r = records();
    r[0].PHQ = 7.0 * r[0].Q;
    return r;
  };
  auto bits = [](const TFrachten& f) {
    return std::array<double, 21>{f.Q,    f.BSB,      f.NH4,    f.AFS,
                                  f.CSB,  f.ALK,      f.PHQ,    f.TIC,
                                  f.DO2,  f.Aux1,     f.Losses, f.RainPart,
                                  f.EffectiveDepth,   f.Events, f.Duration,
                                  f.NaturalRunoff,    f.Aux8,   f.Aux9,
                                  f.RainRunoff,       f.Infiltration, f.Sewage};
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto eager = start();
    auto lazy = start();
    for (const TOp& op : c.ops) {
      if (op.source < 0) {
        eager[op.target].ScaleAll(op.weight);
        lazy[op.target].ScaleAllLazy(op.weight);
      } else {
        eager[op.target].MixAll(op.weight, eager[op.source]);
        lazy[op.target].MixAllLazy(op.weight, lazy[op.source]);
      }
      EXPECT_EQ(std::bit_cast<uint64_t>(lazy[op.target].PH()),
                std::bit_cast<uint64_t>(eager[op.target].PH()));
    }
    for (std::size_t i = 0; i < eager.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::bit_cast<uint64_t>(lazy[i].ResolvedPHQ()),
                std::bit_cast<uint64_t>(eager[i].PHQ));
      lazy[i].ResolvePH();
      EXPECT_FALSE(lazy[i].PHPending);
      const auto e = bits(eager[i]);
      const auto l = bits(lazy[i]);
      for (std::size_t k = 0; k < e.size(); ++k) {
        EXPECT_EQ(std::bit_cast<uint64_t>(l[k]), std::bit_cast<uint64_t>(e[k])) << "field " << k;
      }
    }
  }
}

TEST(TFrachten, EagerOperationsResolveAPendingPHFirst) {
  // A pending record in an eager Subtract, Scale and as a Mix source gives what the record
  // with its pH resolved gives.
  TFrachten pending;
  pending.MixAllLazy(1, Loaded(2));
  pending.MixAllLazy(1, Loaded(1));
  ASSERT_TRUE(pending.PHPending);
  TFrachten resolved = pending;
  resolved.ResolvePH();
  EXPECT_EQ(pending.PH(), resolved.PH());

  TFrachten a = pending, b = resolved;
  a.Subtract(1.0, Loaded(1));
  b.Subtract(1.0, Loaded(1));
  EXPECT_EQ(a.PHQ, b.PHQ);
  EXPECT_FALSE(a.PHPending);

  TFrachten c = pending, d = resolved;
  c.ScaleAll(0.25);
  d.ScaleAll(0.25);
  EXPECT_EQ(c.PHQ, d.PHQ);

  // Without free CO2 in the target the source's PHQ counts: its resolved one.
  TFrachten e, f;
  e.SetValues(1, 0, 0, 0, 9, 50, 0, 1, 0);
  f = e;
  e.Mix(1.0, pending);
  f.Mix(1.0, resolved);
  EXPECT_EQ(e.PHQ, f.PHQ);
}

TEST(TState, ClearEmptiesAllFourRecords) {
  TState s;
  s.Current = Loaded(1);
  s.EventSum = Loaded(2);
  s.BalanceSum = Loaded(3);
  s.AggregateSum = Loaded(4);
  s.Clear();
  for (const TFrachten* f : {&s.Current, &s.EventSum, &s.BalanceSum, &s.AggregateSum}) {
    EXPECT_EQ(f->Q, 0.0);
    EXPECT_EQ(f->Aux9, 0.0);
  }
}

TEST(TParameterArray, TenCasesWithRainRates) {
  const double rates[] = {0, 0.5, 1, 2, 4, 8, 16, 32, 64, 128};
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(TParameterArray::RainRate(i), rates[i]);
  }
  TParameterArray a, b;
  for (int i = 0; i < 10; ++i) a.Item(i) = Water(i + 1, 10, 0, 0, 0, 7, 2, 0);
  a.AddTo(b);
  a.AddTo(b);
  EXPECT_DOUBLE_EQ(b.Item(9).Q, 20);
  EXPECT_NEAR(b.Item(9).PH(), 7, 1e-12);
  a.CopyTo(b);
  EXPECT_DOUBLE_EQ(b.Item(4).Q, 5);
  EXPECT_THROW(a.Item(10), std::out_of_range);
  EXPECT_THROW(a.Item(-1), std::out_of_range);
}

TEST(TVektor, SortAndSums) {
  TVektor v;
  for (double x : {3.0, -1.0, 7.5, 2.0}) v.Append(x);
  EXPECT_EQ(v.Count(), 4);
  EXPECT_DOUBLE_EQ(SumFirst(2, v), 2.0);
  v.Sort(false);
  EXPECT_EQ((std::vector<double>(v.Values().begin(), v.Values().end())),
            (std::vector<double>{7.5, 3.0, 2.0, -1.0}));
  EXPECT_DOUBLE_EQ(SumFirst(3, v), 12.5);
  EXPECT_DOUBLE_EQ(SumFirst(99, v), 11.5);
  EXPECT_DOUBLE_EQ(SumFirst(-1, v), 0.0);
  v.Sort(true);
  EXPECT_DOUBLE_EQ(v.Get(0), -1.0);
  EXPECT_DOUBLE_EQ(v.Get(3), 7.5);
  EXPECT_THROW(v.Get(4), std::out_of_range);
}

TEST(TGewaesserereignis, RecordsExtremesAndFreezesThemAtTheEnd) {
  const double eps = FlowThreshold(5);
  auto e = TGewaesserereignis::StartedAt(100.0);
  // time, rainPart, afsLoad, nh3Load, o2Load, q, threshold
  e.Record(100.1, 1.0, 100, 0.2, 16, 2, eps);  // 50 mg/l AFS, 0.1 NH3, 8 O2
  e.Record(100.2, 1.0, 120, 0.8, 24, 4, eps);  // 30, 0.2, 6
  e.Record(100.25, 0.0, 0, 0, 7, 1, eps);      // dry: ends the event, still recorded (O2 7)
  EXPECT_TRUE(e.Ended);
  EXPECT_DOUBLE_EQ(e.End, 100.25);
  EXPECT_NEAR(e.Duration, 6.0, 1e-9);
  EXPECT_DOUBLE_EQ(e.EndMaxQ, 4);
  EXPECT_DOUBLE_EQ(e.EndMinO2, 6);
  EXPECT_DOUBLE_EQ(e.EndMaxNH3, 0.2);
  EXPECT_DOUBLE_EQ(e.EndMaxAFS, 50);
  EXPECT_DOUBLE_EQ(e.EndSumO2, 14);
  EXPECT_EQ(e.EndCount, 2);
  EXPECT_EQ(e.Count, 3);
  EXPECT_DOUBLE_EQ(e.SumO2, 21);

  e.Record(100.3, 0.001, 0, 0, 5, 1, eps);  // below the threshold: the end stays where it was
  EXPECT_DOUBLE_EQ(e.End, 100.25);
  EXPECT_DOUBLE_EQ(e.MinO2, 5);
  e.Record(100.4, 0.5, 0, 0, 9, 1, eps);  // rain again: reopened
  EXPECT_FALSE(e.Ended);
}

TEST(TProfil, BankFullAndDepthForFlow) {
  // Trapezoid: bottom 2 m, bank 1 m, surface 4 m (side slope 1), KST 30, slope 1 ‰.
  // Bank-full: A = 3 m², U = 2 + 2·√2, V = 30·(A/U)^(2/3)·√0.001 = 0.690767 m/s.
  TProfil p;
  p.B = 2;
  p.HB = 1;
  p.BWSP = 4;
  p.KST = 30;
  p.SOLO = 101;
  p.SOLU = 100;
  p.LEN = 1000;
  p.BankFull();
  EXPECT_DOUBLE_EQ(p.A, 3);
  EXPECT_NEAR(p.V, 0.690767, 1e-6);
  EXPECT_NEAR(p.QVoll, 2072.3013, 1e-3);

  // At 0.5 m: A = 1.25 m², Q = 606.891 l/s.
  const TFliesstiefe half = p.DepthForFlow(606.8912);
  EXPECT_NEAR(half.H, 0.5, 1e-4);
  EXPECT_NEAR(half.A, 1.25, 1e-3);
  EXPECT_NEAR(half.W, 3.0, 1e-3);
  EXPECT_NEAR(half.MeanDepth, half.A / half.W, 1e-12);
  EXPECT_DOUBLE_EQ(p.HLast, half.H);

  const TFliesstiefe full = p.DepthForFlow(p.QVoll + 1e-6);
  EXPECT_DOUBLE_EQ(full.H, 1);
  EXPECT_DOUBLE_EQ(full.A, 3);
  EXPECT_DOUBLE_EQ(full.W, 4);
  EXPECT_DOUBLE_EQ(full.MeanDepth, 0.75);

  const double last = p.HLast;
  const TFliesstiefe none = p.DepthForFlow(0);
  EXPECT_EQ(none.H, 0.0);
  EXPECT_EQ(none.A, 0.0);
  EXPECT_EQ(p.HLast, last);

  TProfil flat = p;
  flat.SOLO = 99;  // rising bed: slope taken as 1e−7
  EXPECT_DOUBLE_EQ(flat.Slope(), 1e-7);
  TProfil broken = p;
  broken.BWSP = -3;  // a damaged width: negative bank-full area
  broken.BankFull();
  EXPECT_EQ(broken.QVoll, 0.0);
  EXPECT_EQ(broken.A, 0.0);
}

}  // namespace
}  // namespace lomira
