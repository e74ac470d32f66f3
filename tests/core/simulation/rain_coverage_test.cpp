#include "simulation/rain_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "cad/shapes.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "simulation/dwd_rain.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return EncodeDateTime(year, month, day, hour, minute, second).value();
}

// A folder of its own for the files of one test.
fs::path TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::path(testing::TempDir()) /
                       (std::string("coverage_") + info->test_suite_name() + "_" + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A layout-L hour line with 1 mm in its first interval.
std::string WetHour(int day, int month, int year, int hour) {
  char head[32];
  std::snprintf(head, sizeof head, "00001    %2d%2d%4d %2d", day, month, year, hour);
  std::string line = std::string(head) + " 1000";
  for (int i = 0; i < 11; ++i) line += "    0";
  return line + "\n";
}

// A layout-L file with the header's period (columns 21-40) and the given lines.
fs::path WriteRain(const fs::path& file, const std::string& period, const std::string& lines) {
  std::ofstream(file, std::ios::binary)
      << "00001  5Teststation\n" << std::string(20, ' ') << period << "\nKopf\n" << lines;
  return file;
}

// Project node, gauge "R" with the file, combined net "N" served by it.
struct TGaugeProject {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Abdeckung", kostra};

  explicit TGaugeProject(const fs::path& rainFile) {
    TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "R", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = rainFile.string();
    TCadShape* net = model.AddComponent("KEM", "N", 20, 0);
    net->SetKUE(gauge);
    net->SetGEW(node);
    model.Recalculate();
  }
};

struct TRowText {
  std::string severity, text;
  bool operator==(const TRowText&) const = default;
};
void PrintTo(const TRowText& r, std::ostream* os) { *os << r.severity << " | " << r.text; }

TEST(RainCoverage, RunsAreRefusedOrWarnedByTheHoursTheirGaugeHasNoDataFor) {
  const fs::path dir = TestFolder();
  // Records agree with the header 01.01.2001-31.12.2001: data 01.01.2001 00:00 to
  // 01.01.2002 00:00 (the closing line), 8760 h.
  const fs::path year = WriteRain(dir / "jahr.REG", " 1  1 200131 12 2001",
                                  WetHour(5, 1, 2001, 10) + WetHour(20, 12, 2001, 10) +
                                      WetHour(1, 1, 2002, 0));
  // Cut after 10.03.2001 10:00, the header still says the whole year: the records end 297
  // days early, so the data end at the last record.
  const fs::path cut = WriteRain(dir / "gekuerzt.REG", " 1  1 200131 12 2001",
                                 WetHour(5, 1, 2001, 10) + WetHour(10, 3, 2001, 10));
  // The same year with a gap list: 72 steps of 5 min from 10.02.2001 06:00 (6 h) and
  // 10.02.2001 20:00 to 11.02.2001 02:00 (6 h).
  const fs::path gaps = WriteRain(dir / "luecken.REG", " 1  1 200131 12 2001",
                                  WetHour(5, 1, 2001, 10) + WetHour(1, 1, 2002, 0));
  std::ofstream(dir / "luecken_Luecken.txt", std::ios::binary)
      << "Zeitraum 01.01.2001 bis 31.12.2001 23:55\n"
         "Fehlende Schritte (als trocken geschrieben):\n"
         "  10.02.2001 06:00 bis 10.02.2001 11:55: 72 Schritte\n"
         "10.02.2001 20:00 bis 11.02.2001 02:00: 6,00 Stunden\n";
  const fs::path empty = WriteRain(dir / "leer.REG", " 1  1 200131 12 2001", "");

  struct Case {
    const char* what;
    fs::path file;
    TDateTime from, to;
    std::vector<TRowText> rows;   // rows of the gauge R
    TRunStatus status;            // Finished: exit 0; SetupFailed: exit 1
    std::string reportHours;      // the report row "Stunden ohne Regendaten", "" for none
  };
  const std::string cutName = "Regendatei " + cut.string();
  const Case cases[] = {
      {"covered", year, At(2001, 2, 1), At(2001, 3, 1), {}, TRunStatus::Finished, ""},
      // 01.12.2001-11.01.2002: 41 d = 984 h, of them 10 d = 240 h after the data.
      {"ends before the period does", year, At(2001, 12, 1), At(2002, 1, 11),
       {{"Warnung!", "Regenreihe endet 01.01.2002 00:00: 240 von 984 Stunden ohne Regendaten, "
                     "als trocken gerechnet"}},
       TRunStatus::Finished, "240"},
      // 22.12.2000-01.02.2001: 41 d = 984 h, of them 10 d before the data.
      {"starts after the period does", year, At(2000, 12, 22), At(2001, 2, 1),
       {{"Warnung!", "Regenreihe beginnt 01.01.2001 00:00: 240 von 984 Stunden ohne Regendaten, "
                     "als trocken gerechnet"}},
       TRunStatus::Finished, "240"},
      // 22.12.2001-11.01.2002: 480 h, 240 without data: half is still computed.
      {"exactly half without data", year, At(2001, 12, 22), At(2002, 1, 11),
       {{"Warnung!", "Regenreihe endet 01.01.2002 00:00: 240 von 480 Stunden ohne Regendaten, "
                     "als trocken gerechnet"}},
       TRunStatus::Finished, "240"},
      // 01.12.2001-01.03.2002: 90 d = 2160 h, of them 59 d = 1416 h after the data.
      {"more than half without data", year, At(2001, 12, 1), At(2002, 3, 1),
       {{"Fehler!", "Für 1.416 von 2.160 Stunden des Zeitraums 01.12.2001 00:00 bis 01.03.2002 "
                    "00:00 fehlen Regendaten (Regendaten 01.01.2001 00:00 bis 01.01.2002 00:00)"}},
       TRunStatus::SetupFailed, ""},
      {"wholly outside", year, At(2003, 1, 1), At(2004, 1, 1),
       {{"Fehler!", "Der Zeitraum 01.01.2003 00:00 bis 01.01.2004 00:00 liegt außerhalb der "
                    "Regendaten (01.01.2001 00:00 bis 01.01.2002 00:00)"}},
       TRunStatus::SetupFailed, ""},
      // 20.02.2001-12.03.2001: 480 h; the data end at 10.03.2001 10:00, 38 h before its end.
      {"header disagrees with the records", cut, At(2001, 2, 20), At(2001, 3, 12),
       {{"Warnung!", "Kopf der " + cutName + " nennt 01.01.2001 bis 31.12.2001, die Datensätze "
                     "reichen von 05.01.2001 10:00 bis 10.03.2001 10:00"},
        {"Warnung!", "Regenreihe endet 10.03.2001 10:00: 38 von 480 Stunden ohne Regendaten, als "
                     "trocken gerechnet"}},
       TRunStatus::Finished, "38"},
      {"header disagrees, period after the last record", cut, At(2001, 6, 1), At(2001, 7, 1),
       {{"Warnung!", "Kopf der " + cutName + " nennt 01.01.2001 bis 31.12.2001, die Datensätze "
                     "reichen von 05.01.2001 10:00 bis 10.03.2001 10:00"},
        {"Fehler!", "Der Zeitraum 01.06.2001 00:00 bis 01.07.2001 00:00 liegt außerhalb der "
                    "Regendaten (01.01.2001 00:00 bis 10.03.2001 10:00)"}},
       TRunStatus::SetupFailed, ""},
      // February 2001: 672 h, 6 + 6 h in the listed gaps.
      {"gap list", gaps, At(2001, 2, 1), At(2001, 3, 1),
       {{"Warnung!", "2 Lücken in den Regendaten: 12 von 672 Stunden ohne Regendaten, als "
                     "trocken gerechnet"}},
       TRunStatus::Finished, "12"},
      {"header only", empty, At(2001, 2, 1), At(2001, 3, 1),
       {{"Fehler!", "Regendatei " + empty.string() + " enthält keine Datensätze"}},
       TRunStatus::SetupFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGaugeProject p(c.file);
    TCollectingRecorder rec;
    TSimulation run(p.model, rec);
    const auto outcome = run.Run(c.from, c.to, {});
    ASSERT_TRUE(outcome) << outcome.error().message;
    std::vector<TRowText> rows;
    for (const auto& r : rec.ErrorRows) {
      if (r.S2 == "R") rows.push_back({r.S1, r.S3});
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(outcome->Status, c.status);
    std::string reportHours;
    for (const auto& r : rec.ReportRows) {
      if (r.S1 == "Stunden ohne Regendaten" && r.S3 == "R") reportHours = r.S2;
    }
    EXPECT_EQ(reportHours, c.reportHours);
    // The refusal and the warning for the period are also message boxes of the window.
    for (const TRowText& row : c.rows) {
      if (row.text.rfind("Kopf", 0) == 0 || row.text.rfind("Regendatei", 0) == 0) continue;
      EXPECT_NE(std::find(outcome->Notices.begin(), outcome->Notices.end(), "R\n" + row.text),
                outcome->Notices.end());
    }
  }
}

TEST(RainCoverage, RecordsWithinAMonthOfTheHeaderKeepTheHeadersPeriod) {
  // A file of wet hours only: the first rain 30 days after the header's first date, the
  // last 31 days before its end, no closing line. Both within a month: the header stands.
  const fs::path dir = TestFolder();
  const fs::path file = WriteRain(dir / "trocken.REG", " 1  1 200131 12 2001",
                                  WetHour(31, 1, 2001, 0) + WetHour(1, 12, 2001, 0));
  const auto scan = ScanRainFile(file);
  ASSERT_TRUE(scan.has_value());
  const TRainCoverage c = CoverageOf(*scan, {});
  EXPECT_TRUE(c.HasData);
  EXPECT_FALSE(c.HeaderDisagrees);
  EXPECT_EQ(RainTimeText(c.DataStart), "01.01.2001 00:00");
  EXPECT_EQ(RainTimeText(c.DataEnd), "01.01.2002 00:00");
}

TEST(RainCoverage, TheGaugeCheckRowsAreWhatTheCommandLineShows) {
  const fs::path dir = TestFolder();
  // A long folder name: the rows quote the file name whole.
  const fs::path deep = dir / "ein_recht_langer_ordnername_fuer_die_regendaten";
  fs::create_directories(deep);
  const fs::path file = WriteRain(deep / "neuntausend.REG", " 1  1 200131 12 2001",
                                  WetHour(5, 1, 2001, 10) + WetHour(6, 1, 9999, 10) +
                                      WetHour(1, 1, 2002, 0));
  TGaugeProject p(file);
  const std::vector<TRainFinding> findings = CheckRainGauges(p.model, dir);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (TRainFinding{"Warnung!", "R",
                                       "Regendatei " + file.string() +
                                           ", Zeile 5: Zeitstempel 06.01.9999 10:00 liegt "
                                           "außerhalb des Zeitraums im Dateikopf; Zeile übergangen"}));
  // A missing file and a damaged header are findings of the check too.
  TGaugeProject missing(dir / "fehlt.REG");
  EXPECT_EQ(CheckRainGauges(missing.model, dir),
            (std::vector<TRainFinding>{{"Fehler!", "R", "Regendatei nicht gefunden"}}));
  TGaugeProject damaged(WriteRain(dir / "kaputt.REG", "kein Datum", ""));
  const std::vector<TRainFinding> damage = CheckRainGauges(damaged.model, dir);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].Severity, "Fehler!");
  EXPECT_NE(damage[0].Text.find("Anfangsdatum in Zeile 2"), std::string::npos) << damage[0].Text;
}

TEST(RainCoverage, TheGapListOfTheImportReadsBackAsItsGaps) {
  // One day of 5-minute values from 10.02.2001 00:00; 06:00 to 12:00 (72 intervals) and the
  // last interval 23:55 are missing.
  TDwdSeries series;
  series.station = "01684";
  series.first = RainMinuteOf(2001, 2, 10);
  series.values.assign(288, 0);
  for (int i = 72; i < 144; ++i) series.values[i] = -1;
  series.values[287] = -1;
  const fs::path rain = TestFolder() / "import.REG";
  std::ofstream(GapListPathFor(rain.string()), std::ios::binary) << RainGapListText(series);
  const std::vector<TRainSpan> gaps = ReadRainGapList(GapListPathFor(rain.string()), 5);
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(RainTimeText(gaps[0].From), "10.02.2001 06:00");
  EXPECT_EQ(RainTimeText(gaps[0].To), "10.02.2001 12:00");
  EXPECT_EQ(RainTimeText(gaps[1].From), "10.02.2001 23:55");
  EXPECT_EQ(RainTimeText(gaps[1].To), "11.02.2001 00:00");
  // No list beside a file: no gaps.
  EXPECT_TRUE(ReadRainGapList(TestFolder() / "fehlt_Luecken.txt", 5).empty());
}

TEST(SimulationPeriod, LessThanOneCalendarYearFromTheStartDate) {
  struct Case {
    const char* what;
    TDateTime start, end;
    bool shorter;
  };
  const Case cases[] = {
      {"1990: 365 days, a whole calendar year", At(1990, 1, 1), At(1991, 1, 1), false},
      {"2000: 365 days of a leap year", At(2000, 1, 1), At(2000, 12, 31), true},
      {"2000: 366 days", At(2000, 1, 1), At(2001, 1, 1), false},
      {"from 29.02.2000 to 28.02.2001", At(2000, 2, 29), At(2001, 2, 28), false},
      {"from 29.02.2000 to a second before 28.02.2001", At(2000, 2, 29),
       At(2001, 2, 27, 23, 59, 59), true},
      {"from 01.03.2001 12:00 to 01.03.2002 11:00", At(2001, 3, 1, 12), At(2002, 3, 1, 11), true},
      {"two years", At(2001, 7, 1), At(2003, 7, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShorterThanOneYear(c.start, c.end), c.shorter);
  }
}

}  // namespace
}  // namespace lomira
