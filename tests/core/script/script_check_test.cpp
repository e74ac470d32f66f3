/*
 * Runs CheckScript on a fake host and checks the output lines it returns. A script that compiles
 * and runs yields its variables, a blank line and three timing lines. Otherwise the output holds
 * the German error messages.
 */
#include "script/script_check.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace lomira {
namespace {

TEST(ScriptCheck, ListsVariablesAndTimings) {
  testing::TScriptRun run;
  // The variables are assigned out of order and in lower case, yet the output lists them
  // upper-cased and sorted by name, and NOT 1 gives 0.
  const auto check = CheckScript(run.interpreter, {"begin b := 'x'; a := 2 * 3; c := NOT 1 end"}, "B1", 10);
  EXPECT_TRUE(check.compiled);
  EXPECT_FALSE(check.code.empty());
  ASSERT_EQ(check.output.size(), 7u);
  EXPECT_EQ(check.output[0], "A=6");
  EXPECT_EQ(check.output[1], "B=x");
  EXPECT_EQ(check.output[2], "C=0");
  EXPECT_EQ(check.output[3], "");
  // rfind from position 0 tests only the prefix, because the measured times differ between runs.
  EXPECT_EQ(check.output[4].rfind("1000 * PrepareScript: ", 0), 0u);
  EXPECT_EQ(check.output[5].rfind("1000 * DoScript: ", 0), 0u);
  EXPECT_EQ(check.output[6].rfind("Ausführungszeit bei dt = 5 min etwa ", 0), 0u);
}

TEST(ScriptCheck, SyntaxErrorsAndRunTimeFailures) {
  testing::TScriptRun run;
  // Column 6 is the second x, where then was expected after the condition x.
  const auto syntax = CheckScript(run.interpreter, {"if x x := 1"}, "B1", 10);
  EXPECT_FALSE(syntax.compiled);
  EXPECT_EQ(syntax.output, (std::vector<std::string>{"Fehler in Zeile 1 Spalte 6: erwartet: \"then\""}));

  const auto failing = CheckScript(run.interpreter, {"x := 'a' * 2"}, "B1", 10);
  EXPECT_TRUE(failing.compiled);
  EXPECT_EQ(failing.output, (std::vector<std::string>{"Funktions-Name oder -Argument ungültig ",
                                                      "'a' ist kein gültiger Gleitkommawert"}));

  // With the step limit lowered to 1000, the endless loop is stopped, and the second line names
  // the element B1 passed to CheckScript.
  run.interpreter.Limits().maxSteps = 1000;
  const auto endless = CheckScript(run.interpreter, {"while 1 do x := x + 1"}, "B1", 10);
  EXPECT_EQ(endless.output,
            (std::vector<std::string>{"Rechenzeit des Scripts überschritten",
                                      "Script von \"B1\": Rechenzeit des Scripts überschritten (nach "
                                      "1000 Rechenschritten abgebrochen, Endlosschleife?)"}));
}

}  // namespace
}  // namespace lomira
