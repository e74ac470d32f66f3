// Sewer nets in the run: loss model, routing, mass balance, dry-weather hydrographs, the
// event start list and the water left at the end.
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "simulation/simulation.h"

// Counts every allocation of this test program, to show that the nets' steps make none.
static std::atomic<long> gAllocations{0};

// GCC 12 at -O3 takes the free() of these replaced operators for a mismatch with operator
// new (a false positive: both sides are the malloc family defined here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Load records are aligned to cache lines, so containers of them use the aligned forms.
void* operator new(std::size_t size, std::align_val_t align) {
  ++gAllocations;
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace lomira {
namespace {

namespace fs = std::filesystem;

int64_t Seconds(int year, int month, int day, int hour = 0) {
  return DateTimeToSeconds(EncodeDateTime(year, month, day, hour, 0, 0).value());
}

class NetRunTest : public ::testing::Test {
 protected:
  NetRunTest() {
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    run.SetStep(5, 300);
    run.BalanceStart = SecondsToDateTime(Seconds(2020, 1, 1));
    run.BalanceEnd = SecondsToDateTime(Seconds(2021, 1, 1));
    SetClock(Seconds(2020, 6, 1));
    run.BalanceActive = true;
  }

  template <typename T>
  T& Add(const std::string& code, const std::string& name) {
    return dynamic_cast<T&>(*ElementOf(model.AddComponent(code, name, 100, 100)));
  }

  void SetClock(int64_t s) {
    run.ClockSeconds = s;
    run.Clock = SecondsToDateTime(s);
  }

  // One step as the run does it: flags cleared, the gauge's value, the post-pass, the clock.
  void Step(TKEZ& net, double x) {
    run.RunoffInStep = run.StorageInUse = false;
    net.RainStep(x, run);
    net.AfterStep(run, false);
    SetClock(run.ClockSeconds + run.StepSeconds);
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TStepContext run;
};

TEST_F(NetRunTest, RunConstantsFromTheInputs) {
  TKER& net = Add<TKER>("KER", "Netz");
  struct Case {
    int n;
    double k, tf, ngm, mv, bv;
    int storages;
    double constant, mveff, bveff;
  } cases[] = {
      // Defaults: 3 storages, K = (15 + 5 − 1)·0.5/2 = 4.75 min; MV −1: 2.5 − 0.5·NGM.
      {-1, 0, 15, 1, -1, -1, 3, 4.75, 2.0, 0.5},
      {-1, 0, 30, 3, 1.2, 0.3, 3, 8.0, 1.2, 0.3},
      // One storage: K = 1 min; MV = 0: no depression storage to speak of.
      {1, 0, 15, 1, 0, 0, 1, 1.0, 1e-9, 0.0},
      // A given K counts, but never below 1 min.
      {2, 12.5, 15, 1, -1, 0.2, 2, 12.5, 2.0, 0.2},
      {4, 0.2, 15, 4, -1, 0.2, 4, 1.0, 0.5, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N=" << c.n << " K=" << c.k << " TF=" << c.tf);
    net.N = c.n;
    net.K = c.k;
    net.TF = c.tf;
    net.NGM = c.ngm;
    net.MV = c.mv;
    net.BV = c.bv;
    net.PrepareRun(run);
    EXPECT_EQ(net.Cascade.n, c.storages);
    EXPECT_DOUBLE_EQ(net.Cascade.K, c.constant);
    EXPECT_DOUBLE_EQ(net.MVeff, c.mveff);
    EXPECT_DOUBLE_EQ(net.BVeff, c.bveff);
    EXPECT_DOUBLE_EQ(net.LossRate, (net.PSIb - net.PSIa) / c.mveff);
    EXPECT_DOUBLE_EQ(net.WetCapacity, c.bveff);
    EXPECT_DOUBLE_EQ(net.Fill, 0);
    // The run limits its step by the same storage constant.
    EXPECT_DOUBLE_EQ(NetAdmissibleStepMinutes(net), c.constant);
  }
}

TEST_F(NetRunTest, LossModelByHand) {
  // PSIa 0.3, PSIb 0.9, depression storage 1 mm, wetting 0.5 mm: LossRate 0.6/mm; 2 ha.
  TKER& net = Add<TKER>("KER", "Netz");
  net.Areas = {TAE{"A", 4, 50, 1.0, 2}};
  net.PSIa = 0.3;
  net.PSIb = 0.9;
  net.MV = 1;
  net.BV = 0.5;
  net.PrepareRun(run);

  // 0.3 mm only wets the surface.
  EXPECT_DOUBLE_EQ(net.LossStep(0.3, run), 0);
  EXPECT_NEAR(net.WetCapacity, 0.2, 1e-15);
  EXPECT_TRUE(run.StorageInUse);
  // A dry step with 0.1 mm evaporation restores 0.1 mm, a long one never more than BV.
  EXPECT_DOUBLE_EQ(net.LossStep(-0.1, run), 0);
  EXPECT_NEAR(net.WetCapacity, 0.3, 1e-15);
  net.LossStep(-5, run);
  EXPECT_DOUBLE_EQ(net.WetCapacity, 0.5);

  // 2.5 mm: 0.5 mm wets, e = 2 mm; Fill = 1 − exp(−1.2) = 0.698806; effective depth
  // 2·0.9 − 0.698806 = 1.101194 mm.
  const double lossesBefore = net.RunoffState.BalanceSum.Losses;
  EXPECT_NEAR(net.LossStep(2.5, run), 1.1011942119122022, 1e-13);
  EXPECT_NEAR(net.Fill, 0.6988057880877978, 1e-13);
  EXPECT_DOUBLE_EQ(net.WetCapacity, 0);
  EXPECT_NEAR(net.RunoffState.BalanceSum.Losses - lossesBefore, 1.3988057880877978 * 2, 1e-12);
  // Dry 5 minutes with 0.2 mm evaporation: Fill·exp(−0.6·(0.2 + 0.006)).
  net.LossStep(-0.2, run);
  EXPECT_NEAR(net.Fill, 0.6175579196587607, 1e-13);
  EXPECT_NEAR(net.PrevFill, 0.6988057880877978, 1e-13);
  EXPECT_NEAR(net.WetCapacity, 0.2, 1e-15);
  // 1 mm on the partly filled depressions: e = 0.8 mm.
  EXPECT_NEAR(net.LossStep(1.0, run), 0.5742067273017095, 1e-13);
  EXPECT_NEAR(net.Fill, 0.7633511923570513, 1e-13);

  // Losses are booked only in the balance period of the main run.
  const double booked = net.RunoffState.BalanceSum.Losses;
  run.MainRun = false;
  net.LossStep(3, run);
  run.MainRun = true;
  run.BalanceActive = false;
  net.LossStep(3, run);
  EXPECT_DOUBLE_EQ(net.RunoffState.BalanceSum.Losses, booked);
}

TEST_F(NetRunTest, WithoutDepressionStorageTheFinalCoefficientHoldsAtOnce) {
  TKER& net = Add<TKER>("KER", "Netz");
  net.PSIa = 0.2;
  net.PSIb = 0.85;
  net.MV = 0;
  net.BV = 0.5;
  net.PrepareRun(run);
  EXPECT_NEAR(net.LossStep(1.5, run), 0.85, 1e-8);
  EXPECT_NEAR(net.LossStep(2.0, run), 1.7, 1e-8);
}

TEST_F(NetRunTest, SingleStorageRunoffHasTheClosedForm) {
  // No losses (wetting 0, PSIb 1, no depressions) and one storage of K = 10 min: constant
  // rain x on AEb ha gives V(t) = 10·AEb·x·(1 − b^t), b = exp(−5/10); after the rain the
  // runoff recedes as b^t.
  TKER& net = Add<TKER>("KER", "Netz");
  net.Areas = {TAE{"A", 6, 50, 1.0, 2}};  // 3 ha sealed
  net.PSIa = 1;
  net.PSIb = 1;
  net.MV = 0;
  net.BV = 0;
  net.N = 1;
  net.K = 10;
  net.PrepareRun(run);
  const double b = std::exp(-0.5);
  const double x = 0.4;
  double v = 0;
  for (int t = 1; t <= 10; ++t) {
    Step(net, x);
    v = net.RunoffState.Current.Q;
    SCOPED_TRACE(t);
    EXPECT_NEAR(v, 10 * 3 * x * (1 - std::pow(b, t)), 1e-9);
    EXPECT_NEAR(net.RunoffState.Current.RainRunoff, v, 1e-15);
    EXPECT_NEAR(net.RunoffState.Current.EffectiveDepth, x, 1e-8);
    EXPECT_TRUE(run.RunoffInStep);
  }
  for (int t = 1; t <= 5; ++t) {
    Step(net, -0.0);
    SCOPED_TRACE(t);
    EXPECT_NEAR(net.RunoffState.Current.Q, v * std::pow(b, t), 1e-9);
    EXPECT_DOUBLE_EQ(net.RunoffState.Current.EffectiveDepth, 0);
  }
  // The runoff passes to the net's own record, which its Step hands on.
  EXPECT_DOUBLE_EQ(net.State.Current.Q, net.RunoffState.Current.Q);
}

TEST_F(NetRunTest, RainOnTheSealedAreaIsRunoffPlusLossesPlusStorage) {
  struct Case {
    const char* code;
    double mv, bv;
    int n;
  } cases[] = {{"KER", -1, -1, -1}, {"KER", 0.8, 0.3, 5}, {"KEM", -1, 0.5, 2}};
  const double rain[] = {0.4, 1.2, 3.0, 0.0, -0.05, 0.1, 2.2, -0.2, -0.2, 0.6, 0.05, -0.1};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TKEZ& net = Add<TKEZ>(c.code, "Netz " + std::to_string(++k));
    net.Areas = {TAE{"A", 12, 35, 1.0, 1}, TAE{"B", 3, 90, 0.9, 3}};  // 6.9 ha sealed
    net.ED = 30;
    net.MV = c.mv;
    net.BV = c.bv;
    net.N = c.n;
    net.PrepareRun(run);
    const double sealed = net.AEb;
    ASSERT_NEAR(sealed, 6.9, 1e-12);
    double rainVolume = 0;  // mm·ha
    double runoff = 0;      // m³
    for (int repeat = 0; repeat < 20; ++repeat) {
      for (double x : rain) {
        if (x > 0) rainVolume += x * sealed;
        Step(net, x);
        runoff += net.RunoffState.Current.RainRunoff;
      }
    }
    const TFrachten& sums = net.RunoffState.BalanceSum;
    EXPECT_NEAR(sums.RainRunoff, runoff, 1e-9 * runoff);
    EXPECT_NEAR(rainVolume, runoff / 10 + sums.Losses + net.RemainingSurfaceStorage(),
                1e-9 * rainVolume);
    // The end processing adds what is still routed.
    double netVolume = 0, structureVolume = 0;
    net.AddRemainingVolume(netVolume, structureVolume);
    EXPECT_DOUBLE_EQ(netVolume, net.RemainingSurfaceStorage());
    EXPECT_GT(netVolume, 0);
    EXPECT_DOUBLE_EQ(structureVolume, 0);
    // Dry-weather water is kept apart from the rain runoff.
    EXPECT_NEAR(sums.Q, sums.RainRunoff + sums.Sewage + sums.Infiltration, 1e-9 * sums.Q);
  }
}

// A foul-water net of 1 l/s sewage (864 inhabitants at 100 l/(E·d)) and 0.5 l/s infiltration,
// with the daily hydrograph "Dorf" and the project's annual hydrograph "Jahreszeiten".
class FoulWaterNetRunTest : public NetRunTest {
 protected:
  TKES& FoulWaterNetWithSeasons() {
    TFWGanglinie seasons{"Jahreszeiten", {1.5, 1.5, 1, 1, 1, 0.5, 0.5, 0.5, 1, 1, 1, 1.5}};
    model.FWGanglinien.Append(seasons);
    TKES& net = Add<TKES>("KES", "Netz");
    net.ED = 864;
    net.WS = 100;
    net.QG = 0;
    net.QF = 0.5;
    net.SWGL = 1;
    net.FWGL = 1;
    net.PrepareRun(run);
    return net;
  }
};

TEST_F(FoulWaterNetRunTest, DryWeatherFollowsTheHourAndMonthFactors) {
  // A foul-water net of 1 l/s sewage (864 inhabitants at 100 l/(E·d)) and 0.5 l/s
  // infiltration, with the daily hydrograph "Dorf" and an annual one of the project.
  TKES& net = FoulWaterNetWithSeasons();
  ASSERT_NEAR(net.QH24, 1.0, 1e-12);
  const auto& dorf = model.SWGanglinien.Item(1).H;

  SetClock(Seconds(2020, 2, 10));
  double sewage = 0, infiltration = 0;
  for (int step = 0; step < 288; ++step) {
    const int hour = step / 12;
    Step(net, -0.01);
    const TFrachten& r = net.RunoffState.Current;
    SCOPED_TRACE(step);
    // Per 5-minute step: 1 l/s · h · 0.3 m³ and 0.5 l/s · 1.5 · 0.3 m³ (February).
    ASSERT_NEAR(r.Sewage, dorf[hour] * 0.3, 1e-12);
    ASSERT_NEAR(r.Infiltration, 0.225, 1e-12);
    ASSERT_NEAR(r.Q, r.Sewage + r.Infiltration, 1e-12);
    ASSERT_NEAR(r.AFS, 150 * r.Q, 1e-9);
    sewage += r.Sewage;
    infiltration += r.Infiltration;
  }
  // The factors of a day sum to 24: the day's sewage is that of the mean flow.
  EXPECT_NEAR(sewage, 86.4, 1e-9);
  EXPECT_NEAR(infiltration, 0.75 * 86.4, 1e-9);
  // In the night hours of "Dorf" only infiltration water flows.
  SetClock(Seconds(2020, 7, 1, 1));
  Step(net, 0);
  EXPECT_DOUBLE_EQ(net.RunoffState.Current.Sewage, 0);
  EXPECT_NEAR(net.RunoffState.Current.Q, 0.5 * 0.5 * 0.3, 1e-12);  // July factor 0.5
  // A foul-water net sets no run flags and keeps no surface water.
  EXPECT_FALSE(run.RunoffInStep);
  EXPECT_FALSE(run.StorageInUse);
  EXPECT_DOUBLE_EQ(net.RemainingSurfaceStorage(), 0);
}

TEST_F(FoulWaterNetRunTest, DryWeatherFactorsFollowAClockThatJumpsBack) {
  // The net keeps the factors of a clock hour. An event replay sets the clock back, and the
  // boundaries of hour, day and month must still give each step its own factors. Infiltration
  // 0.5 l/s with the month factor, sewage 1 l/s with the hour factor of "Dorf", both times
  // 0.3 m³ per 5-minute step.
  TKES& net = FoulWaterNetWithSeasons();
  const auto& dorf = model.SWGanglinien.Item(1).H;
  struct TCase {
    int64_t clock;
    int hour;
    double month;  // factor of the month
  };
  const TCase cases[] = {
      {Seconds(2020, 6, 1) + 5 * 60, 0, 0.5},         // June
      {Seconds(2020, 5, 31, 23) + 55 * 60, 23, 1},   // back into May
      {Seconds(2020, 6, 1), 0, 0.5},                 // the hour's first second, June again
      {Seconds(2020, 6, 1, 13) + 59 * 60, 13, 0.5},  // forward within the day
      {Seconds(2020, 6, 1, 13), 13, 0.5},            // back within the same hour
      {Seconds(2020, 1, 15, 13) + 30 * 60, 13, 1.5},  // the same hour in January
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.clock);
    SetClock(c.clock);
    Step(net, -0.01);
    const TFrachten& r = net.RunoffState.Current;
    EXPECT_NEAR(r.Sewage, dorf[static_cast<std::size_t>(c.hour)] * 0.3, 1e-12);
    EXPECT_NEAR(r.Infiltration, 0.5 * c.month * 0.3, 1e-12);
  }
}

TEST_F(NetRunTest, CombinedRunoffRecordAndTheEndOfThePeriod) {
  TKEM& net = Add<TKEM>("KEM", "Netz");  // 20 ha at 50 %: 10 ha sealed
  net.ED = 20;                            // 400 inhabitants
  net.WS = 216;                           // QH24 = 1 l/s
  net.QG = 0;
  net.QF = 0;
  net.PSIa = net.PSIb = 1;
  net.MV = 0;
  net.BV = 0;
  net.N = 1;
  net.K = 1e-9;  // limited to 1 min
  model.CurrentNet()->HNA = 700;
  net.PrepareRun(run);
  // StartRun leaves the mean dry-weather step in the runoff record.
  EXPECT_NEAR(net.RunoffState.Current.Q, 0.3, 1e-12);
  // BSB5, NH4-N and AFS63 of rain runoff scale with 800·0.7 / (HNA·PSIA).
  const double f = 560.0 / (700 * 0.7);
  EXPECT_NEAR(net.RainFactor, f, 1e-12);

  const TParameter& cr = model.CurrentNet()->CR;
  Step(net, 1.0);
  const TFrachten& r = net.RunoffState.Current;
  // One storage of 1 min at 5-minute steps: b = e^−5; V = 10·10·1·(1 − b).
  const double v = 100 * (1 - std::exp(-5.0));
  EXPECT_NEAR(r.RainRunoff, v, 1e-6);
  EXPECT_NEAR(r.Q, v + 0.3, 1e-6);
  EXPECT_NEAR(r.CSB, v * 107 + 0.3 * net.CH.CSB, 1e-6);
  EXPECT_NEAR(r.DO2, v * cr.DO2, 1e-6);
  EXPECT_NEAR(r.BSB, v * cr.BSB * f + 0.3 * net.CH.BSB, 1e-6);
  EXPECT_NEAR(r.AFS, v * net.CRAFS63 * f + 0.3 * 150, 1e-6);
  EXPECT_DOUBLE_EQ(r.Aux8, r.Q);
  EXPECT_DOUBLE_EQ(net.State.Current.Q, r.Q);
  EXPECT_NEAR(net.PreviousRunoff, r.Q, 1e-12);
  EXPECT_DOUBLE_EQ(net.PreviousDischarge, 0);

  // After the end of the period: rain still runs off, dry weather has stopped.
  SetClock(DateTimeToSeconds(run.BalanceEnd) + 300);
  run.BalanceActive = false;
  Step(net, 1.0);
  EXPECT_DOUBLE_EQ(net.RunoffState.Current.Sewage, 0);
  EXPECT_NEAR(net.RunoffState.Current.Q, 100 * (1 - std::exp(-10.0)), 1e-6);
}

TEST_F(NetRunTest, PreviousDischargeIsTheInflowFromUpstream) {
  TKER& net = Add<TKER>("KER", "Netz");
  net.PrepareRun(run);
  net.RainStep(2.0, run);
  const double own = net.RunoffState.Current.Q;
  ASSERT_GT(own, 0);
  TFrachten inflow;
  inflow.Q = 7;
  inflow.AddToAll(net.State.Current);  // as an upstream element's Step does
  net.AfterStep(run, false);
  EXPECT_NEAR(net.PreviousDischarge, 7, 1e-12);
  EXPECT_NEAR(net.PreviousRunoff, own, 1e-12);
}

TEST_F(NetRunTest, EventStartListHoldsOneEntryPerRecordedEvent) {
  TKER& net = Add<TKER>("KER", "Netz");
  net.PrepareRun(run);
  // Each event begins with a step whose fill at its start is known.
  auto begin = [&](double fill) {
    net.Fill = fill;
    net.LossStep(0.0, run);  // PrevFill := fill
    net.AfterStep(run, true);
  };
  begin(0.1);  // event 0 begins
  net.AfterStep(run, false);
  run.EventCount = 1;  // ... and is recorded
  net.AfterStep(run, false);
  begin(0.2);  // closes without runoff: never recorded
  net.AfterStep(run, false);
  begin(0.3);  // becomes event 1
  run.EventCount = 2;
  net.AfterStep(run, false);
  ASSERT_EQ(net.EventStarts.size(), 2u);
  EXPECT_DOUBLE_EQ(net.EventStarts[0].Value1, 0.1);
  EXPECT_DOUBLE_EQ(net.EventStarts[1].Value1, 0.3);

  net.RestoreEventStart(1);
  EXPECT_DOUBLE_EQ(net.Fill, 0.3);
  net.RestoreEventStart(0);
  EXPECT_DOUBLE_EQ(net.Fill, 0.1);
  net.RestoreEventStart(2);  // no such event: unchanged
  EXPECT_DOUBLE_EQ(net.Fill, 0.1);
}

// A 5-minute rain file (layout L, values in 1/1000 mm) from first to last with the given
// hour lines; the last line of a file is never data, so a closing line follows.
fs::path WriteRainFile(const std::string& name, TDateTime first, TDateTime last,
                       std::vector<std::pair<TDateTime, std::array<int, 12>>> lines) {
  const fs::path dir = (fs::temp_directory_path() / ("lomira_nets_test_" + std::to_string(::getpid())));
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream out(path, std::ios::binary);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%5s%3d%-70s\r\n", "1", 5, "Netztest");
  out << buf;
  const TDateParts f = DecodeDate(first), l = DecodeDate(last);
  std::snprintf(buf, sizeof buf, "%20s%2d%3d%5d%2d%3d%5d\r\n", "", f.day, f.month, f.year, l.day,
                l.month, l.year);
  out << buf << "Kopfzeile 3\r\n";
  lines.push_back({last + 1.0, {}});
  for (const auto& [start, values] : lines) {
    const TDateTimeParts p = DecodeDateTime(start);
    std::snprintf(buf, sizeof buf, "%5s    %2d%2d%4d %2d", "1", p.date.day, p.date.month,
                  p.date.year, p.time.hour);
    out << buf;
    for (int v : values) {
      std::snprintf(buf, sizeof buf, "%5d", v);
      out << buf;
    }
    out << "\r\n";
  }
  return path;
}

TEST(NetInARun, BalanceEventAndNoAllocationInTheSteps) {
  // A storm net of 10 ha sealed under a gauge with a rain of 7.2 mm from 09:00 to 10:00 on
  // the first day; the run lasts three days.
  const TDateTime day1 = EncodeDate(2001, 6, 4).value();
  const std::array<int, 12> wet{1200, 1200, 1200, 600, 600, 600, 300, 300, 300, 300, 300, 300};
  const fs::path file =
      WriteRainFile("lauf.REG", day1, day1 + 4, {{day1 + 9.0 / 24.0, wet}});
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
  static_cast<TREG*>(ElementOf(gauge))->FileName = file.string();
  TCadShape* shape = model.AddComponent("KER", "Regennetz", 20, 0);
  shape->SetKUE(gauge);
  shape->SetGEW(node);
  auto& net = static_cast<TKER&>(*ElementOf(shape));
  model.Recalculate();

  TCollectingRecorder rec;
  TSimulation run(model, rec);
  long atDay2 = -1, atDay3 = -1;
  const auto outcome = run.Run(day1, day1 + 3, [&](TDateTime clock, int) {
    if (clock == day1 + 1) atDay2 = gAllocations;
    if (clock == day1 + 2) atDay3 = gAllocations;
    return true;
  });
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);

  // Rain = runoff + losses + what the cascade still holds (the end processing's net volume).
  const double rain = ElementOf(gauge)->State.BalanceSum.Q;
  ASSERT_NEAR(rain, 7.2, 1e-9);
  const TFrachten& sums = net.RunoffState.BalanceSum;
  EXPECT_GT(sums.RainRunoff, 0);
  EXPECT_NEAR(rain * net.AEb, sums.RainRunoff / 10 + sums.Losses + run.NetVolume, 1e-9);
  EXPECT_DOUBLE_EQ(run.NetVolume, net.RemainingSurfaceStorage());
  EXPECT_DOUBLE_EQ(sums.Sewage, 0);

  // One event from the first rain step to the last step with runoff; its start state kept.
  ASSERT_EQ(run.Events.size(), 1u);
  EXPECT_EQ(DateTimeToSeconds(run.Events[0].Start), DateTimeToSeconds(day1 + 9.0 / 24.0));
  EXPECT_GT(run.Events[0].End, day1 + 10.0 / 24.0);  // runoff outlasts the rain
  ASSERT_EQ(net.EventStarts.size(), 1u);
  EXPECT_DOUBLE_EQ(net.EventStarts[0].Value1, 0);

  ASSERT_GE(atDay2, 0);
  ASSERT_GE(atDay3, 0);
  EXPECT_EQ(atDay3 - atDay2, 0) << "a dry day of the net allocated memory";
}

}  // namespace
}  // namespace lomira
