// The project node's "globale Variablen" in the event table: what the scripts left in the
// global store after each step, as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/datetime.h"
#include "data/table.h"
#include "simulation/event_run.h"
#include "views/event_view.h"

#include "../script_project.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return *EncodeDateTime(y, m, d, h, n, 0); }

TEST(EventGlobals, CutsTextsAtThirtyTwoCharactersNotInsideOne) {
  EXPECT_EQ(CutToCharacters("abc", 32), "abc");
  EXPECT_EQ(CutToCharacters("abcdef", 3), "abc");
  // "ä" and "ö" take two bytes each: three characters are five bytes.
  EXPECT_EQ(CutToCharacters("äbödef", 3), "äbö");
  EXPECT_EQ(CutToCharacters("", 3), "");
}

TEST(EventGlobals, GroupOfTheProjectNodeInTableModeOnly) {
  const auto table = EventGroups(TEventKind::ProjectNode, false);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], "globale Variablen");
  EXPECT_EQ(EventGroups(TEventKind::ProjectNode, true).size(), 7u);
  EXPECT_NE(dynamic_cast<TGlobalsRecording*>(MakeEventRecording(TEventKind::ProjectNode, false, 1, 0, 1).get()),
            nullptr);
  EXPECT_EQ(dynamic_cast<TGlobalsRecording*>(MakeEventRecording(TEventKind::ProjectNode, false, 0, 0, 1).get()),
            nullptr);
}

// A storm-water net into a tank "Becken" whose script counts its steps in "_zaehler" and, from
// 10:12 on, sets "_spaet" to 'ja'. Balance period from 1 June 2003 at 5-minute steps; the
// run's clock starts at midnight of the day before (31 May). The watched steps begin 10:00 …
// 10:30 (7 rows). The pre-run check runs the script once (_ZAEHLER = 1), then every step adds
// 1: after the step beginning at 31 May 00:00 + 5n minutes it is n + 2, so 1 June 10:00
// (n = 288 + 120 = 408) shows 410 and 10:30 shows 416. "_SPAET" appears in the step of 10:15 (the first
// whose time is not before 10:12); it sorts before "_ZAEHLER", and its cells before are empty.
// "_fest" holds 2,5 throughout.
TEST(EventGlobals, TableOfTheGlobalVariablesAfterEachStep) {
  TScriptProject p;
  p.SetScript(*p.tank, {"begin", "  _zaehler := _zaehler + 1;", "  _fest := 2.5;",
                        "  if ZEIT >= STRTODATETIME('01.06.2003 10:12:00') then _spaet := 'ja'", "end"});

  TReplayRequest request;
  request.RunStart = At(2003, 6, 1);
  request.RunEnd = At(2003, 6, 2);
  request.From = At(2003, 6, 1, 10, 0);
  request.To = At(2003, 6, 1, 10, 30);
  request.Component = kProjectNodeName;
  const auto recording = MakeEventRecording(TEventKind::ProjectNode, false, 1, request.From, request.To);
  const auto outcome = ReplayPeriod(p.model, fs::path(LOMIRA_TEST_DATA_DIR), request, *recording);
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);

  const auto& globals = static_cast<const TGlobalsRecording&>(*recording);
  ASSERT_EQ(globals.RowCount(), 7u);
  ASSERT_EQ(globals.Names(), (std::vector<std::string>{"_FEST", "_SPAET", "_ZAEHLER"}));
  const char* spaet[] = {"", "", "", "ja", "ja", "ja", "ja"};
  for (std::size_t r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(globals.Time(r), At(2003, 6, 1, 10, static_cast<int>(5 * r)));
    EXPECT_EQ(globals.Cell(r, 0), "2,5");  // the same number in every step, with the decimal comma
    EXPECT_EQ(globals.Cell(r, 1), spaet[r]);
    EXPECT_EQ(globals.Cell(r, 2), std::to_string(410 + r));
  }
  // The table of table mode: "Zeit" and one text column of 32 characters per variable.
  const TTable table = globals.ToTable();
  ASSERT_EQ(table.FieldCount(), 4);
  EXPECT_EQ(table.Field(2).name, "_SPAET");
  EXPECT_EQ(table.Field(3).type, TFieldType::String);
  EXPECT_EQ(table.Field(3).width, 32);
  EXPECT_EQ(std::get<std::string>(table.Row(6).values[3]), "416");
}

}  // namespace
}  // namespace lomira
