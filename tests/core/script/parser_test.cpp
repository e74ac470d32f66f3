/*
 * Tests the script parser: PrepareText stripping comments and wrapping repeat bodies, compile
 * errors with line and column, the nesting limit, and the shape of compiled code and labels. For a
 * syntax error, Compile still returns success; the message arrives in the errors list and the code
 * stays empty. A failing compile-time function instead makes Compile itself fail. Translation
 * tests run the compiled code and judge precedence and compile-time evaluation by the resulting
 * values.
 */
#include "script/parser.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "script/opcodes.h"

namespace lomira {
namespace {

using testing::TScriptRun;

// Comments in braces and after "//" are removed, runs of blanks shrink to one, and the text is
// padded with a blank on each side. "repeat" gains " begin " and "until" gains " end " by plain
// substring search, so matches inside words and strings are rewritten too. The search resumes
// behind each insertion, so "REPEATREPEAT" is changed only once.
TEST(TbbParserPrepare, CommentsAndLoopWrapping) {
  const struct {
    std::vector<std::string> source;
    std::string prepared;
  } cases[] = {
      {{"x := 1 // Rest"}, " x := 1 "},
      {{"a { b", "mitten", "c } d"}, " a  d "},           // a comment over several lines
      {{"a {b} c {d} e"}, " a c e "},
      {{"x } y"}, " x } y "},                               // a lone "}" stays
      {{"\tx\t:=   1"}, " x := 1 "},
      {{"repeat x until y"}, " repeat  begin x  end until y "},
      {{"REPEATREPEAT"}, " REPEATR begin EPEAT "},          // no endless insertion
      {{"untiluntil"}, "  end until end until "},
      {{"show('until')"}, " show(' end until') "},          // a plain substring search
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prepared);
    EXPECT_EQ(TbbParser::PrepareText(c.source), c.prepared);
  }
}

// Columns refer to the original lines even when comments were removed or loop words inserted, and
// they count characters: in 'Größe' each umlaut is one column, so the missing expression is
// reported at column 15.
TEST(TbbParserErrors, MessagesWithLineAndColumn) {
  const struct {
    std::vector<std::string> source;
    std::string error;
  } cases[] = {
      {{"begin x := 1 y := 2 end"}, "Fehler in Zeile 1 Spalte 14: erwartet: \";\" oder \"end\""},
      {{"begin x 5 end"}, "Fehler in Zeile 1 Spalte 9: erwartet: \";\" oder \":=\""},
      {{"if x > 1 x := 2"}, "Fehler in Zeile 1 Spalte 10: erwartet: \"then\""},
      {{"if a > 1 and b > 2 then x := 1"}, "Fehler in Zeile 1 Spalte 16: erwartet: \"then\""},
      {{"while x < 3 x := x + 1"}, "Fehler in Zeile 1 Spalte 13: erwartet: \"do\""},
      {{"begin repeat x := 1 end; y := 2 end"},
       "Fehler in Zeile 1 Spalte 26: \"until\" erwartet; mehrere Anweisungen müssen in "
       "\"begin .. end\" Block stehen"},
      {{"goto x"}, "Fehler in Zeile 1 Spalte 6: Goto: label fehlt"},
      {{"x := (1 + 2"}, "Fehler in Zeile 1 Spalte 12: erwartet: )"},
      {{"x := [abc"}, "Fehler in Zeile 1 Spalte 10: erwartet: ]"},
      {{"x := a[1"}, "Fehler in Zeile 1 Spalte 9: erwartet: ]"},
      {{"x := MIN(1 2)"}, "Fehler in Zeile 1 Spalte 12: erwartet: Komma oder schließende Klammer"},
      // positions behind comments and behind inserted loop words
      {{"begin { Kommentar", "  über Zeilen } x := 1", "  y := 2 end"},
       "Fehler in Zeile 3 Spalte 3: erwartet: \";\" oder \"end\""},
      {{"begin x := 1 {c} y := 2 end"}, "Fehler in Zeile 1 Spalte 18: erwartet: \";\" oder \"end\""},
      {{"begin x := 1 // Kommentar", "y := 2 end"},
       "Fehler in Zeile 2 Spalte 1: erwartet: \";\" oder \"end\""},
      {{"repeat x := (1 until x"}, "Fehler in Zeile 1 Spalte 16: erwartet: )"},
      // columns count characters, not bytes
      {{"x := 'Größe' +"}, "Fehler in Zeile 1 Spalte 15: erwartet: Ausdruck"},
      // an undefined label is reported at its goto
      {{"begin", "  goto 99", "end"}, "Fehler in Zeile 2 Spalte 8: Goto: label 99 nicht gefunden"},
  };
  // Every case must give exactly one error line and no code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.front());
    TScriptRun run;
    ASSERT_TRUE(run.Compile(c.source));
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], c.error);
    EXPECT_TRUE(run.code.empty());
  }
}

// The cap is lowered to 50, so 100 nested parentheses trip it with a message instead of
// overflowing. A chain of 5000 additions compiles, showing that only nesting counts against the
// cap.
TEST(TbbParserErrors, NestingTooDeepIsAnErrorNotACrash) {
  TScriptRun run;
  run.interpreter.Limits().maxNesting = 50;
  const std::string deep = "x := " + std::string(100, '(') + "1" + std::string(100, ')');
  ASSERT_TRUE(run.Compile({deep}));
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find("Script zu tief geschachtelt"), std::string::npos);
  // a long chain of operators is no nesting
  std::string chain = "x := 1";
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  ASSERT_TRUE(run.Compile({chain}));
  EXPECT_TRUE(run.errors.empty());
}

// No lines, blank lines and comment-only lines all compile to empty code without errors, and
// running that empty code succeeds.
TEST(TbbParser, EmptyOrCommentOnlyScriptIsAnEmptyProgram) {
  for (const std::vector<std::string>& source :
       {std::vector<std::string>{}, {"", "   "}, {"{ nur", "Kommentar }", "// und das"}}) {
    TScriptRun run;
    ASSERT_TRUE(run.Run(source));
    EXPECT_TRUE(run.code.empty());
    EXPECT_TRUE(run.errors.empty());
  }
}

// Without begin and end only the first statement is compiled; the rest is dropped silently, so Y
// never exists.
TEST(TbbParser, OnlyTheFirstStatementCounts) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"x := 1; y := 2"}));
  EXPECT_EQ(run.Text("X"), "1");
  EXPECT_EQ(run.interpreter.Variables().Find("Y"), nullptr);
}

// "ENDWERT" is taken as "end" and closes the block with no error, so y := 3 is never compiled.
TEST(TbbParser, WordBeginningWithEndClosesTheBlock) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"begin x := 1; ENDWERT := 2; y := 3 end"}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.Text("X"), "1");
  EXPECT_EQ(run.interpreter.Variables().Find("Y"), nullptr);
}

// Each instruction is a string whose first byte is the opcode and whose next two bytes hold the
// target index, low byte first. The conditional jump at 0 skips to the else branch at 3, the jump
// at 2 skips the else branch to 4, and the repeat's conditional jump at 5 loops back to 4. No
// label is recorded, since the script uses none.
TEST(TbbParser, JumpsAreResolvedToInstructionIndexes) {
  TScriptRun run;
  // 0: cond jump -> 3, 1: x := 1, 2: jump -> 4, 3: x := 2, 4: repeat body, 5: cond jump -> 4
  ASSERT_TRUE(run.Compile({"begin if a then x := 1 else x := 2; repeat y := y + 1 until y > 2 end"}));
  ASSERT_TRUE(run.errors.empty());
  ASSERT_EQ(run.code.size(), 6u);
  auto target = [](const std::string& in) {
    return static_cast<unsigned char>(in[1]) | (static_cast<unsigned char>(in[2]) << 8);
  };
  EXPECT_EQ(run.code[0][0], scriptops::kCondJump);
  EXPECT_EQ(target(run.code[0]), 3);
  EXPECT_EQ(run.code[2][0], scriptops::kJump);
  EXPECT_EQ(target(run.code[2]), 4);
  EXPECT_EQ(run.code[1].substr(0, 2), "x ");
  EXPECT_EQ(run.code[5][0], scriptops::kCondJump);
  EXPECT_EQ(target(run.code[5]), 4);
  ASSERT_EQ(run.interpreter.Labels().size(), 0u);
}

// Label "12:" is stored with its text and instruction index 2. The goto skips x := 1, so X never
// exists.
TEST(TbbParser, GotoFindsLabelsOfSeveralDigits) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"begin", "  goto 12;", "  x := 1;", "  12: y := 2", "end"}));
  ASSERT_TRUE(run.errors.empty());
  ASSERT_EQ(run.interpreter.Labels().size(), 1u);
  EXPECT_EQ(run.interpreter.Labels()[0].text, "12:");
  EXPECT_EQ(run.interpreter.Labels()[0].index, 2u);
  EXPECT_EQ(run.interpreter.Variables().Find("X"), nullptr);
  EXPECT_EQ(run.Text("Y"), "2");
}

// Keywords need no surrounding blanks and ignore case: x becomes 1 + 6 = 7, and 7 > 6 sets y to 6.
TEST(TbbParser, OperatorsWithoutBlanksAndMixedCase) {
  TScriptRun run;
  ASSERT_TRUE(run.Run({"BeGiN x:=1+2*3;If x>6Then y:=x-1 ElSe y:=0 eNd"}));
  ASSERT_TRUE(run.errors.empty());
  EXPECT_EQ(run.Text("Y"), "6");
}

// Precedence and associativity of the translation, seen in the values.
TEST(TbbParserTranslation, PrecedenceAndAssociativity) {
  // Worked values: ^ groups to the right, 2 ^ (3 ^ 2) = 64. A leading minus binds looser than ^,
  // -(2 ^ 2) = -4. Minus and division group to the left, (10 - 4) - 3 = 3.
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"2 + 3 * 4", "14"},       {"(2 + 3) * 4", "20"},   {"10 - 4 - 3", "3"},
      {"100 / 10 / 5", "2"},     {"2 ^ 3 ^ 2", "64"},     {"-2 ^ 2", "-4"},
      {"-3 + 5", "2"},           {"+4", "4"},             {"-(2 + 3)", "-5"},
      {"1 + 2 = 3", "1"},        {"2 * 3 > 5", "1"},      {"1 + 2 OR 3", "6"},
      {"2 AND 3 + 1", "7"},      {"7 MOD 3 * 2", "2"},    {"NOT 0 + 1", "2"},
      {"NOT 1", "0"},            {"SIN(0) + COS(0) * 2", "2"}, {"MAX(2, 3) * 2", "6"},
      {"MIN(1 + 1, 3) - 1", "1"}, {"ABS(-2) ^ 2", "4"},   {"3 <> 4", "1"},
      {"3 >= 4", "0"},           {"3 <= 3", "1"},         {"1.5 * 2", "3"},
  };
  // A fresh run per case, and the expression's value is read from X.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    TScriptRun run;
    ASSERT_TRUE(run.Run({std::string("x := ") + c.expr}));
    EXPECT_EQ(run.Text("X"), c.value);
  }
}

// COPY, FORMATFLOAT, FORMATDATETIME and the IF condition are evaluated while compiling, but the
// chosen IF branch runs later. Only a condition of 1 picks the first IF branch, unlike the if
// statement, which took 0.5 as true. In the last case y is still 0 at compile time, so COPY starts
// at 0 and yields "a".
TEST(TbbParserTranslation, CompileTimeFunctions) {
  const struct {
    const char* script;
    const char* value;
  } cases[] = {
      {"x := COPY('abcdef', 2, 3)", "bcd"},
      {"x := COPY('Größe', 3, 2)", "öß"},
      {"x := COPY('abc', 0, 99)", "abc"},
      {"x := FORMATFLOAT('#,##0.00', 1234.5)", "1.234,50"},
      {"x := FORMATFLOAT('0.#', 2)", "2"},
      {"x := FORMATFLOAT('0.000', -1.23456)", "-1,235"},
      {"x := FORMATFLOAT('00 \"l/s\"', 7)", "07 l/s"},
      {"x := FORMATDATETIME('dd.mm.yyyy hh:nn', STRTODATETIME('03.02.2001 04:05'))",
       "03.02.2001 04:05"},
      {"x := FORMATDATETIME('dddd, d. mmmm yyyy', STRTODATE('03.02.2001'))",
       "Samstag, 3. Februar 2001"},
      {"x := IF(1, 'ja', 'nein')", "ja"},
      {"x := IF(0.5, 'ja', 'nein')", "nein"},
      {"x := IF(-1, 'ja', 'nein')", "nein"},
      // the branch itself runs at run time
      {"begin y := 5; x := IF(1, y + 1, 0) end", "6"},
      // arguments are evaluated when compiling: y is still 0 there
      {"begin y := 2; x := COPY('abc', y, 1) end", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TScriptRun run;
    const auto r = run.Run({c.script});
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(run.Text("X"), c.value);
  }
}

// An error from a compile-time function makes Compile return failure with that message and leaves
// no code.
TEST(TbbParserTranslation, FailingCompileTimeFunctionFailsTheCompilation) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"x := COPY('abc', 1.5, 1)", "'1,5' ist kein gültiger ganzzahliger Wert"},
      {"x := FORMATDATETIME('dd', 'kein Datum')", "'kein Datum' ist kein gültiges Datum"},
      {"x := COPY('abc', 1)", "COPY: 3 Argumente erwartet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TScriptRun run;
    run.host.Bauwerk("B1");
    const auto r = run.Compile({c.script});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_TRUE(run.code.empty());
  }
}

}  // namespace
}  // namespace lomira

namespace lomira {
namespace {

// Long texts without blanks and many labels must compile in linear time.
TEST(TbbParser, LargeScriptsCompileAndRunInTime) {
  // Each label i jumps to label i + 1, so the run passes all 20,000 labels before label 20000 sets
  // y. The same run object compiles and runs both scripts in turn.
  testing::TScriptRun run;
  std::string chain = "x:=0";
  for (int i = 0; i < 100'000; ++i) chain += "+1";
  std::vector<std::string> labels = {"begin"};
  for (int i = 0; i < 20'000; ++i) labels.push_back(std::to_string(i) + ": goto " + std::to_string(i + 1) + ";");
  labels.push_back("20000: y := 1 end");
  ASSERT_TRUE(run.Run({chain}));
  EXPECT_EQ(run.Text("X"), "100000");
  ASSERT_TRUE(run.Run(labels));
  EXPECT_EQ(run.Text("Y"), "1");
}

}  // namespace
}  // namespace lomira
