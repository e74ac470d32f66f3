// Control scripts in a simulation run: the pre-run check, the scripts in the steps, SHOW and
// failures during the run.
#include "simulation/script_runner.h"

#include "model/discharge_point.h"
#include "model/structures.h"
namespace lomira {
using TDischargePointForScripts = TEST;
}

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "simulation/simulation.h"

#include "../script_project.h"

// Defined with the replaced operator new in rain_series_test.cpp.
extern std::atomic<long> gAllocations;

namespace lomira {
namespace {

namespace fs = std::filesystem;

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day).value(); }

bool HasRow(const std::vector<TCollectingRecorder::TRow>& rows, const std::string& s1,
            const std::string& s2, const std::string& s3) {
  for (const auto& r : rows) {
    if (r.S1 == s1 && r.S2 == s2 && r.S3 == s3) return true;
  }
  return false;
}

// Volumes of the balance period of a tank, m³.
struct TTankBalance {
  double inflow = 0, throttle = 0, overflow = 0, stored = 0;
};

TTankBalance RunTank(TScriptProject& p) {
  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 3), {});
  EXPECT_TRUE(outcome);
  if (outcome) {
    EXPECT_EQ(outcome->Status, TRunStatus::Finished);
  }
  TTankBalance b;
  b.inflow = p.tank->State.BalanceSum.Q;
  b.throttle = p.tank->Outflow.BalanceSum.Q;
  b.overflow = p.tank->OverflowBU->State.BalanceSum.Q + p.tank->OverflowKU->State.BalanceSum.Q;
  b.stored = p.tank->Storage.Current.Q;
  return b;
}

TEST(ScriptRun, RaisingTheThrottleDuringRainMovesOverflowIntoTheThrottle) {
  TScriptProject plain;
  const TTankBalance without = RunTank(plain);

  TScriptProject scripted;
  scripted.SetScript(*scripted.tank, {"begin",
                                      "  if ZUFLUSS('SELF') > 1 then QD := 3 * DROSSEL('SELF')",
                                      "  else QD := DROSSEL('SELF')",
                                      "end"});
  const TTankBalance with = RunTank(scripted);

  // The script does not touch the net: the same rain reaches the tank, and the tank is empty
  // again at the end of both runs.
  ASSERT_GT(without.inflow, 500.0);
  EXPECT_NEAR(with.inflow, without.inflow, 1e-9);
  EXPECT_NEAR(without.stored, 0.0, 1e-9);
  EXPECT_NEAR(with.stored, 0.0, 1e-9);
  for (const TTankBalance& b : {without, with}) {
    EXPECT_NEAR(b.throttle + b.overflow, b.inflow, 1e-6);
  }
  // Three times the throttle while it rains: far more leaves through the throttle, the same
  // amount less through the overflows.
  EXPECT_GT(with.throttle, without.throttle * 1.5);
  EXPECT_LT(with.overflow, without.overflow - 100.0);
  EXPECT_NEAR(with.throttle - without.throttle, without.overflow - with.overflow, 1e-6);
  // After the run the script has set the design throttle again (dry weather at the end).
  EXPECT_EQ(scripted.tank->QD, 20.0);
}

TEST(ScriptRun, FaultyScriptsStopThePreRunCheck) {
  struct Case {
    const char* script;
    const char* row;     // text of the "Fehler!" row
    const char* detail;  // the "Hinweis" row that follows it
  } cases[] = {
      {"if x x := 1", "Script fehlerhaft!", "Fehler in Zeile 1 Spalte 6: erwartet: \"then\""},
      {"x := 'a' * 2", "Script: Funktionsname / Argument", "'a' ist kein gültiger Gleitkommawert"},
      {"x := INHALT('fehlt') + 1", "Script: Funktionsname / Argument",
       "'NULL' ist kein gültiger Gleitkommawert"},
      // An unknown function is refused by the syntax check.
      {"x := GIBTESNICHT(Netz)", "Script fehlerhaft!",
       "Fehler in Zeile 1 Spalte 6: unbekannte Funktion \"GIBTESNICHT\""},
      {"while 1 do x := x + 1", "Script: Rechenzeit überschritten",
       "Script von \"Becken\": Rechenzeit des Scripts überschritten (nach 10000 Rechenschritten "
       "abgebrochen, Endlosschleife?)"},
      // A throttle outflow outside the field's range (0 to 100000000 l/s) ends the test run.
      {"QD := -1000", "Script: unzulässiger Wert", "QD = -1000 l/s, zulässig 0 bis 100000000 l/s"},
      {"DKL := '0,-5,100,-5'", "Script: unzulässiger Wert",
       "DKL = -5 l/s, zulässig 0 bis 100000000 l/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TScriptProject p;
    p.model.Interpreter.Limits().maxSteps = 10000;
    p.SetScript(*p.tank, {c.script});
    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 3), {});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Status, TRunStatus::SetupFailed);
    EXPECT_EQ(outcome->Message, kSetupFailedMessage);
    EXPECT_TRUE(HasRow(rec.ErrorRows, "Fehler!", "Becken", c.row));
    EXPECT_TRUE(HasRow(rec.ErrorRows, "Hinweis", c.detail, "Becken"));
    EXPECT_TRUE(p.tank->Code.empty());
    EXPECT_EQ(rec.RunEnds, 0);
  }
}

TEST(ScriptRun, TestRunSeesTheModelAndLeavesNoTraceInTheFlows) {
  TScriptProject p;
  // The global store starts every run empty.
  p.model.CurrentNet()->ScriptVariables.Set("_ALT", TbbValue::Integer(7));
  p.SetScript(*p.tank, {"begin _v := VOLUMEN('SELF'); _d := DROSSEL('becken');",
                        "  _n := INHALT('nicht vorhanden'); _c := _alt + 1; QD := 999 end"});
  // A discharge point without throttling keeps its unlimited throttle outflow.
  TCadShape* estShape = p.model.AddComponent("EST", "Auslass", 40, 0);
  auto* est = static_cast<TDischargePointForScripts*>(ElementOf(estShape));
  est->SOLO = 101;
  est->SOLU = 100;
  est->LEN = 1000;
  est->QM = 5;
  p.SetScript(*est, {"QD := 1"});

  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  ASSERT_TRUE(run.SetPeriod(Day(2003, 6, 1), Day(2003, 6, 3)));
  run.BuildRunLists();
  ASSERT_TRUE(run.Vorlauf());

  TbbVariables& globals = p.model.CurrentNet()->ScriptVariables;
  auto text = [&](const char* name) {
    const TbbValue* v = globals.Find(name);
    return v ? ScriptToText(*v, p.model.Interpreter.Locale()) : std::string("<fehlt>");
  };
  EXPECT_EQ(text("_V"), "100");
  EXPECT_EQ(text("_D"), "20");
  EXPECT_EQ(text("_N"), "NULL");
  EXPECT_EQ(text("_C"), "1");
  EXPECT_EQ(p.tank->QD, 20.0);
  EXPECT_EQ(est->QD, kUnthrottledOutflow);
  EXPECT_FALSE(p.tank->Code.empty());
  EXPECT_EQ(run.Context.Scripts, &run.Scripts());
}

TEST(ScriptRun, LaterComponentsAnswerWithTheirLastCompletedStep) {
  // Netz -> Vorbecken -> Becken. Vorbecken's script runs before Becken has received this
  // step's inflow; it must see Becken's inflow of the step before, which Becken's own script
  // noted at the end of that step.
  TScriptProject p;
  TCadShape* pre = p.model.AddComponent("RUB", "Vorbecken", 25, 0);
  p.netShape->SetParent(pre);
  pre->SetParent(p.tankShape);
  pre->SetGEW(p.node);
  pre->SetKUE(p.node);
  auto* preTank = static_cast<TBauwerk*>(ElementOf(pre));
  preTank->V = 10;
  preTank->QM = 1000;
  p.SetScript(*preTank, {"begin if _zuletzt > 1 then _n := _n + 1;",
                         "  _abweichung := _abweichung + ABS(ZUFLUSS('Becken') - _zuletzt) end"});
  p.SetScript(*p.tank, {"_zuletzt := ZUFLUSS('SELF')"});
  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 3), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  TbbVariables& globals = p.model.CurrentNet()->ScriptVariables;
  const TScriptLocale& loc = p.model.Interpreter.Locale();
  EXPECT_GT(ScriptToNumber(*globals.Find("_N"), loc), 12.0);
  EXPECT_NEAR(ScriptToNumber(*globals.Find("_ABWEICHUNG"), loc), 0.0, 1e-9);
}

TEST(ScriptRun, ScriptFailingDuringTheRunStopsItNamingTheComponent) {
  // Each script is dry in the pre-run check and fails at the first step with rain (10:00).
  const struct {
    const char* script;
    const char* row;      // text of the "Fehler!" row
    const char* message;  // the run's message: component and time, then what went wrong
  } cases[] = {
      {"while ZUFLUSS('SELF') > 1 do x := x + 1", "Script: Rechenzeit überschritten",
       "Script von \"Becken\": Rechenzeit des Scripts überschritten (nach 10000 Rechenschritten "
       "abgebrochen, Endlosschleife?), Simulationszeit 01.06.03 10:00:00"},
      {"if ZUFLUSS('SELF') > 1 then QD := -5", "Script: unzulässiger Wert",
       "Script von \"Becken\" fehlerhaft, Simulationszeit 01.06.03 10:00:00: QD = -5 l/s, "
       "zulässig 0 bis 100000000 l/s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TScriptProject p;
    p.model.Interpreter.Limits().maxSteps = 10000;
    p.SetScript(*p.tank, {c.script});
    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 3), {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().component, "Becken");
    EXPECT_EQ(outcome.error().message, c.message);
    EXPECT_TRUE(HasRow(rec.ErrorRows, "Fehler!", "Becken", c.row));
    EXPECT_TRUE(HasRow(rec.ReportRows, "Abbruch!", "Simulation abgebrochen", ""));
    EXPECT_EQ(rec.RunEnds, 0);
    EXPECT_EQ(rec.YearEnds, 0);
  }
}

TEST(ScriptRun, ShowTextsGoToTheReportUpToTheCap) {
  {
    SCOPED_TRACE("one hour a day");
    TScriptProject p;
    p.SetScript(*p.tank, {"if HOUROF(ZEIT) = 10 then SHOW(MINUTEOF(ZEIT))"});
    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 2), {});
    ASSERT_TRUE(outcome);
    // 31 May (the day before the period) and 1 June, twelve steps each.
    ASSERT_EQ(run.Scripts().ShowTexts().size(), 24u);
    EXPECT_TRUE(HasRow(rec.ReportRows, "Becken", "0", "31.05.03 10:00:00"));
    EXPECT_TRUE(HasRow(rec.ReportRows, "Becken", "55", "01.06.03 10:55:00"));
    EXPECT_EQ(run.Scripts().DroppedShowTexts(), 0u);
  }
  {
    SCOPED_TRACE("every step");
    TScriptProject p;
    p.SetScript(*p.tank, {"SHOW('Schritt')"});
    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    const auto outcome = run.Run(Day(2003, 6, 1), Day(2003, 6, 4), {});
    ASSERT_TRUE(outcome);
    // The test run and four days of 288 steps: 1153 texts.
    EXPECT_EQ(run.Scripts().ShowTexts().size(), TScriptRunner::kMaxShowTexts);
    EXPECT_EQ(run.Scripts().DroppedShowTexts(), 153u);
    EXPECT_TRUE(HasRow(rec.ReportRows, "SHOW", "153 weitere Ausgaben nicht aufgezeichnet", ""));
  }
}

TEST(ScriptRun, NumericScriptsAllocateNothingPerStep) {
  TScriptProject p;
  p.SetScript(*p.tank, {"begin if ZUFLUSS('SELF') + INHALT('Becken') > 1 then QD := 3 * DROSSEL('SELF')",
                        "  else QD := DROSSEL('SELF'); _schritte := _schritte + 1 end"});
  TCollectingRecorder rec;
  TSimulation run(p.model, rec);
  long atFirst = -1;
  long atLast = -1;
  int calls = 0;
  // The rain falls on the day before the period; the period itself is dry.
  const auto outcome = run.Run(Day(2003, 6, 2), Day(2003, 6, 5), [&](TDateTime, int) {
    const long now = gAllocations;
    if (++calls == 2) atFirst = now;
    atLast = now;
    return true;
  });
  ASSERT_TRUE(outcome);
  ASSERT_EQ(calls, 4);
  EXPECT_EQ(atLast - atFirst, 0) << "scripted steps of two simulated days allocated memory";
  const TbbValue* steps = p.model.CurrentNet()->ScriptVariables.Find("_SCHRITTE");
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(ScriptToNumber(*steps, p.model.Interpreter.Locale()), 4 * 288 + 1);
}

}  // namespace
}  // namespace lomira
