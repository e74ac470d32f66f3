/*
 * Tests of TSimulation: how the step length is chosen from the nets' limits and the gauges'
 * intervals, the rows and outcomes of the pre-run check and of a failed set-up, the clock that
 * starts on the day before the period, how events open and close, progress calls, cancellation,
 * and that dry days allocate no memory. TProject builds a small model of a project node, a gauge
 * reading a rain file and a TProbeNet bound in place of the net's element. TTestHooks caps the
 * probe nets' step and sums the rain handed to them, and TWatchingRecorder notes the clocks at
 * which events close. Tests build the TSimulation from the model, recorder and hooks, point
 * probe->run at it, then call Run. Some instead drive SetPeriod, BuildRunLists and then
 * PrepareStep or Vorlauf by hand.
 */
#include "simulation/simulation.h"

// The discharge point's class name is the name of GoogleTest's test macro: name it before
// the macro exists.
#include "model/discharge_point.h"
#include "model/structures.h"
namespace lomira {
using TDischargePoint = TEST;
}

#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/formats.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "rain_file.h"

// Defined with the replaced operator new in rain_series_test.cpp.
extern std::atomic<long> gAllocations;

namespace lomira {
namespace {

namespace fs = std::filesystem;

// Means no step limit, both in the ChooseStep cases and as TTestHooks' default; with no limit and
// no gauge ChooseStep gives 5-minute steps.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The fixtures pass only valid dates, so the encoded result is unwrapped at once.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return EncodeDateTime(year, month, day, hour, minute, second).value();
}
// The same moment as whole seconds, the unit of ctx.ClockSeconds and run.ClockStartSeconds, so
// clocks compare exactly.
int64_t Sec(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return DateTimeToSeconds(At(year, month, day, hour, minute, second));
}

using testing_rain::TRainLine;
using testing_rain::WriteRainFile;

// A combined net whose runoff flag the test sets, and which watches the clock of every step.
class TProbeNet : public TKEM {
 public:
  const TSimulation* run = nullptr;
  // The defaults form an empty interval (from above until), so no step sets the runoff flag until
  // a test sets both bounds or runoffForever.
  int64_t runoffFrom = std::numeric_limits<int64_t>::max();  // s; runoff flag in [from, until]
  int64_t runoffUntil = std::numeric_limits<int64_t>::min();
  bool runoffForever = false;

  // Counts every call of Step, the steps of the day before the period included.
  int64_t steps = 0;
  int64_t firstBalanceStep = -1;  // clock of the first step with BalanceActive, s
  // Rewritten on each step until the first balance step, so it ends as the clock of the step just
  // before the balance opens.
  int64_t lastStepBeforeBalance = -1;
  bool clockExact = true;   // every step at ClockStart + n·StepSeconds, whole seconds
  double rainReceived = 0;  // mm handed over by the gauge

  // Notes the clock and checks it, sets the runoff flag, and only then hands the step to
  // TKEM::Step, so the base step already sees the flag.
  void Step(TStepContext& ctx) override {
    ++steps;
    const int64_t s = ctx.ClockSeconds;
    if (ctx.BalanceActive && firstBalanceStep < 0) firstBalanceStep = s;
    if (!ctx.BalanceActive && firstBalanceStep < 0) lastStepBeforeBalance = s;
    // What the element sees: the clock at ClockStart + n steps, as seconds and as date-time.
    if (s - DateTimeToSeconds(ctx.ClockStart) != (ctx.StepCount - 1) * ctx.StepSeconds) {
      clockExact = false;
    }
    const TTimeParts t = DecodeTime(ctx.Clock);
    // 15 s is the shortest step ChooseStep gives (0.25 min), so every clock must fall on a
    // multiple of it, with no milliseconds left in the date-time.
    if (DateTimeToSeconds(ctx.Clock) != s || t.millisecond != 0 || t.second % 15 != 0) {
      clockExact = false;
    }
    // Both bounds count: with runoff from 09:00 until 11:30, the steps at 09:00 and at 11:30 both
    // have runoff.
    if (runoffForever || (s >= runoffFrom && s <= runoffUntil)) ctx.RunoffInStep = true;
    TKEM::Step(ctx);
  }
};

class TTestHooks : public TRunHooks {
 public:
  double netLimit = kNoLimit;  // step limit of the probe nets, min
  // Only probe nets get netLimit; every other element keeps the limit of the base hooks.
  double AdmissibleStepMinutes(const TElement& e) const override {
    return dynamic_cast<const TProbeNet*>(&e) ? netLimit : TRunHooks::AdmissibleStepMinutes(e);
  }
  // Sums only positive amounts and only for probe nets, so rainReceived is the rain in mm the
  // gauge handed to the net.
  void RainStep(TElement& consumer, double x, TSimulation&) override {
    if (auto* p = dynamic_cast<TProbeNet*>(&consumer); p && x > 0) p->rainReceived += x;
  }
};

// Keeps the rows and notes when events open and close.
class TWatchingRecorder : public TCollectingRecorder {
 public:
  std::vector<int64_t> closedAt;     // clock of the step that closed a recorded event
  std::vector<int64_t> eventEndsAt;  // clock at which EventOpen went false
  bool wasOpen = false;

  // Calls the base first so ClosedEvents is still filled, then notes the clock of the step that
  // closed the event.
  void OnEventClosed(const TSimulation& run, const TEreignis& event) override {
    TCollectingRecorder::OnEventClosed(run, event);
    closedAt.push_back(run.Context.ClockSeconds);
  }
  // Compares with the state seen at the previous call, so one entry is written each time EventOpen
  // falls from true to false.
  void CloseRiverEvents(const TSimulation& run) override {
    if (wasOpen && !run.Context.EventOpen) eventEndsAt.push_back(run.Context.ClockSeconds);
    wasOpen = run.Context.EventOpen;
  }
};

// All three texts must match exactly; an empty string matches only an empty text.
bool HasRow(const std::vector<TCollectingRecorder::TRow>& rows, const std::string& s1,
            const std::string& s2, const std::string& s3) {
  for (const auto& r : rows) {
    if (r.S1 == s1 && r.S2 == s2 && r.S3 == s3) return true;
  }
  return false;
}

// Project node, one gauge and one probe net served by it, draining to the node.
struct TProject {
  // Declared before model, which is built from it: members are built in declaration order.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = nullptr;
  TCadShape* gauge = nullptr;
  TCadShape* net = nullptr;
  TProbeNet* probe = nullptr;

  // With withNet false only the node and the gauge exist, probe stays null, and the test adds its
  // own nets.
  explicit TProject(const fs::path& rainFile, bool withNet = true) {
    node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    gauge = model.AddComponent("REG", "Regenschreiber 1", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = rainFile.string();
    if (!withNet) return;
    net = model.AddComponent("KEM", "Netz 1", 20, 0);
    // The model takes ownership of the probe; probe keeps a plain pointer, valid as long as model
    // lives.
    auto p = std::make_unique<TProbeNet>();
    probe = p.get();
    model.BindElement(*net, std::move(p));
    // Without a gauge or a water body a net draws rows from the pre-run check, as S1 ("Kein
    // Regenschreiber!") and N1 ("Keine Gewässerzuordnung") show below.
    net->SetKUE(gauge);
    net->SetGEW(node);
  }
};

// --- step choice -----------------------------------------------------------------------------

TEST(ChooseStep, LargestCandidateWithinNetsAndGauges) {
  struct Case {
    const char* what;
    double limit;
    std::vector<int> gauges;
    double minutes;
    int seconds, subSteps;
  };
  // Worked examples: a limit of 3 min gives 2.5 min, two steps per 5-minute interval; 1.3 min
  // gives 1.25 min, four steps; 0.1 min is below every candidate and still gives 0.25 min, twenty
  // steps. With a 1-minute gauge, where the gauges stand in the list changes SubSteps.
  const Case cases[] = {
      {"nets admit 3 min", 3.0, {5}, 2.5, 150, 2},
      {"nets admit 0.7 min", 0.7, {5}, 0.5, 30, 10},
      {"a 1-minute gauge", 5.0, {1}, 1.0, 60, 1},
      {"no limits", kNoLimit, {}, 5.0, 300, 1},
      {"a 5-minute gauge only", 5.0, {5}, 5.0, 300, 1},
      {"nets admit 1.3 min", 1.3, {5}, 1.25, 75, 4},
      {"below every candidate", 0.1, {}, 0.25, 15, 20},
      {"1-minute gauge before a 5-minute one", 5.0, {1, 5}, 1.0, 60, 5},
      {"0.5 min nets and a 1-minute gauge last", 0.5, {5, 1}, 0.5, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TStepChoice s = ChooseStep(c.limit, c.gauges);
    EXPECT_EQ(s.StepMinutes, c.minutes);
    EXPECT_EQ(s.StepSeconds, c.seconds);
    EXPECT_EQ(s.SubSteps, c.subSteps);
  }
}

TEST(NetAdmissibleStep, StorageConstantOfTheCascadeSetsTheStep) {
  struct Case {
    const char* what;
    double K, TF, NGM;
    int N;
    double limit, stepMinutes;
    int subSteps;
  };
  // K of 0 means K is computed from TF, NGM and N as the case names show, e.g. (15 + 5 − 1)·0.5/2
  // = 4.75 min, which admits 2.5-minute steps. A limit above 5 min (K = 6) still gives 5-minute
  // steps.
  const Case cases[] = {
      {"K given as 3 min", 3, 15, 1, 3, 3, 2.5, 2},
      {"K given as 6 min", 6, 15, 1, 3, 6, 5, 1},
      {"K computed (15 + 5 - 1)*0.5/2", 0, 15, 1, 3, 4.75, 2.5, 2},
      {"K computed with the default count -1 = 3", 0, 5, 4, -1, 1.5, 1.25, 4},
      {"one storage: K = 1", 0, 15, 1, 1, 1, 1, 5},
      {"K below 1 min is raised to 1", 0.4, 15, 1, 3, 1, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A gauge without a file name and no probe net; the test adds the rainwater net itself.
    TProject p("", false);
    TCadShape* s = p.model.AddComponent("KER", "Regenwassernetz", 20, 0);
    auto* net = static_cast<TKEZ*>(ElementOf(s));
    net->K = c.K;
    net->TF = c.TF;
    net->NGM = c.NGM;
    net->N = c.N;
    EXPECT_DOUBLE_EQ(NetAdmissibleStepMinutes(*net), c.limit);

    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    ASSERT_TRUE(run.SetPeriod(At(2001, 1, 1), At(2002, 1, 1)));
    run.BuildRunLists();
    // The step is chosen here, after SetPeriod and BuildRunLists; no step is run.
    run.PrepareStep();
    EXPECT_EQ(run.Context.StepMinutes, c.stepMinutes);
    EXPECT_EQ(run.Context.SubSteps, c.subSteps);
  }
}

TEST(NetAdmissibleStep, FoulWaterNetsDoNotLimitTheStep) {
  TProject p("", false);
  TCadShape* s = p.model.AddComponent("KES", "Schmutzwassernetz", 20, 0);
  // K = 1 would hold a rainwater net to 1-minute steps (see the cases above); a foul water net
  // stays at 5 minutes.
  static_cast<TKEZ*>(ElementOf(s))->K = 1;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  ASSERT_TRUE(run.SetPeriod(At(2001, 1, 1), At(2002, 1, 1)));
  run.BuildRunLists();
  run.PrepareStep();
  EXPECT_EQ(run.Context.StepMinutes, 5.0);
}

// --- set-up -------------------------------------------------------------------------------

TEST(TSimulation, EndNotAfterStartRunsNothing) {
  TProject p(WriteRainFile("period.REG", At(2001, 1, 1), At(2001, 2, 1), {}));
  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  // A start equal to the end already counts as invalid.
  const auto outcome = run.Run(At(2001, 1, 2), At(2001, 1, 2), {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->Status, TRunStatus::InvalidPeriod);
  EXPECT_EQ(outcome->Message, "Simulations-Ende <= Simulationsanfang!");
  ASSERT_EQ(rec.ErrorRows.size(), 1u);
  // The single error row carries the message split over its second and third text.
  EXPECT_TRUE(HasRow(rec.ErrorRows, "Fehler", "Simulations-Ende <= ", "Simulationsanfang!"));
  EXPECT_EQ(run.Context.StepCount, 0);
  EXPECT_EQ(p.probe->steps, 0);
}

TEST(TSimulation, OnlyTheProjectNodeFailsTheCheck) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Leer", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCollectingRecorder rec;
  TSimulation run(model, rec);
  // Neither components nor a gauge: both errors are reported, the run aborts, and no run end is
  // recorded.
  const auto outcome = run.Run(At(2001, 1, 1), At(2002, 1, 1), {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->Status, TRunStatus::SetupFailed);
  EXPECT_EQ(outcome->Message,
            "Der Systemaufbau ist fehlerhaft\nDer Simulationslauf wird abgebrochen");
  EXPECT_TRUE(HasRow(rec.ErrorRows, "Fehler!", "Das System enthält keine Komponenten", "Abbruch"));
  EXPECT_TRUE(
      HasRow(rec.ErrorRows, "Fehler!", "Das System enthält keinen Regenschreiber", "Abbruch"));
  EXPECT_TRUE(HasRow(rec.ReportRows, "Abbruch!", "Simulation abgebrochen", ""));
  EXPECT_EQ(rec.RunEnds, 0);
}

TEST(TSimulation, PreRunCheckRowsInOrder) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model m("Pruefung", kostra);
  TCadShape* node = m.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* gauge = m.AddComponent("REG", "R1", 0, 0);
  static_cast<TREG*>(ElementOf(gauge))->FileName = "/nicht/vorhanden.REG";
  TCadShape* est = m.AddComponent("EST", "E1", 0, 0);
  auto* estE = static_cast<TDischargePoint*>(ElementOf(est));
  estE->SOLO = 101;  // falling bed, 1 m on 1000 m, but a bed of no width: Qvoll 0
  estE->SOLU = 100;
  estE->LEN = 1000;
  estE->AE0 = 10;
  estE->SpendeHQ1 = 100;
  estE->Abflussdrosselung = true;
  TCadShape* rub = m.AddComponent("RUB", "B1", 0, 0);
  rub->SetParent(est);
  TCadShape* ru = m.AddComponent("RU", "U1", 0, 0);
  ru->SetParent(rub);
  TCadShape* kem = m.AddComponent("KEM", "N1", 0, 0);
  kem->SetParent(ru);
  kem->SetKUE(gauge);
  auto* kemE = static_cast<TKEZ*>(ElementOf(kem));
  kemE->SWGL = 99;
  kemE->PSIa = 0.8;
  kemE->PSIb = 0.4;
  TCadShape* kes = m.AddComponent("KES", "S1", 0, 0);
  kes->SetParent(rub);
  static_cast<TKEZ*>(ElementOf(kes))->FWGL = -1;
  (void)node;

  TCollectingRecorder rec;
  TSimulation run(m, rec);
  // Half a year, so the warning about the period closes the rows.
  ASSERT_TRUE(run.SetPeriod(At(2001, 1, 1), At(2001, 7, 1)));
  run.BuildRunLists();
  // The check returns false but still writes every row it finds first.
  EXPECT_FALSE(run.Vorlauf());

  // Computation order: the gauge's net comes with the gauge, the first inflow of the node;
  // then the discharge point's branch upstream first (post-order).
  std::vector<std::vector<std::string>> got;
  for (const auto& r : rec.ErrorRows) got.push_back({r.S1, r.S2, r.S3});
  // One row more or less, or a change of order, fails the comparison.
  const std::vector<std::vector<std::string>> want = {
      {"Fehler!", "R1", "Regendatei nicht gefunden"},
      {"Warnung!", "N1", "Keine Gewässerzuordnung"},
      {"Fehler!", "N1", "SW-Ganglinie fehlt!"},
      {"Fehler!", "N1", "End-Abflussbeiwert PSIe < Anfangs-Abflussbeiwert PSIa"},
      {"Warnung!", "U1", "KÜ undefiniert"},
      {"Fehler!", "S1", "Kein Regenschreiber!"},
      {"Fehler!", "S1", "FW-Ganglinie fehlt!"},
      {"Warnung!", "B1", "BÜ undefiniert"},
      {"Warnung!", "B1", "KÜ undefiniert"},
      {"Hinweis", "E1", "Nachfolger undefiniert"},
      {"Warnung!", "E1", "KÜ undefiniert"},
      {"Warnung!", "E1", "Qvoll < HQ1pnat"},
      {"Warnung!", "Simulationsdauer < 1 Jahr", "Ergebnisse werden hochgerechnet"},
  };
  EXPECT_EQ(got, want);
}

TEST(TSimulation, DischargePointWithoutSlopeStopsTheCheckThere) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model m("Gefaelle", kostra);
  m.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* est = m.AddComponent("EST", "E1", 0, 0);
  auto* e = static_cast<TDischargePoint*>(ElementOf(est));
  e->SOLO = 100;
  // The lower end lies above the upper end.
  e->SOLU = 100.5;  // adverse slope
  e->LEN = 500;
  TCadShape* rub = m.AddComponent("RUB", "B1", 0, 0);
  rub->SetParent(est);
  TCollectingRecorder rec;
  TSimulation run(m, rec);
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 7, 1), {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->Status, TRunStatus::SetupFailed);
  ASSERT_EQ(outcome->Notices.size(), 1u);
  // The notice joins the texts into one line, with "Kein" capitalised where the error row has
  // "kein".
  EXPECT_EQ(outcome->Notices[0], "Fehler!E1 : Kein Gefälle oder Gegengefälle. Abbruch!");
  EXPECT_TRUE(HasRow(rec.ErrorRows, "Fehler!", "E1", "kein Gefälle oder Gegengefälle. Abbruch!"));
  // The check ends at the discharge point: the structure before it was checked, the
  // period check after the elements is not reached.
  EXPECT_TRUE(HasRow(rec.ErrorRows, "Warnung!", "B1", "BÜ undefiniert"));
  EXPECT_FALSE(HasRow(rec.ErrorRows, "Warnung!", "Simulationsdauer < 1 Jahr",
                      "Ergebnisse werden hochgerechnet"));
}

TEST(TSimulation, DamagedRainFileStopsTheSetUpWithItsMessage) {
  // The directory name carries the process id, so test processes running at the same time do not
  // write the same file.
  const fs::path dir = (fs::temp_directory_path() / ("lomira_simulation_test_" + std::to_string(::getpid())));
  fs::create_directories(dir);
  const fs::path file = dir / "damaged.REG";
  // A header line followed by a line that holds no date.
  std::ofstream(file, std::ios::binary) << "4711 ??Teststation\r\nkein Datum\r\n\r\n";
  TProject p(file);
  TTestHooks hooks;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 2), {});
  // A damaged rain file makes Run return an error rather than an outcome with a status; no step
  // runs and no run end is recorded.
  ASSERT_FALSE(outcome);
  EXPECT_FALSE(outcome.error().message.empty());
  EXPECT_EQ(p.probe->steps, 0);
  EXPECT_EQ(rec.RunEnds, 0);
}

// --- clock --------------------------------------------------------------------------------

TEST(TSimulation, ClockStartsTheDayBeforeAndBalanceOpensExactlyAtTheStart) {
  // A dry file from 1 December, so the day before the period is covered too.
  TProject p(WriteRainFile("clock.REG", At(2000, 12, 1), At(2001, 1, 3), {}));
  TTestHooks hooks;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 2), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  // The clock starts at 00:00 on the day before the start.
  EXPECT_EQ(run.ClockStartSeconds, Sec(2000, 12, 31));
  EXPECT_EQ(p.probe->firstBalanceStep, Sec(2001, 1, 1));
  // With 5-minute steps the last step before the balance starts at 23:55.
  EXPECT_EQ(p.probe->lastStepBeforeBalance, Sec(2000, 12, 31, 23, 55));
  EXPECT_TRUE(HasRow(rec.ReportRows, "Bilanzierungsbeginn", "01.01.01 00:00:00", ""));
  EXPECT_TRUE(HasRow(rec.ReportRows, "Bilanzierungsende", "02.01.01 00:00:00", ""));
  EXPECT_TRUE(HasRow(rec.ReportRows, "erstes Intervall", "31.12.00 00:00:00", ""));
  // Two days of 288 steps; the loop stops when the clock reaches the end.
  EXPECT_EQ(run.Context.StepCount, 576);
  EXPECT_EQ(run.Context.ClockSeconds, Sec(2001, 1, 2));
  // The day before the period fills the stores only: its year gets no year rows; the last
  // (partial) year is closed by the end processing.
  EXPECT_EQ(rec.YearEnds, 1);
  EXPECT_EQ(rec.RunEnds, 1);
  EXPECT_EQ(outcome->Message, "Simulation abgeschlossen");
}

TEST(TSimulation, HundredThousandQuarterMinuteStepsKeepWholeSeconds) {
  TProject p(WriteRainFile("quarter.REG", At(2000, 12, 1), At(2001, 2, 1), {}));
  TTestHooks hooks;
  // 0.25 min makes ChooseStep give 15-second steps, twenty per 5-minute interval.
  hooks.netLimit = 0.25;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 18), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  EXPECT_EQ(run.Context.StepSeconds, 15);
  EXPECT_EQ(run.Context.SubSteps, 20);
  // Seventeen days of the period plus the day before, each of 86400/15 = 5760 steps: 103 680.
  EXPECT_EQ(run.Context.StepCount, 18 * 5760);  // more than 100 000 steps of 15 s
  EXPECT_TRUE(p.probe->clockExact);
  EXPECT_EQ(run.Context.ClockSeconds, Sec(2001, 1, 18));
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", run.Clock()), "18.01.2001 00:00:00");
}

// --- events -------------------------------------------------------------------------------

TEST(TSimulation, EventClosesSixHoursAfterTheLastRain) {
  // Rain from 09:00 to 10:00 (0.6 mm in each 5-minute interval).
  const std::array<int, 12> wet{600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600};
  const fs::path file =
      WriteRainFile("event.REG", At(2001, 1, 1), At(2001, 1, 3), {{At(2001, 1, 1, 9), wet}});
  struct Case {
    const char* what;
    bool runoff;
  };
  // In both cases the rain opens and closes one event period, but only with runoff is an event
  // recorded.
  for (const Case c : {Case{"runoff to 11:30", true}, Case{"rain without runoff", false}}) {
    SCOPED_TRACE(c.what);
    TProject p(file);
    if (c.runoff) {
      p.probe->runoffFrom = Sec(2001, 1, 1, 9);
      p.probe->runoffUntil = Sec(2001, 1, 1, 11, 30);
    }
    TTestHooks hooks;
    TWatchingRecorder rec;
    TSimulation run(p.model, rec, &hooks);
    p.probe->run = &run;
    const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 2), {});
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->Status, TRunStatus::Finished);
    // The last rain step starts at 09:55; the first step more than six hours later is 16:00.
    ASSERT_EQ(rec.eventEndsAt.size(), 1u);
    EXPECT_EQ(rec.eventEndsAt[0], Sec(2001, 1, 1, 16));
    // Twelve intervals of 0.6 mm; the gauge's Duration counts the hour of rain.
    EXPECT_NEAR(p.probe->rainReceived, 7.2, 1e-12);
    const TState& g = ElementOf(p.gauge)->State;
    EXPECT_NEAR(g.BalanceSum.Q, 7.2, 1e-12);
    EXPECT_NEAR(g.BalanceSum.Duration, 1.0, 1e-12);
    if (c.runoff) {
      ASSERT_EQ(run.Events.size(), 1u);
      EXPECT_EQ(DateTimeToSeconds(run.Events[0].Start), Sec(2001, 1, 1, 9));
      EXPECT_EQ(DateTimeToSeconds(run.Events[0].End), Sec(2001, 1, 1, 11, 30));
      // The event spans the runoff, 09:00 to 11:30: 2.5 h.
      EXPECT_DOUBLE_EQ(run.Events[0].Duration, 2.5);
      ASSERT_EQ(rec.closedAt.size(), 1u);
      EXPECT_EQ(rec.closedAt[0], Sec(2001, 1, 1, 16));
    } else {
      EXPECT_TRUE(run.Events.empty());
      EXPECT_TRUE(rec.ClosedEvents.empty());
    }
  }
}

TEST(TSimulation, OpenEventAtTheEndClosesAtTheEnd) {
  // Rain 09:00-09:55, runoff until 11:30, end at 12:00: the event would close at 16:00; it
  // closes at the end instead, with its last runoff as its end, and the run stops there.
  const std::array<int, 12> wet{600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600};
  const fs::path file =
      WriteRainFile("overrun.REG", At(2001, 1, 1), At(2001, 1, 3), {{At(2001, 1, 1, 9), wet}});
  TProject p(file);
  p.probe->runoffFrom = Sec(2001, 1, 1, 9);
  p.probe->runoffUntil = Sec(2001, 1, 1, 11, 30);
  TTestHooks hooks;
  TWatchingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 1, 12), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  ASSERT_EQ(run.Events.size(), 1u);
  // Closed at the end, 12:00, not at 16:00.
  EXPECT_EQ(rec.closedAt[0], Sec(2001, 1, 1, 12));
  EXPECT_EQ(DateTimeToSeconds(run.Events[0].End), Sec(2001, 1, 1, 11, 30));
  EXPECT_EQ(run.Context.ClockSeconds, Sec(2001, 1, 1, 12));
  EXPECT_FALSE(run.Context.EventOpen);
  EXPECT_EQ(rec.RunEnds, 1);
}

TEST(TSimulation, EventThatNeverClosesEndsAtTheEnd) {
  // Runoff in every step: the event is kept up to its last step of runoff before the end.
  const std::array<int, 12> wet{600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const fs::path file =
      WriteRainFile("endless.REG", At(2001, 1, 1), At(2001, 1, 3), {{At(2001, 1, 1, 9), wet}});
  TProject p(file);
  p.probe->runoffForever = true;
  TTestHooks hooks;
  TWatchingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 2), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  EXPECT_EQ(run.Context.ClockSeconds, Sec(2001, 1, 2));
  EXPECT_FALSE(HasRow(rec.ErrorRows, "Warnung!", "Simulationsende",
                      "Ereignis nach 14 Tagen über das Simulationsende hinaus beendet"));
  ASSERT_EQ(run.Events.size(), 1u);
  EXPECT_EQ(DateTimeToSeconds(run.Events[0].Start), Sec(2001, 1, 1, 9));
  // 23:55 is the last step before the end at 00:00.
  EXPECT_EQ(DateTimeToSeconds(run.Events[0].End), Sec(2001, 1, 1, 23, 55));
  EXPECT_FALSE(run.Context.EventOpen);
  EXPECT_EQ(rec.RunEnds, 1);
}

TEST(TSimulation, EndOffTheHourStopsTheLoopThere) {
  // End at 10:20 with 5-minute steps: the last step starts at 10:15; the step at the end
  // belongs to the next period (4 steps of the hour in the balance, not 5).
  const std::array<int, 12> wet{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  const fs::path file =
      WriteRainFile("viertel.REG", At(2001, 1, 1), At(2001, 1, 3), {{At(2001, 1, 1, 10), wet}});
  TProject p(file);
  TTestHooks hooks;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 1, 10, 20), {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(run.Context.ClockSeconds, Sec(2001, 1, 1, 10, 20));
  // The steps at 10:00, 10:05, 10:10 and 10:15, each with 0.1 mm.
  EXPECT_NEAR(p.probe->rainReceived, 4 * 0.1, 1e-12);
}

// --- progress and cancellation --------------------------------------------------------------

TEST(TSimulation, ProgressOncePerDayInPercentOfThePeriod) {
  struct Case {
    const char* what;
    TDateTime start, end;
    std::vector<int> percents;
  };
  // One call per day, the first at midnight of the day before, reporting 0 until the period
  // starts. From noon on 1 January the call at 00:00 on 2 January has 12 of 36 hours behind it: 33
  // after cutting off the fraction.
  const Case cases[] = {
      {"ten days", At(2001, 1, 1), At(2001, 1, 11), {0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"six hours", At(2001, 1, 1), At(2001, 1, 1, 6), {0, 0}},
      {"a day and a half from noon", At(2001, 1, 1, 12), At(2001, 1, 3), {0, 0, 33}},
  };
  const fs::path file = WriteRainFile("progress.REG", At(2000, 12, 1), At(2001, 2, 1), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProject p(file);
    TTestHooks hooks;
    TCollectingRecorder rec;
    TSimulation run(p.model, rec, &hooks);
    p.probe->run = &run;
    std::vector<int> percents;
    std::vector<TDateTime> clocks;
    const auto outcome = run.Run(c.start, c.end, [&](TDateTime clock, int percent) {
      percents.push_back(percent);
      clocks.push_back(clock);
      return true;
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Status, TRunStatus::Finished);
    EXPECT_EQ(percents, c.percents);
    ASSERT_FALSE(clocks.empty());
    // The first progress point is midnight of the day before the period.
    EXPECT_EQ(clocks[0], DateOf(c.start) - 1.0);
  }
}

TEST(TSimulation, CancellingOnTheFirstDayLeavesNoResults) {
  const std::array<int, 12> wet{600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600};
  const fs::path file =
      WriteRainFile("cancel.REG", At(2000, 12, 1), At(2001, 12, 31), {{At(2000, 12, 31, 9), wet}});
  struct Case {
    const char* what;
    int cancelAtCall;  // 1 = the first progress point (start of the first simulated day)
    int64_t steps;
    std::size_t events;  // the day before the period has an event, closed at 16:00
  };
  // The callback returns false at call cancelAtCall. The first case cancels before any step; the
  // second after the 288 steps of the day before, whose event (runoff 09:00 to 10:00) closed at
  // 16:00 and is kept.
  for (const Case c : {Case{"first progress point", 1, 0, 0}, Case{"second day", 2, 288, 1}}) {
    SCOPED_TRACE(c.what);
    TProject p(file);
    p.probe->runoffFrom = Sec(2000, 12, 31, 9);
    p.probe->runoffUntil = Sec(2000, 12, 31, 10);
    TTestHooks hooks;
    TCollectingRecorder rec;
    TSimulation run(p.model, rec, &hooks);
    p.probe->run = &run;
    int calls = 0;
    const auto outcome = run.Run(At(2001, 1, 1), At(2002, 1, 1),
                                 [&](TDateTime, int) { return ++calls < c.cancelAtCall; });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Status, TRunStatus::Cancelled);
    EXPECT_TRUE(outcome->Message.empty());
    EXPECT_EQ(run.Context.StepCount, c.steps);
    EXPECT_EQ(rec.ClosedEvents.size(), c.events);
    EXPECT_EQ(rec.YearEnds, 0);
    EXPECT_EQ(rec.RunEnds, 0);
    EXPECT_EQ(rec.Assessments, 0);
    ASSERT_GE(rec.ReportRows.size(), 2u);
    // The report of a cancelled run holds an empty row and the abort row.
    EXPECT_TRUE(HasRow(rec.ReportRows, "", "", ""));
    EXPECT_TRUE(HasRow(rec.ReportRows, "Abbruch!", "Simulation abgebrochen", ""));
  }
}

TEST(TSimulation, DryDaysAllocateNothing) {
  TProject p(WriteRainFile("dry.REG", At(2000, 12, 1), At(2001, 2, 1), {}));
  TTestHooks hooks;
  TCollectingRecorder rec;
  TSimulation run(p.model, rec, &hooks);
  p.probe->run = &run;
  long atFirst = -1;
  long atLast = -1;
  int calls = 0;
  const auto outcome = run.Run(At(2001, 1, 1), At(2001, 1, 5), [&](TDateTime, int) {
    const long now = gAllocations;
    if (++calls == 2) atFirst = now;  // from the start of the balance period
    atLast = now;
    return true;
  });
  ASSERT_TRUE(outcome);
  // The day before and four days: five calls. atFirst is taken on 1 January and atLast on 4
  // January, three simulated days apart.
  ASSERT_EQ(calls, 5);
  EXPECT_EQ(atLast - atFirst, 0) << "steps of three simulated days allocated memory";
}

}  // namespace
}  // namespace lomira
