/*
 * Tests the script interpreter end to end through TScriptRun, which compiles a script, runs it for
 * a component (default "B1") against the fake host, and reads variables back as text or numbers.
 * The cases cover statement kinds, operators and built-in functions, run-time errors, the step,
 * text and variable limits, element queries, and throttle curves that write QD back into the host.
 * A global store is shared across components. Most table-driven tests build a fresh TScriptRun per
 * case so no variable carries over; the element-query test reuses one run so the host values set
 * up once serve every case.
 */
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fake_host.h"

namespace lomira {
namespace {

using testing::TScriptRun;

// One statement of every kind and the values they leave.
TEST(TbbInterpreter, StatementKinds) {
  // Each case is the script lines, the variable to read back and its expected text; "<fehlt>" is
  // what TScriptRun::Text returns when the variable was never created.
  const struct {
    std::vector<std::string> script;
    const char* name;
    const char* value;
  } cases[] = {
      {{"x := 5"}, "X", "5"},
      {{"begin x := 1; x := x + 1 end"}, "X", "2"},
      {{"if 0.5 then x := 1"}, "X", "1"},
      {{"begin x := 7; if x > 10 then x := 1 else x := 2 end"}, "X", "2"},
      {{"begin i := 0; while i < 5 do i := i + 2 end"}, "I", "6"},
      {{"repeat x := x + 1; y := y + 2 until x > 5"}, "Y", "12"},
      {{"begin", "1: x := x + 1;", "if x < 3 then goto 1", "end"}, "X", "3"},
      {{"begin goto 9; x := 1; 9: end"}, "X", "<fehlt>"},
      {{"begin x := SHOW('Hallo') end"}, "X", "Hallo"},
      {{"begin a[1] := 5; i := 1; x := a[i] + a[2] end"}, "X", "5"},
      {{"x := y + 1"}, "Y", "0"},
  };
  // Worked values: the while loop leaves i at 0, 2, 4, 6 and stops at 6. In repeat, x and y start
  // unset and read as 0, so x reaches 6 while y reaches 12. The forward goto skips x := 1, so X
  // never exists. Reading an unset y creates it as 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.front());
    TScriptRun run;
    const auto r = run.Run(c.script);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(run.Text(c.name), c.value);
  }
}

// SHOW works as a procedure too; each call appends one text to the host, and a call without an
// argument shows "0".
TEST(TbbInterpreter, ProcedureCallAndShowCollectTexts) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"begin SHOW('a' + 'b'); SHOW; end"}));
  EXPECT_EQ(run.host.shown, (std::vector<std::string>{"ab", "0"}));
}

TEST(TbbInterpreter, ValuesOperatorsAndFunctions) {
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"5 / 0", "0"},
      {"'ab' + 'cd'", "abcd"},
      {"'2' + 3", "5"},
      {"'2,5' * 2", "5"},
      {"SIGN(-0.4)", "0"},
      {"SIGN(-0.6)", "-1"},
      {"ROUND(2.5)", "2"},
      {"ROUND(3.5)", "4"},
      {"INT(-2.7)", "-2"},
      {"FRAC(2.75)", "0,75"},
      {"7.5 MOD 2", "0"},
      {"-7 MOD 3", "-1"},
      {"SQRT(16) + LN(EXP(2)) + LOG(100)", "8"},
      {"ROUND(GRAD(180) * 1000)", "3142"},
      {"ROUND(ACOT(1) * 1000)", "785"},
      {"ROUND(COT(1) * 1000)", "642"},
      {"FAK(5)", "120"},
      {"STR(2.5)", "2,5"},
      {"LENGTH('Größe')", "5"},
      {"LENGTH(12.25)", "5"},
      {"UPPERCASE('abcä')", "ABCä"},
      {"LOWERCASE('ABC')", "abc"},
      {"'[' + TRIM('  a  ') + ']'", "[a]"},
      // runs of blanks shrink to one blank even inside quotes
      {"'[' + LTRIM('  a  ') + ']'", "[a ]"},
      {"'[' + RTRIM('  a  ') + ']'", "[ a]"},
      {"MIN('b', 'a')", "a"},
      {"MAX(2, '10')", "10"},
      {"'abc' < 'abd'", "1"},
      {"'10' = 10", "1"},
      {"DAYOFWEEK(STRTODATE('01.01.2001'))", "1"},
      {"DAYOFWEEK(STRTODATE('07.01.2001'))", "7"},
      {"DAYOFYEAR(STRTODATE('31.12.2000'))", "366"},
      {"DAYOFMONTH(STRTODATE('29.02.2000'))", "29"},
      {"MONTHOF(ZEIT) * 100 + HOUROF(ZEIT)", "112"},
      {"YEAROF(ZEIT)", "2001"},
      {"MINUTEOF(STRTOTIME('13:45'))", "45"},
      {"STRTODATETIME('02.01.2001 06:00') - ZEIT", "0,75"},
      // two-digit years: 00-49 are 20xx, 50-99 are 19xx; no year: the host's (2023)
      {"YEAROF(STRTODATE('1.1.49')) * 10000 + YEAROF(STRTODATE('1.1.50'))", "20491950"},
      {"YEAROF(STRTODATETIME('1.1.72 06:00'))", "1972"},
      {"YEAROF(STRTODATE('3.2'))", "2023"},
      {"ZEIT", "01.01.2001 12:00:00"},
      {"BILANZSTART", "01.01.2001"},
      {"DT", "5"},
      {"G2", "19,62"},
      {"ROUND(PI * 100)", "314"},
      {"SELF", "B1"},
      {"1E3", "1"},  // no exponents: "E3" is left over and ignored
  };
  // A fresh run per expression, wrapped as "x := expr" so the result lands in X.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    TScriptRun run;
    const auto r = run.Run({std::string("x := ") + c.expr});
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(run.Text("X"), c.value);
  }
}

// Assigning PI creates a variable of that name holding 3, yet reading PI in an expression still
// yields the built-in constant.
TEST(TbbInterpreter, ReservedNamesCanBeAssignedButStillRead) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"begin PI := 3; x := PI end"}));
  EXPECT_NEAR(run.Number("X"), 3.14159265358979, 1e-12);
  EXPECT_EQ(run.Text("PI"), "3");
}

// Each failing expression sits between before := 1 and after := 1. BEFORE keeping 1 and AFTER
// never being created prove the script stops exactly at the failing statement without undoing
// earlier work, and every error carries the component name.
TEST(TbbInterpreter, RunTimeErrorsNameTheComponentAndKeepEarlierValues) {
  const struct {
    const char* expr;
    const char* message;
  } cases[] = {
      {"7 MOD 0", "Division durch Null (MOD)"},
      {"ROUND(10 ^ 10)", "ROUND: Wert außerhalb des ganzzahligen Bereichs"},
      {"SQRT(-1)", "Ungültige Gleitkommaoperation"},
      {"LN(0)", "Gleitkommaüberlauf"},
      {"EXP(1000)", "Gleitkommaüberlauf"},
      {"10 ^ 400", "Gleitkommaüberlauf"},
      {"DAYOFWEEK(10 ^ 9)", "Ungültiges Datum: 1000000000"},
      {"YEAROF('kein Datum')", "'kein Datum' ist kein gültiges Datum"},
      {"STRTODATE('31.02.2001')", "'31.02.2001' ist kein gültiges Datum / keine gültige Zeit"},
      {"INHALT('nicht vorhanden') + 1", "'NULL' ist kein gültiger Gleitkommawert"},
      {"'abc' * 2", "'abc' ist kein gültiger Gleitkommawert"},
      {"FAK(171)", "FAK: Argument außerhalb von 0 bis 170"},
      {"2 * -3", "Operand fehlt (Stapelunterlauf)"},
      {"1+(2+(3+(4+(5+(6+(7+(8+9)))))))", "Stapelüberlauf: mehr als 8 offene Werte"},
      {"a[70000]", "Feldindex 70000 außerhalb von 0 bis 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    TScriptRun run;
    const auto r = run.Run({std::string("begin before := 1; x := ") + c.expr + "; after := 1 end"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(r.error().component, "B1");
    EXPECT_EQ(run.Text("BEFORE"), "1");
    EXPECT_EQ(run.interpreter.Variables().Find("AFTER"), nullptr);
  }
}

// A condition must be numeric; text that is no number makes the run fail rather than count as
// false.
TEST(TbbInterpreter, ConditionOnTextThatIsNoNumberFails) {
  TScriptRun run;
  EXPECT_FALSE(run.Run({"if 'abc' then x := 1"}));
}

// Three forms of endless loop (goto, while, repeat) hit a step budget lowered to 10,000. Running
// them for "Becken Nord" shows that the name appears both in the message prefix and in the error's
// component. X above 1000 shows that assignments made before the abort remain.
TEST(TbbInterpreter, EndlessLoopIsStoppedByTheBudget) {
  for (const char* script : {"begin 1: x := x + 1; goto 1 end", "while 1 do x := x + 1",
                             "repeat x := x + 1 until 0"}) {
    SCOPED_TRACE(script);
    TScriptRun run;
    run.interpreter.Limits().maxSteps = 10'000;
    const auto r = run.Run({script}, "Becken Nord");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "Script von \"Becken Nord\": Rechenzeit des Scripts überschritten (nach 10000 "
              "Rechenschritten abgebrochen, Endlosschleife?)");
    EXPECT_EQ(run.interpreter.LastFault(), TScriptFault::Budget);
    EXPECT_EQ(r.error().component, "Becken Nord");
    EXPECT_GT(run.Number("X"), 1000);
  }
}

// With a cap of 100, x doubles from 10 to 20, 40 and 80; the next doubling to 160 fails, so X
// keeps 80.
TEST(TbbInterpreter, TextsHaveALengthCap) {
  TScriptRun run;
  run.interpreter.Limits().maxTextLength = 100;
  const auto r = run.Run({"begin x := 'abcdefghij'; while 1 do x := x + x end"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Text zu lang (höchstens 100 Zeichen)");
  EXPECT_EQ(run.Text("X").size(), 80u);
}

// Each pass creates a new element a[i], so the store keeps growing until the cap of 50 stops the
// script.
TEST(TbbInterpreter, StoresHaveASizeCap) {
  TScriptRun run;
  run.interpreter.Limits().maxVariables = 50;
  const auto r = run.Run({"while 1 do begin a[i] := i; i := i + 1 end"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Zu viele Script-Variablen (höchstens 50)");
}

// Bauwerk sets drossel and qd to 80, and qd is then lowered to 30. The script reads the design
// value 80 through 'SELF', which resolves to B1, halves it, and writes 40 back through SetQD.
TEST(TbbInterpreterElements, ThrottleOutflowFromDesignValue) {
  TScriptRun run;
  run.host.Bauwerk("B1", 0.0, 80.0).qd = 30.0;
  ASSERT_TRUE(run.Run({"begin QD := DROSSEL('SELF') / 2 end"}));
  EXPECT_DOUBLE_EQ(run.host.elements["B1"].qd, 40.0);
}

// A DKL curve is pairs of content and outflow, interpolated linearly: 150 lies halfway between
// (100, 50) and (200, 80), giving 65. Past the last point the value stays at 80, and below the
// first point (5 against 10) it is the first outflow, 5. A repeated content of 100 gives 50 at the
// step and 90 above it. An unreadable or empty curve leaves QD at the design value 12.
TEST(TbbInterpreterElements, ThrottleCurveOverStorageContent) {
  const struct {
    const char* curve;
    double inhalt;
    double qd;
  } cases[] = {
      {"0,0,100,50,200,80", 150.0, 65.0}, {"0,0,100,50,200,80", 250.0, 80.0},
      {"0,0,100,50,200,80", 0.0, 0.0},    {"10,5,100,50", 5.0, 5.0},
      {"0,0,100,50,100,90", 100.0, 50.0}, {"0,0,100,50,100,90", 120.0, 90.0},
      {"0,0,1.5,3", 0.75, 1.5},
      {"0,0,100,x", 150.0, 12.0},  // unreadable: QD stays
      {"", 150.0, 12.0},
  };
  // Each case gets a fresh structure whose QD starts at the design value 12.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curve);
    TScriptRun run;
    run.host.Bauwerk("B1", c.inhalt, 12.0);
    ASSERT_TRUE(run.Run({std::string("DKL := '") + c.curve + "'"}));
    EXPECT_DOUBLE_EQ(run.host.elements["B1"].qd, c.qd);
  }
}

// The inflow of 15 m³ per 300-second step is 0.05 m³/s, that is 50 l/s, which the curve (0, 0) to
// (100, 20) maps to 10.
TEST(TbbInterpreterElements, ThrottleCurveOverInflowInLitresPerSecond) {
  TScriptRun run;
  // 15 m³ in a 5-minute step are 50 l/s
  run.host.Bauwerk("B1").zufluss = 15.0;
  ASSERT_TRUE(run.Run({"DKZ := '0,0,100,20'"}));
  EXPECT_DOUBLE_EQ(run.host.elements["B1"].qd, 10.0);
}

// Inflows are converted from m³ per step to l/s: 30 m³ in 300 s gives 100. For the network class,
// ZUFLUSS reports the own runoff (3 m³, 10 l/s) and ABFLUSS the full inflow (6 m³, 20 l/s).
// SPAETER has a higher order than B1 and is not yet computed, so both its values come from
// zuflussVorher (3 m³, 10 l/s). An unknown name gives "NULL".
TEST(TbbInterpreterElements, QueriesByComponentClassAndComputationOrder) {
  TScriptRun run;
  TScriptElementValues& b1 = run.host.Bauwerk("B1", 120.0, 40.0);
  b1.order = 2;
  b1.volumen = 500.4;
  b1.zufluss = 30.0;        // 100 l/s
  b1.drosselabfluss = 12.0;  // 40 l/s
  TScriptElementValues& net = run.host.elements["NETZ"];
  net.klasse = TScriptElementClass::Netz;
  net.order = 1;
  net.zufluss = 6.0;        // 20 l/s, of which 3 m³ own runoff
  net.eigenabfluss = 3.0;
  TScriptElementValues& later = run.host.elements["SPAETER"];
  later.order = 3;
  later.zufluss = 9.0;      // 30 l/s now, but not yet computed
  later.zuflussVorher = 3.0;  // 10 l/s in the last step
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"VOLUMEN('SELF')", "500"},         {"INHALT('b1')", "120"},
      {"DROSSEL(SELF)", "40"},            {"QD('SELF')", "40"},
      {"ZUFLUSS('SELF')", "100"},         {"ABFLUSS('SELF')", "40"},
      {"ZUFLUSS('Netz')", "10"},          {"ABFLUSS('Netz')", "20"},
      {"INHALT('Netz')", "0"},            {"ZUFLUSS('Spaeter')", "10"},
      {"ABFLUSS('Spaeter')", "10"},       {"VOLUMEN('Spaeter')", "0"},
      {"INHALT('nicht vorhanden')", "NULL"},
      {"ZUFLUSS('SELF') + ZUFLUSS('Netz')", "110"},
      {"MIN(ZUFLUSS('SELF'), 100)", "100"},
  };
  // The same run is reused here so every case sees the host values set up above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    const auto r = run.Run({std::string("x := ") + c.expr});
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(run.Text("X"), c.value);
  }
}

// Names beginning with "_" go to the global store set here. Three steps for B1 and for B2 each add
// 1, giving 6.
TEST(TbbInterpreterElements, GlobalsAreSharedAcrossComponents) {
  TScriptRun run;
  TbbVariables globals;
  run.interpreter.SetGlobalStore(&globals);
  TScriptCode code;
  std::vector<std::string> errors;
  ASSERT_TRUE(run.interpreter.PrepareScript({"_summe := _summe + 1"}, code, errors));
  ASSERT_TRUE(errors.empty());
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(run.interpreter.DoScript("B1", code));
    ASSERT_TRUE(run.interpreter.DoScript("B2", code));
  }
  // The lookup finds the global under both spellings of its name.
  ASSERT_NE(globals.Find("_SUMME"), nullptr);
  EXPECT_EQ(ScriptToText(*globals.Find("_summe"), run.interpreter.Locale()), "6");
  // compiling empties the own store, not the global one
  ASSERT_TRUE(run.interpreter.PrepareScript({"x := 1"}, code, errors));
  EXPECT_EQ(run.interpreter.Variables().Count(), 0u);
  EXPECT_EQ(globals.Count(), 1u);
}

}  // namespace
}  // namespace lomira
