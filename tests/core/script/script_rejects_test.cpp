// Scripts that cannot mean anything are refused when they are compiled: calls of functions
// that do not exist and text that is no statement, with line and column.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"

namespace lomira {
namespace {

using testing::TScriptRun;

TEST(ScriptRejects, UnknownFunctionsAndTextThatIsNoStatement) {
  const std::string letters(3000, 'o');
  const struct {
    std::vector<std::string> source;
    std::string error;
  } cases[] = {
      {{"QD := GIBTSNICHT('SELF')"}, "Fehler in Zeile 1 Spalte 7: unbekannte Funktion \"GIBTSNICHT\""},
      // a word alone is the call of a procedure of that name
      {{letters}, "Fehler in Zeile 1 Spalte 1: unbekannte Funktion \"" + letters + "\""},
      {{"begin", "  x := 1;", "  drossel_setzen;", "end"},
       "Fehler in Zeile 3 Spalte 3: unbekannte Funktion \"drossel_setzen\""},
      {{"begin x := MAXX(1, 2) end"}, "Fehler in Zeile 1 Spalte 12: unbekannte Funktion \"MAXX\""},
      // also inside the arguments of a function evaluated while compiling
      {{"x := IF(1, NIX(2), 3)"}, "Fehler in Zeile 1 Spalte 12: unbekannte Funktion \"NIX\""},
      {{"42"}, "Fehler in Zeile 1 Spalte 1: erwartet: Anweisung"},
      {{"begin x := 1;", "  'Text'", "end"}, "Fehler in Zeile 2 Spalte 3: erwartet: Anweisung"},
      {{"(QD)"}, "Fehler in Zeile 1 Spalte 1: erwartet: Anweisung"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.front().substr(0, 40));
    TScriptRun run;
    ASSERT_TRUE(run.Compile(c.source));
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], c.error);
    EXPECT_TRUE(run.code.empty());
  }
}

TEST(ScriptRejects, BuiltInFunctionsInAnyCaseStillCompile) {
  for (const char* script : {"SHOW(1)", "begin show; x := min(1, 2) end",
                             "x := Copy('abc', 1, 1) + FormatFloat('0', 1) + if(1, 'a', 'b')",
                             "QD := drossel('SELF') / 2"}) {
    SCOPED_TRACE(script);
    TScriptRun run;
    run.host.Bauwerk("B1", 0, 40);
    ASSERT_TRUE(run.Run({script}));
    EXPECT_TRUE(run.errors.empty());
  }
}

}  // namespace
}  // namespace lomira
