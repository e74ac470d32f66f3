// Import of DWD station files into rain files: the three products, merging, gaps and damage.
#include "simulation/dwd_rain.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "simulation/rain_series.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

// 10-minute product: header with blanks, trailing eor, -999, and the change from CET to UTC at
// the turn of 2000. Stamps mark the end of the ten minutes.
//   199912312340 CET = 22:40 UTC -> 22:30-22:40, 0.20 mm -> 0.100 + 0.100 at 22:30 and 22:35
//   199912312350 CET = 22:50 UTC -> 22:40 and 22:45 missing
//   200001010010 UTC             -> 00:00-00:10, 0.11 mm -> 0.055 + 0.055 at 00:00 and 00:05
const char* const k10Min =
    "STATIONS_ID;MESS_DATUM;  QN;RWS_DAU_10;RWS_10;RWS_IND_10;eor\n"
    "       1684;199912312340;    3;   10;   0.20;   1;eor\n"
    "       1684;199912312350;    3;   10;   -999;   1;eor\n"
    "       1684;200001010010;    3;   10;   0.11;   1;eor\n";

// 5-minute product over the turn of 2019/2020 (UTC, stamps start the interval).
const char* const k5Min =
    "STATIONS_ID;MESS_DATUM;QN;RS_IND_05;RTH_05;RWH_05;RS_05;eor\r\n"
    "   4928;201912312350;  3;  1;  0.01;  0.01;   0.30;eor\r\n"
    "   4928;201912312355;  3;  1;  0.01;  0.01;   1.25;eor\r\n"
    "   4928;202001010000;  3;  1;  0.01;  0.01;   0.05;eor\r\n";

// 1-minute product: 00:00-00:04 complete (0.01 each), 00:05 missing, 00:06 0.02.
const char* const k1Min =
    "STATIONS_ID;MESS_DATUM_BEGINN;MESS_DATUM_ENDE;QN;RS_01;RTH_01;RWH_01;RS_IND_01;eor\n"
    "       3;202106010000;202106010000;    3;   0.01;-999;-999;   1;eor\n"
    "       3;202106010001;202106010001;    3;   0.01;-999;-999;   1;eor\n"
    "       3;202106010002;202106010002;    3;   0.01;-999;-999;   1;eor\n"
    "       3;202106010003;202106010003;    3;   0.01;-999;-999;   1;eor\n"
    "       3;202106010004;202106010004;    3;   0.01;-999;-999;   1;eor\n"
    "       3;202106010005;202106010005;    3;   -999;-999;-999;-999;eor\n"
    "       3;202106010006;202106010006;    3;   0.02;-999;-999;   1;eor\n";

// Splits text into lines and drops a trailing carriage return from each, so files written with
// CRLF and with LF compare alike; a final newline adds no empty line, since getline stops at the
// end of input.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Index of minute t in the series' values: the distance from the first minute, divided by the
// interval. On the ten-minute series, 22:30 on 31.12.1999 lies 1350 minutes after its first
// minute, so it falls in slot 1350 / 5 = 270.
std::size_t Slot(const TDwdSeries& s, TRainMinute t) { return static_cast<std::size_t>((t - s.first) / s.interval); }

TEST(DwdRain, TenMinuteFileIsSplitIntoFiveMinutesInUtc) {
  const TResult<TDwdSeries> s = ReadDwdFiles({{"produkt_zehn.txt", k10Min}}, {});
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->station, "01684");
  // Period: whole days from 31.12.1999 00:00 to 02.01.2000 00:00 = 2 days of 288 intervals.
  EXPECT_EQ(s->first, RainMinuteOf(1999, 12, 31));
  // Two whole days of 288 five-minute slots each give 576.
  EXPECT_EQ(s->values.size(), 576u);
  // Values are counted in 1/1000 mm: the 0.20 mm of ten minutes falls into two equal halves of
  // 100.
  EXPECT_EQ(s->values[Slot(*s, RainMinuteOf(1999, 12, 31, 22, 30))], 100);
  EXPECT_EQ(s->values[Slot(*s, RainMinuteOf(1999, 12, 31, 22, 35))], 100);
  // The 0.11 mm after the change to UTC splits into 55 + 55 in the same way.
  EXPECT_EQ(s->values[Slot(*s, RainMinuteOf(2000, 1, 1, 0, 0))], 55);
  EXPECT_EQ(s->values[Slot(*s, RainMinuteOf(2000, 1, 1, 0, 5))], 55);

  // Annual sums 0.2 mm (1999) and 0.11 mm (2000).
  const std::vector<TRainYearSum> sums = AnnualSums(*s);
  // One sum per calendar year that holds values, in the order of the years.
  ASSERT_EQ(sums.size(), 2u);
  EXPECT_EQ(sums[0].year, 1999);
  EXPECT_NEAR(sums[0].mm, 0.2, 1e-9);
  EXPECT_EQ(sums[1].year, 2000);
  EXPECT_NEAR(sums[1].mm, 0.11, 1e-9);

  // Gaps: before the first value (00:00-22:30 = 22.5 h), from the -999 through the hour the
  // change of time zone skips (22:40-00:00 = 1 h 20 min), after the last value (00:10-24:00).
  const std::vector<TRainGap> gaps = GapsOf(*s);
  // The middle gap is the one that spans the -999 value and the skipped hour.
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_EQ(gaps[1].from, RainMinuteOf(1999, 12, 31, 22, 40));
  EXPECT_EQ(gaps[1].to, RainMinuteOf(2000, 1, 1));
  // 22:40 to 00:00 is 80 minutes.
  EXPECT_NEAR(gaps[1].Hours(), 80.0 / 60.0, 1e-9);
}

TEST(DwdRain, RainFileOfLayoutLIsReadBackByTheGauge) {
  // Removing the folder first keeps files from an earlier run out of this one.
  const fs::path dir = fs::path(testing::TempDir()) / "dwd_layout_l";
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir / "produkt_rr_5.txt", std::ios::binary) << k5Min; }
  const std::string out = (dir / "R.REG").string();
  TDwdImportOptions options;
  // The period is given in whole days, so the file covers 31.12.2019 and 01.01.2020 even though
  // the data only cover three slots.
  options.from = RainMinuteOf(2019, 12, 31);
  options.to = RainMinuteOf(2020, 1, 1);
  const TResult<TDwdSeries> s = ImportDwdRain({(dir / "produkt_rr_5.txt").string()}, out, options);
  ASSERT_TRUE(s) << s.error().message;

  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> lines = Lines(text);
  // Three header lines and three data lines: hours without a value get no line, and only the hours
  // 23 and 0 plus the closing line remain.
  ASSERT_EQ(lines.size(), 6u);
  // Hour 23 of 31.12.2019: slots 10 and 11 hold 300 and 1250 (1/1000 mm); hour 0 of 1.1.2020:
  // slot 0 holds 50; the closing line at 02.01.2020 00:00 is never data.
  EXPECT_EQ(lines[3], "04928    31122019 23    0    0    0    0    0    0    0    0    0    0  300 1250");
  EXPECT_EQ(lines[4], "04928     1 12020  0   50    0    0    0    0    0    0    0    0    0    0    0");
  EXPECT_EQ(lines[5], "04928     2 12020  0    0    0    0    0    0    0    0    0    0    0    0    0");

  TRainSeries gauge;
  // Reading the written file through the gauge's own reader shows that the layout is accepted, not
  // only written.
  ASSERT_TRUE(gauge.OpenSeries(out));
  EXPECT_EQ(gauge.Header().Layout, 'L');
  EXPECT_EQ(gauge.Header().StationNumber, "04928");
  EXPECT_EQ(gauge.Header().Interval, 5);
  EXPECT_EQ(gauge.Header().FirstDate, EncodeDate(2019, 12, 31).value());
  EXPECT_EQ(gauge.Header().LastDate, EncodeDate(2020, 1, 1).value());

  // Everything before 23:50 on 31.12. and after 00:05 on 1.1. has no value: two gaps.
  std::ifstream gapFile(GapListPathFor(out));
  const std::string gapText((std::istreambuf_iterator<char>(gapFile)), std::istreambuf_iterator<char>());
  // 23:50 minus 00:00 is 23 h 50 min = 23,83 h; 00:05 to 24:00 is 23 h 55 min = 23,92 h.
  EXPECT_NE(gapText.find("31.12.2019 00:00 bis 31.12.2019 23:50: 23,83 Stunden"), std::string::npos) << gapText;
  EXPECT_NE(gapText.find("01.01.2020 00:05 bis 02.01.2020 00:00: 23,92 Stunden"), std::string::npos) << gapText;

  const std::string summary = RainImportSummary(*s);
  // 0.30 + 1.25 = 1.55 mm is shown as 1,6 with one decimal.
  EXPECT_NE(summary.find("2019: 1,6 mm"), std::string::npos) << summary;  // 0.30 + 1.25
  EXPECT_NE(summary.find("2020: 0,1 mm"), std::string::npos) << summary;  // 0.05
  EXPECT_NE(summary.find("Lücken: 2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Größter Wert: 1,250 mm in 5 min ab 31.12.2019 23:55"), std::string::npos) << summary;
}

TEST(DwdRain, OneMinuteFileGivesFiveOrOneMinuteSeries) {
  TDwdImportOptions five;
  const TResult<TDwdSeries> s5 = ReadDwdFiles({{"produkt_ein.txt", k1Min}}, five);
  ASSERT_TRUE(s5) << s5.error().message;
  // 00:00-00:05: 5 x 0.01 = 50; 00:05-00:10: only 00:06 known, 20 (the missing minute is dry).
  EXPECT_EQ(s5->values[0], 50);
  EXPECT_EQ(s5->values[1], 20);
  // A slot with no known minute at all is marked -1, unlike the 00:05 slot, where the missing
  // minute only counts as dry because 00:06 is known.
  EXPECT_EQ(s5->values[2], -1);

  TDwdImportOptions one;
  // Asking for an interval of 1 keeps the minutes as they are instead of summing them into fives.
  one.interval = 1;
  const TResult<TDwdSeries> s1 = ReadDwdFiles({{"produkt_ein.txt", k1Min}}, one);
  ASSERT_TRUE(s1) << s1.error().message;
  const TResult<std::string> text = RainFileText(*s1, "Test");
  ASSERT_TRUE(text);
  const std::vector<std::string> lines = Lines(*text);
  {
    const fs::path file = fs::path(testing::TempDir()) / "dwd_layout_m.REG";
    std::ofstream(file, std::ios::binary) << *text;
    TRainSeries gauge;
    ASSERT_TRUE(gauge.OpenSeries(file));
    EXPECT_EQ(gauge.Header().Layout, 'M');
    EXPECT_EQ(gauge.Header().Interval, 1);
    // The exponent -3 says that the values are in 1/1000 mm, so 0.01 mm is written as 10.
    EXPECT_EQ(gauge.Header().UnitExponent, -3);
    EXPECT_EQ(gauge.Header().StationNumber, "00003");
  }
  // Layout M: station, " 0 0   0", name from column 21; line 2 from column 21: interval 1,
  // exponent -3, period 01.06.2021 00:00:00 to 01.06.2021 23:59:00 (ddmmyyyyhhnnss), one
  // further header line. Data lines: ddmmyyyyhhnn in columns 6-17, values from column 21;
  // the closing line has "E" in column 20.
  EXPECT_EQ(lines[0], "00003 0 0   0       Test                          ");
  EXPECT_EQ(lines[1], "                        1   -30106202100000001062021235900    1");
  // The first data line holds twelve minutes from 00:00; the missing minute 00:05 is written as 0.
  EXPECT_EQ(lines[3], "00003010620210000      10   10   10   10   10    0   20    0    0    0    0    0");
  EXPECT_EQ(lines.back(), "00003020620210000  E");
  // Three header lines, one data line for the seven minutes, and the closing line.
  ASSERT_EQ(lines.size(), 5u);

  // A ten-minute file cannot be refined to one minute, so the read is refused.
  EXPECT_FALSE(ReadDwdFiles({{"produkt_zehn.txt", k10Min}}, one));  // 1 min only from 1-minute files
}

TEST(DwdRain, OverlappingHistoricalAndRecentFilesCountOnce) {
  // Historical file up to 00:10, recent file from 00:05 on; 00:05 and 00:10 are in both.
  const std::string hist =
      "STATIONS_ID;MESS_DATUM;RS_05;eor\n"
      "1;202303010000;0.10;eor\n1;202303010005;0.20;eor\n1;202303010010;0.30;eor\n";
  const std::string recent =
      "STATIONS_ID;MESS_DATUM;RS_05;eor\n"
      "1;202303010005;0.20;eor\n1;202303010010;0.30;eor\n1;202303010015;0.40;eor\n";
  // Given recent first: merged in time order all the same.
  const TResult<TDwdSeries> s = ReadDwdFiles({{"produkt_akt.txt", recent}, {"produkt_hist.txt", hist}}, {});
  ASSERT_TRUE(s) << s.error().message;
  // 00:00 to 00:15 hold one value each, whichever file they came from; the fifth slot lies after
  // the last value and is missing.
  EXPECT_EQ((std::vector<std::int32_t>(s->values.begin(), s->values.begin() + 5)),
            (std::vector<std::int32_t>{100, 200, 300, 400, -1}));
  ASSERT_EQ(AnnualSums(*s).size(), 1u);
  EXPECT_NEAR(AnnualSums(*s)[0].mm, 1.0, 1e-9);  // 0.1 + 0.2 + 0.3 + 0.4, not 1.5
}

TEST(DwdRain, DamagedFileNamesFileAndLineAndWritesNothing) {
  struct TCase {
    const char* line3;
    const char* what;
  };
  const TCase cases[] = {
      {"1;202303010005;0.20\n", "Spalten"},                // eor column lost
      {"1;202302300005;0.20;eor\n", "Zeitpunkt"},          // 30 February
      {"1;202303010005;0,2x;eor\n", "Niederschlagswert"},  // not a number
      {"2;202303010005;0.20;eor\n", "Station"},            // another station
  };
  // The output file is filled with a marker first, so the test can see that a failed import leaves
  // it as it was.
  const fs::path dir = fs::path(testing::TempDir()) / "dwd_damaged";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "R.REG";
  { std::ofstream(out) << "alt"; }
  for (const TCase& c : cases) {
    const fs::path input = dir / "produkt_kaputt.txt";
    {
      std::ofstream(input, std::ios::binary) << "STATIONS_ID;MESS_DATUM;RS_05;eor\n1;202303010000;0.10;eor\n"
                                             << c.line3;
    }
    const TResult<TDwdSeries> s = ImportDwdRain({input.string()}, out.string(), {});
    ASSERT_FALSE(s) << c.what;
    EXPECT_EQ(s.error().line, 3) << c.what;
    EXPECT_NE(s.error().message.find("produkt_kaputt.txt"), std::string::npos) << s.error().message;
    EXPECT_NE(s.error().message.find("Zeile 3"), std::string::npos) << s.error().message;
    EXPECT_NE(s.error().message.find(c.what), std::string::npos) << s.error().message;
    std::ifstream in(out);
    std::string old;
    std::getline(in, old);
    EXPECT_EQ(old, "alt");
    // No gap list may be written beside the output when the import fails.
    EXPECT_FALSE(fs::exists(GapListPathFor(out.string())));
  }
  // A zip file that does not exist is refused.
  EXPECT_FALSE(ImportDwdRain({(dir / "fehlt.zip").string()}, out.string(), {}));
  // A header without the expected date and rain columns is refused as a rain file.
  EXPECT_FALSE(ReadDwdFiles({{"a.txt", "Datum;Wert\n1;2\n"}}, {}));  // not a DWD rain file
}

// Builds a zip archive with minizip: APPEND_STATUS_CREATE starts a new file, and each member is
// opened, written and closed in turn before the archive is closed. A failed ASSERT only leaves
// this helper, so the calling test goes on and fails later on its own checks.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
  zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, text] : members) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

TEST(DwdRain, StationZipIsReadThroughItsProductFile) {
  const fs::path dir = fs::path(testing::TempDir()) / "dwd_zip";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path zip = dir / "5minutenwerte_nieder_04928_akt.zip";
  // A metadata member precedes the product file; the import has to pick the product file by its
  // content or its name and skip the other member.
  WriteZip(zip, {{"Metadaten_Geographie_04928.txt", "Stations_id;Stationshoehe\n4928;100\n"},
                 {"produkt_5min_rr_20191231_20200101_04928.txt", k5Min}});
  const TResult<TDwdSeries> s = ImportDwdRain({zip.string()}, (dir / "R.REG").string(), {});
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->station, "04928");
  EXPECT_EQ(s->values[Slot(*s, RainMinuteOf(2019, 12, 31, 23, 55))], 1250);

  // A zip cut short is refused and nothing is written.
  std::string bytes;
  {
    std::ifstream in(zip, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  const fs::path cut = dir / "kaputt.zip";
  { std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
  EXPECT_FALSE(ImportDwdRain({cut.string()}, (dir / "K.REG").string(), {}));
  // A failed import must not create the output file at all.
  EXPECT_FALSE(fs::exists(dir / "K.REG"));
}

TEST(DwdRain, DaysAreReadInBothForms) {
  EXPECT_EQ(ParseRainDay("01.03.2020"), RainMinuteOf(2020, 3, 1));
  EXPECT_EQ(ParseRainDay("2020-02-29"), RainMinuteOf(2020, 2, 29));
  // 2021 is not a leap year, so 29 February does not exist.
  EXPECT_FALSE(ParseRainDay("29.02.2021"));
  // Month 13 is refused in the ISO form as well.
  EXPECT_FALSE(ParseRainDay("2020-13-01"));
  // Minutes are written with a leading zero, in the German day order.
  EXPECT_EQ(FormatRainMinute(RainMinuteOf(1999, 12, 31, 23, 5)), "31.12.1999 23:05");
}

}  // namespace
}  // namespace lomira
