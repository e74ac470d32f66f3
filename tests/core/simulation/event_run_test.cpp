// Re-runs of a part of the long-term period (event view, calibration aid) and the animation
// recording, on the example project and on small hand-made series.
#include "simulation/event_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/datetime.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "example_session.h"
#include "simulation/animation.h"
#include "simulation/calibration.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "simulation/run_control.h"
#include "views/event_view.h"

// Defined with the replaced operator new in rain_series_test.cpp.
extern std::atomic<long> gAllocations;

namespace lomira {
namespace {

namespace fs = std::filesystem;

TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return *EncodeDateTime(y, m, d, h, n, 0); }
int64_t Sec(int y, int m, int d, int h = 0, int n = 0) { return DateTimeToSeconds(At(y, m, d, h, n)); }

class ExampleRun : public ExampleSession {
 protected:
  fs::path ProjectFolder() const { return Example().parent_path(); }

  // The long-term run with the chosen component's values of one group recorded at every step.
  TEventRecording LongTermRecording(const std::string& component, bool graph, int group,
                                    TDateTime from, TDateTime to,
                                    std::vector<TEreignis>* events = nullptr) {
    TElement* e = FindRunComponent(*model_, component);
    EXPECT_NE(e, nullptr);
    TEventRecording recording(EventKindOf(*e), graph, group, from, to);
    TErrorRowRecorder recorder;
    TProbeHooks hooks(e, recording, DateTimeToSeconds(from), DateTimeToSeconds(to));
    TSimulation run(*model_, recorder, &hooks);
    run.ProjectFolder = ProjectFolder();
    auto outcome = run.Run(from, to, {});
    EXPECT_TRUE(outcome && outcome->Status == TRunStatus::Finished);
    if (events) *events = run.Events;
    return recording;
  }

};

// The event re-run gives, at every step of the event and its follow-up day, the values the
// long-term run computed at that step, to the bit: it runs the long-term run's own loop from
// the long-term start, so the state entering the event is the long-term run's state
// (routing cascades, wetting, structure storage and river included, which the per-event start
// conditions alone do not hold).
TEST_F(ExampleRun, EventReRunMatchesTheLongTermRunBitForBit) {
  const TDateTime from = At(2019, 6, 1), to = At(2019, 8, 1);
  struct TCase {
    const char* component;
    bool graph;
    int group;
  };
  const TCase cases[] = {
      {"RÜB Marktplatz", false, 0},  // inflow: Q and six concentrations
      {"RÜB Marktplatz", false, 4},  // storage
      {"Einleitung Schwarzbach", false, 0},
      {"Altstadt", true, 7},  // depression storage
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " group " + std::to_string(c.group));
    std::vector<TEreignis> events;
    const TEventRecording whole = LongTermRecording(c.component, c.graph, c.group, from, to, &events);
    ASSERT_GE(events.size(), 3u);
    const TEreignis& event = events[2];  // a later event: the state entering it matters
    TElement* e = FindRunComponent(*model_, c.component);
    TEventRecording replay(EventKindOf(*e), c.graph, c.group, event.Start, event.End + 1);
    auto outcome = ReplayPeriod(*model_, ProjectFolder(),
                                EventReplay(from, to, event, 1, c.component), replay);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->Status, TRunStatus::Finished);
    // Rows from the event start to its end + 1 day, one per 5-minute step.
    const int64_t first = DateTimeToSeconds(event.Start);
    const int64_t last = DateTimeToSeconds(event.End) + 86400;
    ASSERT_EQ(replay.RowCount(), static_cast<std::size_t>((last - first) / 300 + 1));
    std::size_t offset = 0;
    while (offset < whole.RowCount() && DateTimeToSeconds(whole.Time(offset)) < first) ++offset;
    ASSERT_LT(offset + replay.RowCount(), whole.RowCount());
    bool anyNonZero = false;
    for (std::size_t r = 0; r < replay.RowCount(); ++r) {
      ASSERT_EQ(DateTimeToSeconds(replay.Time(r)), DateTimeToSeconds(whole.Time(offset + r)));
      for (std::size_t k = 0; k < replay.Columns().size(); ++k) {
        const double a = replay.Value(r, k), b = whole.Value(offset + r, k);
        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << "row " << r << " column " << k;
        anyNonZero = anyNonZero || a != 0;
      }
    }
    EXPECT_TRUE(anyNonZero);
  }
}

TEST_F(ExampleRun, FollowUpDaysSetTheEndOfTheWatchedPeriod) {
  const TDateTime from = At(2019, 6, 1), to = At(2019, 7, 1);
  TReplayOutcome outcome;
  auto events = RunForEvents(*model_, ProjectFolder(), from, to, outcome);
  ASSERT_TRUE(events);
  ASSERT_FALSE(events->empty());
  const TEreignis& last = events->back();
  for (int days : {0, 30}) {
    SCOPED_TRACE(days);
    TEventRecording rec(TEventKind::Structure, false, 0, last.Start, last.End + days);
    auto r = ReplayPeriod(*model_, ProjectFolder(),
                          EventReplay(from, to, last, days, "RÜB Marktplatz"), rec);
    ASSERT_TRUE(r);
    ASSERT_GT(rec.RowCount(), 0u);
    EXPECT_EQ(DateTimeToSeconds(rec.Time(0)), DateTimeToSeconds(last.Start));
    // 0 days: the last row is the event's end; 30 days reach past the long-term end.
    EXPECT_EQ(DateTimeToSeconds(rec.Time(rec.RowCount() - 1)),
              DateTimeToSeconds(last.End) + days * 86400);
  }
}

TEST_F(ExampleRun, UnknownComponentIsRefusedWithAMessage) {
  TEventRecording rec(TEventKind::Other, false, 0, At(2019, 6, 1), At(2019, 6, 2));
  TReplayRequest request;
  request.RunStart = request.From = At(2019, 6, 1);
  request.RunEnd = request.To = At(2019, 6, 2);
  request.Component = "gibt es nicht";
  auto r = ReplayPeriod(*model_, ProjectFolder(), request, rec);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("gibt es nicht"), std::string::npos);
}

// The calibration run applies the checks of every run: a gauge whose rain file is missing
// stops it with the run's messages.
TEST_F(ExampleRun, CalibrationAppliesThePreRunChecks) {
  auto measured = ParseMeasuredSeries("T;Q\n01.06.2019 00:00:00;1\n01.06.2019 01:00:00;2\n", 2026);
  ASSERT_TRUE(measured);
  auto ok = RunCalibration(*model_, ProjectFolder(), "RÜB Marktplatz", *measured);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Outcome.Status, TRunStatus::Finished);
  EXPECT_EQ(ok->Computed.Size(), 13u);  // 00:00 … 01:00 in 5-minute steps

  // A project folder whose "../Regen" does not exist: the rain file is missing.
  const fs::path elsewhere = folder_ / "ohne" / "Regen";
  fs::create_directories(elsewhere);
  auto bad = RunCalibration(*model_, elsewhere, "RÜB Marktplatz", *measured);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->Outcome.Status, TRunStatus::SetupFailed);
  ASSERT_GE(bad->Outcome.Messages.size(), 2u);
  EXPECT_NE(bad->Outcome.Messages.front().find("Regendatei nicht gefunden"), std::string::npos);
  EXPECT_EQ(bad->Outcome.Messages.back(), kSetupFailedMessage);
}

// A computed series saved and read back as the measured one gives VOL 0, REFF 1, SA 0.
TEST_F(ExampleRun, SavedComputedSeriesReadBackMatchesItself) {
  auto period = ParseMeasuredSeries("T;Q\n10.07.2019 00:00:00;1\n13.07.2019 00:00:00;1\n", 2026);
  ASSERT_TRUE(period);
  auto first = RunCalibration(*model_, ProjectFolder(), "RÜB Marktplatz", *period);
  ASSERT_TRUE(first);
  auto again = ParseMeasuredSeries(MeasuredSeriesText(first->Computed), 2026);
  ASSERT_TRUE(again);
  const TCalibrationMeasures m = CompareSeries(*again, first->Computed);
  EXPECT_EQ(m.VOL, 0.0);
  EXPECT_EQ(m.REFF, 1.0);
  EXPECT_EQ(m.SA, 0.0);
}

TEST_F(ExampleRun, AnimationRecordingSurvivesSaveAndLoad) {
  TDataModule2 store;
  TRunControl control(store);
  control.SetAnimationObject("RÜB Marktplatz");
  auto outcome = control.Run(*model_, ProjectFolder(), At(2019, 7, 1), At(2019, 7, 3));
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  const TAnimationRecording& rec = store.Animation;
  // From the day before the start (the run's first step) to the end: 3 days of 288 steps.
  ASSERT_EQ(rec.Size(), 3u * 288u);
  EXPECT_EQ(rec.Seconds(0), Sec(2019, 6, 30));
  EXPECT_EQ(rec.Kind(), TAnimationKind::Structure);
  EXPECT_GT(rec.MaxQ(), 0.0);
  // Flows balance: inflow = throttle + overflow + what the storage took (l/s), step by step
  // within float rounding, so the fields are not mixed up.
  for (std::size_t r = 1; r < rec.Size(); ++r) {
    const double stored = (rec.Value(r, 4) - rec.Value(r - 1, 4)) * 1000.0 / 300.0;
    const double out = rec.Value(r, 1) + rec.Value(r, 2) + rec.Value(r, 3) + stored;
    ASSERT_NEAR(rec.Value(r, 0), out, 1e-3 * (1 + rec.Value(r, 0))) << r;
  }

  const std::string set = (folder_ / "Lauf.S21").string();
  ASSERT_TRUE(SaveResults(store, set));
  TDataModule2 loaded;
  auto info = LoadResults(loaded, set);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->FailedTables.empty()) << info->Message;
  EXPECT_TRUE(info->HasAnimation);
  EXPECT_EQ(info->AnimationName.value_or(""), "RÜB Marktplatz");
  EXPECT_EQ(loaded.Animation.Name(), "RÜB Marktplatz");
  ASSERT_EQ(loaded.Animation.Size(), rec.Size());
  EXPECT_EQ(loaded.Animation.Kind(), TAnimationKind::Structure);
  for (std::size_t r = 0; r < rec.Size(); ++r) {
    ASSERT_EQ(loaded.Animation.Seconds(r), rec.Seconds(r));
    for (int f = 0; f < TAnimationRecording::kFields; ++f) {
      ASSERT_EQ(loaded.Animation.Value(r, f), rec.Value(r, f)) << r << " " << f;
    }
  }
  EXPECT_EQ(info->AnimationMax, rec.MaxQ());
  // The table itself never holds the rows.
  EXPECT_EQ(loaded.Table("CDSAnimation").TotalCount(), 0);
}

// --- without a run -----------------------------------------------------------------------------

TEST(AnimationRecording, TwentyEightYearsAtFiveMinutesFitInAHundredMegabytes) {
  // 28 years of 365.25 days at 5 minutes: 28 × 365.25 × 288 = 2 945 376 rows of five floats
  // (20 bytes) = 58.9 MB, and no time per row while the steps are regular.
  TAnimationRecording rec;
  rec.Reset("RÜB", "RUB", TAnimationKind::Structure);
  const std::size_t rows = 2945376;
  rec.Reserve(rows);
  const long before = gAllocations.load();
  const double v[5] = {1, 2, 3, 4, 5};
  const int64_t start = Sec(1993, 1, 1);
  for (std::size_t i = 0; i < rows; ++i) rec.Append(start + static_cast<int64_t>(i) * 300, v);
  EXPECT_EQ(gAllocations.load(), before);  // appending within the reserve does not allocate
  EXPECT_LT(rec.MemoryBytes(), 100u * 1000u * 1000u);
  EXPECT_EQ(rec.MemoryBytes(), rows * 20);
  EXPECT_EQ(rec.Seconds(rows - 1), Sec(1993, 1, 1) + static_cast<int64_t>(rows - 1) * 300);
}

TEST(AnimationRecording, IrregularTimesAreKept) {
  TAnimationRecording rec;
  rec.Reset("Netz", "KEM", TAnimationKind::Other);
  const double v[2] = {1.5, 0.25};
  for (int64_t t : {1000, 1300, 1600, 2200, 2210}) rec.Append(t, v);
  ASSERT_EQ(rec.Size(), 5u);
  EXPECT_EQ(rec.Seconds(2), 1600);
  EXPECT_EQ(rec.Seconds(3), 2200);
  EXPECT_EQ(rec.Seconds(4), 2210);
  EXPECT_EQ(rec.Value(4, 1), 0.25);
  EXPECT_EQ(rec.Value(4, 2), 0.0);  // not filled for this kind
}

TEST(AnimationRecording, DamagedPacketLeavesTheRecordingEmpty) {
  TAnimationRecording rec;
  rec.Reset("Netz", "KEM", TAnimationKind::Other);
  const std::string bad =
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Q\" fieldtype=\"r8\"/></FIELDS>"
      "</METADATA><ROWDATA><ROW Zeit=\"43000\" Q=\"1\"/><ROW Zeit=\"43001\" Q=\"x1\"/>"
      "</ROWDATA></DATAPACKET>";
  auto r = rec.ReadPacket(bad, "Lauf_CDSAnimation.xml");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Zeile 2"), std::string::npos);
  EXPECT_EQ(rec.Size(), 0u);
  EXPECT_FALSE(rec.ReadPacket("<DATAPACKET><ROWDATA><ROW Zeit=\"1\"", "f.xml"));
}

TEST(AnimationPlayer, WindowTicksAndEdges) {
  TAnimationRecording rec;
  rec.Reset("Netz", "KEM", TAnimationKind::Other);
  for (int i = 0; i < 30; ++i) {
    const double v[2] = {double(i), 0};
    rec.Append(i * 300, v);
  }
  // 5-minute steps: round(120 / 5) = 24 records in the two-hour window.
  TAnimationPlayer player(rec, 5);
  EXPECT_EQ(player.WindowLength(), 24u);
  EXPECT_EQ(player.WindowFirst(), 0u);
  EXPECT_EQ(player.WindowEnd(), 24u);
  // Backwards from the first window stays at the first record.
  player.StepBackward();
  EXPECT_EQ(player.WindowFirst(), 0u);
  // Forwards: six ticks reach the end (records 24..29), the seventh stops.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(player.StepForward());
  EXPECT_EQ(player.WindowFirst(), 6u);
  EXPECT_EQ(player.WindowEnd(), 30u);
  EXPECT_FALSE(player.StepForward());
  // A backward tick moves the window back by one record.
  player.StepBackward();
  EXPECT_EQ(player.WindowFirst(), 5u);
  EXPECT_EQ(player.WindowEnd(), 29u);
  // Scale bar: round(60 × 29 ÷ 100) + 1 = round(17.4) + 1 = 18; position 0 lets the axis
  // scale itself.
  EXPECT_EQ(player.AxisMaximum(60), 18.0);
  EXPECT_EQ(player.AxisMaximum(0), 0.0);
  EXPECT_EQ(TAnimationPlayer::TimerInterval(1000), 1);
  EXPECT_EQ(TAnimationPlayer::TimerInterval(1), 1000);

  // A recording shorter than the window shows all of it and stops at once.
  TAnimationRecording shortRec;
  shortRec.Reset("Netz", "KEM", TAnimationKind::Other);
  const double v[2] = {1, 0};
  for (int i = 0; i < 5; ++i) shortRec.Append(i * 60, v);
  TAnimationPlayer shortPlayer(shortRec, 1);  // 120 records in the window
  EXPECT_EQ(shortPlayer.WindowEnd(), 5u);
  EXPECT_FALSE(shortPlayer.StepForward());
}

// --- the measured series and the measures ----------------------------------------------------

TEST(MeasuredSeries, ReadsGoodFilesAndRefusesDamagedOnes) {
  struct TCase {
    const char* text;
    const char* error;  // nullptr: reads
  };
  const TCase cases[] = {
      {"", "leere Messwert-Datei"},
      {"T;Qx\n01.06.2019 00:00;1\n", "ungültige Messwert-Datei"},
      {"T;Q\n01.06.2019 00:00;1\n01.06.2019 00:10;zwei\n", "Ungültiger Eintrag in Zeile 2 der Messwert-Datei"},
      {"T;Q\n01.06.2019 00:00;1\n31.06.2019 00:10;2\n", "Ungültiger Eintrag in Zeile 2 der Messwert-Datei"},
      {"T;Q\n01.06.2019 00:00 1\n", "Ungültiger Eintrag in Zeile 1 der Messwert-Datei"},
      {"T;Q\n01.06.2019 00:10;1\n01.06.2019 00:00;1\n", "Ungültiger Eintrag in Zeile 2 der Messwert-Datei"},
      {"T;Q\r\n01.06.2019 00:00;1,5\r\n01.06.2019 00:10;2.5\r\n", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = ParseMeasuredSeries(c.text, 2026);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, c.error);
    } else {
      ASSERT_TRUE(r);
      ASSERT_EQ(r->Series.Size(), 2u);
      EXPECT_EQ(r->Series.Flow[0], 1.5);
      EXPECT_EQ(r->Series.Flow[1], 2.5);
      EXPECT_EQ(r->Mean, 2.0);
      // Sum line: 0, then 1.5 l/s × 600 s = 0.9 m³.
      EXPECT_EQ(r->Series.Sum[0], 0.0);
      EXPECT_NEAR(r->Series.Sum[1], 0.9, 1e-12);
    }
  }
  // Only the head line: no points, mean 0.
  auto onlyHead = ParseMeasuredSeries("T;Q\n", 2026);
  ASSERT_TRUE(onlyHead);
  EXPECT_EQ(onlyHead->Series.Size(), 0u);
  EXPECT_EQ(onlyHead->Mean, 0.0);
}

TEST(MeasuredSeries, DamagedFileLeavesItUnchanged) {
  const fs::path file = fs::temp_directory_path() / ("lomira_mgl_" + std::to_string(::getpid()) + ".MGL");
  const std::string text = "T;Q\n01.06.2019 00:00;1\nkaputt\n";
  { std::ofstream(file, std::ios::binary) << text; }
  auto r = ReadMeasuredSeries(file.string(), 2026);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Ungültiger Eintrag in Zeile 2 der Messwert-Datei"), std::string::npos);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), text);
  fs::remove(file);
}

// Hand computation. Measured every 10 minutes: 0:00 → 10, 0:10 → 30, 0:20 → 20 l/s;
// mean 20. Computed every 5 minutes: 10, 20, 40, 30, 20 l/s at 0:00 … 0:20.
// Computed at the measured times: 10, 40, 20 (no interpolation needed at 0:00, 0:10, 0:20).
//   Σ(Qm − Qc)² = 0 + 100 + 0 = 100; Σ(Qm − mean)² = 100 + 100 + 0 = 200; REFF = 1 − 0.5 = 0.5.
// Pairing by index would compare 30 with 20 and 20 with 40 (REFF = 1 − 500/200 = −1.5).
// Sums: measured 0.6 × (10 + 30) = 24 m³ (600 s per interval: 10 l/s → 6 m³);
//   computed 0.3 × (10 + 20 + 40 + 30) = 30 m³. VOL = (30 − 24) / 24 = 0.25.
// SA = (40 − 30) / 30 = 1/3.
TEST(CalibrationMeasures, ComparedAtTheMeasuredTimes) {
  TMeasuredSeries m;
  for (auto [t, q] : {std::pair{0, 10.0}, {600, 30.0}, {1200, 20.0}}) m.Series.Add(t, q);
  m.Mean = 20;
  THydrograph c;
  for (auto [t, q] : {std::pair{0, 10.0}, {300, 20.0}, {600, 40.0}, {900, 30.0}, {1200, 20.0}}) {
    c.Add(t, q);
  }
  const TCalibrationMeasures r = CompareSeries(m, c);
  EXPECT_NEAR(r.REFF, 0.5, 1e-12);
  EXPECT_NEAR(r.VOL, 0.25, 1e-12);
  EXPECT_NEAR(r.SA, 1.0 / 3.0, 1e-12);
  EXPECT_EQ(FormatMeasure(r.SA), "0,333");

  // Between computed points the flow is interpolated: at 0:07:30 halfway from 20 to 40.
  EXPECT_DOUBLE_EQ(c.FlowAt(450), 30.0);

  // A single measured point: the sum line is one point at 0, VOL 0 by the safe reciprocal.
  TMeasuredSeries one;
  one.Series.Add(0, 5);
  one.Mean = 5;
  EXPECT_EQ(CompareSeries(one, c).VOL, 0.0);
}

}  // namespace
}  // namespace lomira
