/*
 * Turns DWD station precipitation files, given as plain text or as zipped produkt_*.txt members,
 * into one gap-marked rain series, then writes it as a fixed-width rain file and a gap list. Each
 * input goes through TRecordCollector::Add. Add uses ParseFile to produce TRecords holding 1/1000
 * mm per interval start, in minutes since 1 January 1970 UTC, and checks that all files share one
 * station and product. Finish then sorts the records, keeps the first-read file's value where
 * files overlap, and sums the records into whole days of 1- or 5-minute slots, with −1 marking
 * missing slots. RainFileText, GapsOf, AnnualSums and the summary texts only read the finished
 * TDwdSeries.
 */
#include "simulation/dwd_rain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include <unzip.h>

#include "data/atomic_file.h"

namespace lomira {
namespace {

// Days since 1 January 1970 of a Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Moves January and February to the end of the previous year, so that a leap day comes last in
  // the counted year. Example: 1 January 1970 gives era 4, year of era 369 and day of year 306, so
  // the result is 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct TCivil {
  int year, month, day, hour, minute;
};

TCivil CivilOf(TRainMinute t) {
  // Uses floor division, so negative minutes land on the previous day. Example: t = −1 gives days
  // = −1 and minuteOfDay = 1439, which is 31.12.1969 23:59.
  std::int64_t days = t >= 0 ? t / 1440 : -((-t + 1439) / 1440);
  const int minuteOfDay = static_cast<int>(t - days * 1440);
  // Inverts DaysFromCivil. It counts from 1 March 0000, so that each year ends with its leap day.
  // It then maps the March-based month mp back to 1..12 and moves January and February into the
  // next year.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day, minuteOfDay / 60, minuteOfDay % 60};
}

constexpr TRainMinute kDay = 1440;
// Missing depths are stored as −1. Real depths are never negative, because ParseDepth maps every
// negative input to this value.
constexpr std::int32_t kMissing = -1;

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// Splits at every ';' and trims each field. A line without ';' gives one field. A trailing ';'
// gives a final empty field, and that field counts when ParseFile compares field counts.
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = line.find(';', start);
    fields.push_back(Trim(line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start)));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return fields;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// "yyyymmddHHMM" (a stamp of ten digits counts as the full hour).
std::optional<TRainMinute> ParseStamp(const std::string& s) {
  // Only ASCII digits get past the loop, so stoi below cannot throw and no part is negative.
  if (s.size() != 12 && s.size() != 10) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto num = [&](std::size_t pos, std::size_t len) { return std::stoi(s.substr(pos, len)); };
  const int y = num(0, 4), mo = num(4, 2), d = num(6, 2), h = num(8, 2);
  const int mi = s.size() == 12 ? num(10, 2) : 0;
  // February allows 29 here. The leap-year test below rejects 29 February in other years, using
  // the Gregorian rule: 1900 fails and 2000 passes.
  static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > kMonthDays[mo - 1] || h > 23 || mi > 59) return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return std::nullopt;
  return RainMinuteOf(y, mo, d, h, mi);
}

// A rain depth in mm as 1/1000 mm; -999 (or any negative number) is missing.
std::optional<std::int32_t> ParseDepth(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole field must be a number. Trailing text, or text with no number, is rejected rather
  // than read as 0.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  if (v < 0) return kMissing;
  // Positive values above 10⁶ mm are refused, which keeps v × 1000 within int32. Example: "0.15"
  // gives 150.
  if (v > 1.0e6) return std::nullopt;
  return static_cast<std::int32_t>(std::llround(v * 1000.0));
}

struct TRecord {
  TRainMinute start;  // start of the product's interval (UTC)
  std::int32_t value;
  int order;          // file order, so overlaps keep the file read first
};

struct TParsedFile {
  std::string station;
  int product = 0;  // 1, 5 or 10 minutes
};

TResult<TParsedFile> ParseFile(const TDwdFile& file, int order, std::vector<TRecord>& records) {
  TParsedFile parsed;
  std::size_t pos = 0;
  int lineNo = 0;
  std::vector<std::string> header;
  int colStation = -1, colStamp = -1, colValue = -1;
  const std::string_view text = file.text;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (Trim(line).empty()) continue;
    auto damaged = [&](const std::string& what) {
      // Errors carry the file name and the 1-based line number; blank lines are counted too.
      return Fehler("Die DWD-Datei \"" + file.name + "\" ist in Zeile " + std::to_string(lineNo) +
                        " beschädigt: " + what,
                    file.name, lineNo);
    };
    std::vector<std::string> fields = SplitFields(line);
    // The first non-blank line is the header, and column names are matched case-insensitively. If
    // several value columns appear, the last one sets the product and the value column.
    if (header.empty()) {
      header = fields;
      for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Upper(header[i]);
        const int col = static_cast<int>(i);
        if (name == "STATIONS_ID") colStation = col;
        if (name == "MESS_DATUM" || name == "MESS_DATUM_BEGINN") colStamp = col;
        if (name == "RS_01") parsed.product = 1, colValue = col;
        if (name == "RS_05") parsed.product = 5, colValue = col;
        if (name == "RWS_10") parsed.product = 10, colValue = col;
      }
      if (colStation < 0 || colStamp < 0 || colValue < 0) {
        return Fehler("Die Datei \"" + file.name +
                          "\" ist keine Niederschlagsdatei des DWD (Spalten STATIONS_ID, MESS_DATUM und "
                          "RS_01, RS_05 oder RWS_10 fehlen in der Kopfzeile).",
                      file.name, lineNo);
      }
      continue;
    }
    if (fields.size() != header.size()) {
      return damaged(std::to_string(fields.size()) + " statt " + std::to_string(header.size()) + " Spalten.");
    }
    std::string station = fields[static_cast<std::size_t>(colStation)];
    if (station.empty() || station.size() > 5 ||
        station.find_first_not_of("0123456789") != std::string::npos) {
      return damaged("ungültige Stationsnummer \"" + station + "\".");
    }
    // Pads the number to five digits, e.g. "44" becomes "00044", so numbers written with and
    // without leading zeros compare equal.
    station.insert(0, 5 - station.size(), '0');
    if (parsed.station.empty()) parsed.station = station;
    // A file may hold one station only, and its first data line fixes which.
    if (station != parsed.station) return damaged("andere Station " + station + " als " + parsed.station + ".");
    const std::optional<TRainMinute> stamp = ParseStamp(fields[static_cast<std::size_t>(colStamp)]);
    if (!stamp) return damaged("ungültiger Zeitpunkt \"" + fields[static_cast<std::size_t>(colStamp)] + "\".");
    const std::optional<std::int32_t> value = ParseDepth(fields[static_cast<std::size_t>(colValue)]);
    if (!value) return damaged("ungültiger Niederschlagswert \"" + fields[static_cast<std::size_t>(colValue)] + "\".");
    if (parsed.product == 10) {
      // The stamp marks the end of the ten minutes; before 2000 it is CET (UTC + 1 h).
      TRainMinute end = *stamp;
      if (CivilOf(end).year < 2000) end -= 60;
      if (*value == kMissing) {
        records.push_back({end - 10, kMissing, order});
        records.push_back({end - 5, kMissing, order});
      } else {
        // A ten-minute depth becomes two five-minute records, starting 10 and 5 minutes before the
        // end stamp. The odd 1/1000 mm goes to the second half: 7 gives 3 and 4. A missing value
        // makes both halves missing.
        const std::int32_t first = *value / 2;
        records.push_back({end - 10, first, order});
        records.push_back({end - 5, *value - first, order});
      }
    } else {
      records.push_back({*stamp, *value, order});
    }
  }
  // A file with no non-blank line has no header and is an error. A header with no data lines is
  // accepted, with an empty station.
  if (header.empty()) return Fehler("Die Datei \"" + file.name + "\" ist leer.", file.name);
  return parsed;
}

// The station data inside a DWD zip: every member "produkt_*.txt" (the zip also holds
// station descriptions, which are not read).
TResult<std::vector<TDwdFile>> ReadZip(const std::string& path) {
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return Fehler("Die ZIP-Datei \"" + path + "\" kann nicht gelesen werden.", path);
  std::vector<TDwdFile> files;
  std::string failure;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    // One byte is held back from the buffer size, so the name always stays NUL-terminated.
    char name[512] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
      failure = "Inhaltsverzeichnis beschädigt";
      break;
    }
    const std::string member = name;
    const std::string base = member.substr(member.find_last_of('/') == std::string::npos ? 0 : member.find_last_of('/') + 1);
    // Reads only members whose base name starts with "produkt_" (case-sensitive) and ends with
    // ".txt" in any case. Other members are skipped without an error.
    if (base.rfind("produkt_", 0) != 0 || Upper(base).size() < 4 || Upper(base).substr(base.size() - 4) != ".TXT") continue;
    // A member over 2³¹ bytes stops the whole read before any memory is allocated for it.
    if (info.uncompressed_size > (std::uint64_t{1} << 31)) {
      failure = member + " ist zu groß";
      break;
    }
    std::string text(static_cast<std::size_t>(info.uncompressed_size), '\0');
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      failure = member + " kann nicht entpackt werden";
      break;
    }
    std::size_t done = 0;
    while (done < text.size()) {
      // Reads in chunks of at most 1 MiB, because unzReadCurrentFile takes an unsigned length. A
      // read returning zero or less ends the loop, and the size check below catches it.
      const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size() - done, 1u << 20));
      const int got = unzReadCurrentFile(zip, text.data() + done, chunk);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    // Closing can return an error such as a checksum mismatch; any result other than UNZ_OK counts
    // as damage.
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (done != text.size() || !crcOk) {
      failure = member + " ist beschädigt";
      break;
    }
    // Member names become "zip path:member", so errors from ParseFile point to the member inside
    // its archive.
    files.push_back({path + ":" + member, std::move(text)});
  }
  // Reached on every exit from the loop, including the breaks above, so the archive is closed
  // before any error is returned.
  unzClose(zip);
  if (!failure.empty()) return Fehler("Die ZIP-Datei \"" + path + "\" ist fehlerhaft: " + failure + ".", path);
  if (files.empty()) return Fehler("Die ZIP-Datei \"" + path + "\" enthält keine Datei produkt_*.txt.", path);
  return files;
}

std::string Mm(double mm, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, mm);
  std::string s = buf;
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// Cuts longer text to width and pads shorter text with blanks, which gives fixed-width columns.
std::string Pad(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  s.append(width - s.size(), ' ');
  return s;
}

std::string Num(long long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, v);
  return buf;
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

TRainMinute RainMinuteOf(int year, int month, int day, int hour, int minute) {
  // Returns minutes since 1970-01-01 00:00; 2 January 1970 06:30 gives 1440 + 390 = 1830. The date
  // is not checked here; ParseStamp checks it before calling.
  return DaysFromCivil(year, month, day) * kDay + hour * 60 + minute;
}

std::optional<TRainMinute> ParseRainDay(const std::string& text) {
  std::string digits;
  const std::string t = Trim(text);
  // Accepts "dd.mm.yyyy" or "yyyy-mm-dd", recognised by separator positions only, and rebuilds
  // them as yyyymmdd. ParseStamp then checks the digits and the date, and returns midnight.
  if (t.size() == 10 && t[2] == '.' && t[5] == '.') {
    digits = t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2);
  } else if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
    digits = t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2);
  } else {
    return std::nullopt;
  }
  return ParseStamp(digits + "0000");
}

std::string FormatRainMinute(TRainMinute minute) {
  const TCivil c = CivilOf(minute);
  return Two(c.day) + "." + Two(c.month) + "." + std::to_string(c.year) + " " + Two(c.hour) + ":" + Two(c.minute);
}

namespace {

// Collects the records of one station's files one file at a time, so that the text of a file
// can go before the next one is read.
class TRecordCollector {
 public:
  // The first file that parses fixes the product and station for all later files.
  TResult<void> Add(const TDwdFile& file) {
    TResult<TParsedFile> parsed = ParseFile(file, order_++, records_);
    if (!parsed) return tl::unexpected(parsed.error());
    if (common_.product == 0) {
      common_ = *parsed;
      firstName_ = file.name;
    }
    // Stations are compared only when both are known; a file with a header but no data lines has
    // no station.
    if (parsed->product != common_.product ||
        (!parsed->station.empty() && !common_.station.empty() && parsed->station != common_.station)) {
      return Fehler("Die Datei \"" + file.name + "\" gehört nicht zur selben Station und Zeitauflösung wie \"" +
                        firstName_ + "\".",
                    file.name);
    }
    // A later file's station fills in when the first file had no data lines.
    if (common_.station.empty()) common_.station = parsed->station;
    return {};
  }

  TResult<TDwdSeries> Finish(const TDwdImportOptions& options);

 private:
  std::vector<TRecord> records_;
  TParsedFile common_;
  std::string firstName_;
  int order_ = 0;
};

TResult<void> CheckOptions(const TDwdImportOptions& options, std::size_t fileCount) {
  // Allows only 1- and 5-minute output intervals; a 10-minute product is written as 5-minute
  // values.
  if (options.interval != 1 && options.interval != 5) {
    return Fehler("Die Intervallbreite muss 5 oder 1 Minute betragen.");
  }
  if (fileCount == 0) return Fehler("Keine DWD-Datei angegeben.");
  return {};
}

}  // namespace

TResult<TDwdSeries> ReadDwdFiles(const std::vector<TDwdFile>& files, const TDwdImportOptions& options) {
  if (TResult<void> ok = CheckOptions(options, files.size()); !ok) return tl::unexpected(ok.error());
  TRecordCollector collector;
  for (const TDwdFile& file : files) {
    if (TResult<void> added = collector.Add(file); !added) return tl::unexpected(added.error());
  }
  return collector.Finish(options);
}

TResult<TDwdSeries> TRecordCollector::Finish(const TDwdImportOptions& options) {
  std::vector<TRecord>& records = records_;
  const TParsedFile& common = common_;
  // 1-minute output needs 1-minute records, because 5- and 10-minute products cannot be split
  // further.
  if (options.interval == 1 && common.product != 1) {
    return Fehler("1-Minuten-Werte lassen sich nur aus 1-Minuten-Dateien des DWD (RS_01) bilden.");
  }
  // With no records, both from and to must be given, because first and end below would otherwise
  // read records.front() and records.back().
  if (records.empty() && (!options.from || !options.to)) return Fehler("Die DWD-Dateien enthalten keine Werte.");
  // Sorting by start, then by file order, puts the first-read file's record first among equal
  // starts. The overlap rule below relies on that order.
  std::stable_sort(records.begin(), records.end(), [](const TRecord& a, const TRecord& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
  // Sets the record length in minutes; 10-minute values were already split into 5-minute records.
  const int step = common.product == 10 ? 5 : common.product;

  TDwdSeries series;
  series.station = common.station;
  series.interval = options.interval;
  TRainMinute first = options.from ? *options.from : records.front().start;
  // Rounds first down to midnight, also for negative minutes. Example: first = 1500 becomes 1500 −
  // 60 = 1440.
  first -= ((first % kDay) + kDay) % kDay;
  // options.to is the last day to include, so a whole day is added to it. Without it, the series
  // ends after the last record's interval.
  TRainMinute end = options.to ? *options.to + kDay : records.back().start + step;
  // Rounds end up to the next midnight unless it already is one. Example: end = 1450 becomes 2880,
  // while 2880 stays. Both bounds are whole days and the interval divides 1440, so the slot count
  // below is exact.
  end += (kDay - ((end % kDay) + kDay) % kDay) % kDay;
  if (end <= first) return Fehler("Der Zeitraum ist leer: das Ende liegt nicht nach dem Anfang.");
  series.first = first;
  // Every slot starts as missing; it gets a value only when a non-missing record falls into it.
  series.values.assign(static_cast<std::size_t>((end - first) / options.interval), kMissing);
  TRainMinute last = -1;
  bool haveLast = false;
  for (const TRecord& r : records) {
    // Uses only the first record at each start, even when that record is missing. A later file
    // therefore never fills a missing value of an earlier file at the same time.
    if (haveLast && r.start == last) continue;  // overlap of two files: the first one counts
    last = r.start;
    haveLast = true;
    if (r.start < first || r.start >= end || r.value == kMissing) continue;
    std::int32_t& slot = series.values[static_cast<std::size_t>((r.start - first) / options.interval)];
    // Several 1-minute records add up in one 5-minute slot. Values 100, 0 and 200 give 300;
    // missing minutes are skipped and do not reset the sum.
    slot = slot == kMissing ? r.value : slot + r.value;
  }
  return series;
}

std::vector<TRainGap> GapsOf(const TDwdSeries& series) {
  std::vector<TRainGap> gaps;
  for (std::size_t i = 0; i < series.values.size(); ++i) {
    if (series.values[i] != kMissing) continue;
    const TRainMinute from = series.first + static_cast<TRainMinute>(i) * series.interval;
    const TRainMinute to = from + series.interval;
    // Adjacent missing slots merge into one gap, and a slot with a value between them starts a new
    // gap.
    if (!gaps.empty() && gaps.back().to == from) {
      gaps.back().to = to;
    } else {
      gaps.push_back({from, to});
    }
  }
  return gaps;
}

std::vector<TRainYearSum> AnnualSums(const TDwdSeries& series) {
  std::map<int, std::int64_t> sums;
  for (std::size_t i = 0; i < series.values.size(); ++i) {
    const TCivil c = CivilOf(series.first + static_cast<TRainMinute>(i) * series.interval);
    // Every year the series touches gets an entry, even a year with only missing or dry slots;
    // such a year sums to 0.
    std::int64_t& sum = sums[c.year];
    // Only positive values are added, so missing slots (−1) are left out.
    if (series.values[i] > 0) sum += series.values[i];
  }
  std::vector<TRainYearSum> result;
  for (const auto& [year, sum] : sums) result.push_back({year, static_cast<double>(sum) / 1000.0});
  return result;
}

TResult<std::string> RainFileText(const TDwdSeries& series, const std::string& stationName) {
  std::string out;
  const std::string eol = "\r\n";
  const TRainMinute end = series.End();
  const std::string station = Pad(series.station, 5);
  if (series.interval == 5) {
    // end − 1 is the last minute before the closing midnight, so b is the last day covered.
    const TCivil a = CivilOf(series.first), b = CivilOf(end - 1);
    out += station + Num(5, 3) + Pad(stationName, 70) + eol;
    out += std::string(20, ' ') + Num(a.day, 2) + Num(a.month, 3) + Num(a.year, 5) + Num(b.day, 2) +
           Num(b.month, 3) + Num(b.year, 5) + eol;
  } else {
    // For 1-minute files, the header's end stamp is the start of the last interval.
    const TCivil a = CivilOf(series.first), b = CivilOf(end - series.interval);
    auto stamp = [](const TCivil& c) {
      return Two(c.day) + Two(c.month) + std::to_string(c.year) + Two(c.hour) + Two(c.minute) + "00";
    };
    out += station + " 0 0   0" + std::string(7, ' ') + Pad(stationName, 30) + eol;
    out += std::string(20, ' ') + Num(1, 5) + Num(-3, 5) + stamp(a) + stamp(b) + Num(1, 5) + eol;
  }
  out += "Datenbasis: Deutscher Wetterdienst, eigene Bearbeitung" + eol;
  auto lineHead = [&](TRainMinute t) {
    const TCivil c = CivilOf(t);
    if (series.interval == 5) {
      return station + "    " + Num(c.day, 2) + Num(c.month, 2) + Num(c.year, 4) + " " + Num(c.hour, 2);
    }
    return station + Two(c.day) + Two(c.month) + std::to_string(c.year) + Two(c.hour) + Two(c.minute) + "   ";
  };
  // A line covers twelve intervals; the series starts at midnight, so lines begin on the hour
  // (5 minutes) or every twelve minutes (1 minute).
  for (std::size_t i = 0; i < series.values.size(); i += 12) {
    bool wet = false;
    std::string values;
    for (std::size_t k = i; k < i + 12; ++k) {
      // Missing slots are written as 0 (dry), and slots past the end pad the last line with 0.
      const std::int32_t v = k < series.values.size() && series.values[k] > 0 ? series.values[k] : 0;
      // The value column holds five characters of 1/1000 mm, so 99999 (99,999 mm) is the largest
      // depth that fits. A larger depth aborts the whole text.
      if (v > 99999) {
        return Fehler("Der Wert " + Mm(v / 1000.0, 3) + " mm am " +
                      FormatRainMinute(series.first + static_cast<TRainMinute>(k) * series.interval) +
                      " passt nicht in die Regendatei (höchstens 99,999 mm je Intervall).");
      }
      wet = wet || v > 0;
      values += Num(v, 5);
    }
    // Lines holding only zeros are left out.
    if (wet) out += lineHead(series.first + static_cast<TRainMinute>(i) * series.interval) + values + eol;
  }
  // Writes a closing line at the end time. For 5-minute files it is a line of twelve zeros. For
  // 1-minute files it is the station and the date-time to the minute, followed by the marker "E".
  if (series.interval == 5) {
    out += lineHead(end);
    for (int k = 0; k < 12; ++k) out += Num(0, 5);
    out += eol;
  } else {
    out += lineHead(end).substr(0, 17) + "  E" + eol;
  }
  return out;
}

std::string RainImportSummary(const TDwdSeries& series) {
  std::string out;
  out += "Station " + series.station + ", " + std::to_string(series.interval) + "-Minuten-Werte (UTC)\n";
  out += "Zeitraum: " + FormatRainMinute(series.first) + " bis " + FormatRainMinute(series.End()) + "\n";
  out += "Jahressummen:\n";
  for (const TRainYearSum& y : AnnualSums(series)) out += "  " + std::to_string(y.year) + ": " + Mm(y.mm, 1) + " mm\n";
  const std::vector<TRainGap> gaps = GapsOf(series);
  double hours = 0;
  for (const TRainGap& g : gaps) hours += g.Hours();
  out += "Lücken: " + std::to_string(gaps.size()) + ", zusammen " + Mm(hours, 2) + " Stunden\n";
  // best starts at values.size(), meaning no value yet. Only positive values qualify, and a tie
  // keeps the earliest slot.
  std::size_t best = series.values.size();
  for (std::size_t i = 0; i < series.values.size(); ++i) {
    if (series.values[i] > 0 && (best == series.values.size() || series.values[i] > series.values[best])) best = i;
  }
  if (best == series.values.size()) {
    out += "Größter Wert: kein Niederschlag\n";
  } else {
    out += "Größter Wert: " + Mm(series.values[best] / 1000.0, 3) + " mm in " + std::to_string(series.interval) +
           " min ab " + FormatRainMinute(series.first + static_cast<TRainMinute>(best) * series.interval) + "\n";
  }
  return out;
}

std::string RainGapListText(const TDwdSeries& series) {
  std::string out = "Lücken der Regenreihe der Station " + series.station + " (Zeiten in UTC, als trocken geschrieben)\n";
  out += "Zeitraum " + FormatRainMinute(series.first) + " bis " + FormatRainMinute(series.End()) + "\n";
  for (const TRainGap& g : GapsOf(series)) {
    out += FormatRainMinute(g.from) + " bis " + FormatRainMinute(g.to) + ": " + Mm(g.Hours(), 2) + " Stunden\n";
  }
  return out;
}

std::string GapListPathFor(const std::string& rainFile) {
  const std::filesystem::path p(rainFile);
  // Example: "out/regen.txt" gives "out/regen_Luecken.txt".
  return (p.parent_path() / (p.stem().string() + "_Luecken.txt")).string();
}

TResult<TDwdSeries> ImportDwdRain(const std::vector<std::string>& inputs, const std::string& outFile,
                                  const TDwdImportOptions& options) {
  if (TResult<void> ok = CheckOptions(options, inputs.size()); !ok) return tl::unexpected(ok.error());
  TRecordCollector collector;
  for (const std::string& input : inputs) {
    // Inputs ending in .zip, in any case, are opened as archives and each produkt member is added
    // in archive order. Any other path is read as one text file.
    if (Upper(std::filesystem::path(input).extension().string()) == ".ZIP") {
      TResult<std::vector<TDwdFile>> members = ReadZip(input);
      if (!members) return tl::unexpected(members.error());
      for (const TDwdFile& member : *members) {
        if (TResult<void> added = collector.Add(member); !added) return tl::unexpected(added.error());
      }
      continue;
    }
    TResult<std::string> text = ReadWholeFile(input);
    if (!text) return tl::unexpected(text.error());
    if (TResult<void> added = collector.Add({input, std::move(*text)}); !added) return tl::unexpected(added.error());
  }
  // Nothing is written when any input or the series fails.
  TResult<TDwdSeries> series = collector.Finish(options);
  if (!series) return series;
  const std::string name = "DWD " + series->station + ", " + std::to_string(series->interval) + " min, UTC";
  TResult<std::string> text = RainFileText(*series, name);
  if (!text) return tl::unexpected(text.error());
  // The rain file is written before the gap list, so if the second write fails, the rain file
  // stays written.
  if (TResult<void> w = WriteFileAtomically(outFile, *text); !w) return tl::unexpected(w.error());
  if (TResult<void> w = WriteFileAtomically(GapListPathFor(outFile), RainGapListText(*series)); !w) {
    return tl::unexpected(w.error());
  }
  return series;
}

}  // namespace lomira
