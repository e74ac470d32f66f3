// Coverage of rain files: the whole-file scan, the gap list, the data period and the checks
// of a gauge and of a run's period.
#include "simulation/rain_coverage.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "base/formats.h"
#include "data/atomic_file.h"
#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "simulation/dwd_rain.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

// A gap list larger than this limit fails to read, and ReadRainGapList then returns no gaps.
constexpr std::size_t kGapListLimit = 16u << 20;  // bytes; a real list has a few hundred lines

// Seconds of a date-time, the unit of every sum below (exact for the rain files' whole minutes).
int64_t Sec(TDateTime t) { return DateTimeToSeconds(t); }

// Length of the overlap of [a0, a1) and [b0, b1), s.
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  // For example, [0, 10) and [5, 20) overlap by 5. Disjoint or touching spans give 0.
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The end of the header's period: the day after the last date (layout L states days), or the
// end of the last interval (layout M states its start).
TDateTime HeaderEnd(const TRainHeader& h) {
  // For example, a layout M file with Interval 1 and LastDate 23:59 ends at the following
  // midnight.
  if (h.Layout == 'L') return h.LastDate + 1.0;
  return SecondsToDateTime(Sec(h.LastDate) + int64_t{60} * h.Interval);
}

std::string HeaderDateText(const TRainHeader& h, TDateTime t) {
  return h.Layout == 'L' ? DateToStr(t) : RainTimeText(t);
}

// One line of a gap list: "dd.mm.yyyy hh:mm bis dd.mm.yyyy hh:mm: N Schritte" or "...: h Stunden".
std::optional<TRainSpan> GapOfLine(const std::string& line, int intervalMinutes) {
  // The sscanf return count excludes %n, so 10 means all fields were read. A used value of 0 means
  // the scan never reached the colon after the second time. What follows the colon picks the end.
  // With "Schritte", the end is from + steps × interval minutes and the written end is ignored;
  // for example, 3 steps of 5 minutes end 15 minutes after from. With "Stunden", the written end
  // is used, but only if it lies after from.
  int d1 = 0, m1 = 0, y1 = 0, h1 = 0, n1 = 0, d2 = 0, m2 = 0, y2 = 0, h2 = 0, n2 = 0, used = 0;
  if (std::sscanf(line.c_str(), " %2d.%2d.%4d %2d:%2d bis %2d.%2d.%4d %2d:%2d:%n", &d1, &m1, &y1,
                  &h1, &n1, &d2, &m2, &y2, &h2, &n2, &used) != 10 ||
      used == 0) {
    return std::nullopt;
  }
  const auto from = EncodeDateTime(y1, m1, d1, h1, n1, 0);
  const auto to = EncodeDateTime(y2, m2, d2, h2, n2, 0);
  if (!from || !to) return std::nullopt;
  const std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(used));
  if (rest.find("Schritte") != std::string_view::npos) {
    long long steps = 0;
    // A step count that is missing, zero or negative rejects the line.
    if (std::sscanf(line.c_str() + used, " %lld", &steps) != 1 || steps <= 0) return std::nullopt;
    return TRainSpan{*from, SecondsToDateTime(Sec(*from) + steps * 60 * intervalMinutes)};
  }
  if (rest.find("Stunden") != std::string_view::npos && TimeBefore(*from, *to)) {
    return TRainSpan{*from, *to};
  }
  return std::nullopt;
}

}  // namespace

std::string RainTimeText(TDateTime t) { return FormatDateTime("dd.mm.yyyy hh:nn", t); }

std::string RainHoursText(double hours) { return FormatFloat("#,##0.##", hours); }

// The whole file is read once. Records counts the lines read, FirstRecord is set only at the first
// line through the post-increment, and LastRecord is set at every line. Each ShortLine or BadValue
// fault becomes a faulty span of 12 intervals from the fault's time; for example, 5-minute data
// gives 3600 s.
TResult<TRainScan> ScanRainFile(const fs::path& file) {
  TRainScan scan;
  scan.File = file;
  TRainSeries series;
  if (auto opened = series.OpenSeries(file); !opened) return tl::unexpected(opened.error());
  scan.Header = series.Header();
  series.CollectFaults(&scan.Faults);
  // A run over all time: every line is read and its values are taken.
  TRainRun all;
  all.ClockStart = -kMaxDateTime;
  all.Clock = all.ClockStart;
  all.BalanceEnd = kMaxDateTime + 2.0;
  for (;;) {
    auto next = series.ReadNextLine(all);
    if (!next) return tl::unexpected(next.error());
    if (!*next) break;
    if (scan.Records++ == 0) scan.FirstRecord = series.LineTime();
    scan.LastRecord = series.LineTime();
  }
  scan.FaultCount = series.DataFaults().Count;
  const int64_t lineSeconds = int64_t{12} * 60 * scan.Header.Interval;
  for (const TRainLineFault& f : scan.Faults) {
    if (f.Kind == TRainFaultKind::ShortLine || f.Kind == TRainFaultKind::BadValue) {
      scan.FaultySpans.push_back({f.Time, SecondsToDateTime(Sec(f.Time) + lineSeconds)});
    }
  }
  return scan;
}

// A missing or non-regular file, or a read failure, gives an empty list rather than an error.
// Lines that do not parse are skipped, and a last line without a newline is still read.
std::vector<TRainSpan> ReadRainGapList(const fs::path& gapFile, int intervalMinutes) {
  std::vector<TRainSpan> gaps;
  std::error_code ec;
  if (!fs::is_regular_file(gapFile, ec)) return gaps;
  const TResult<std::string> text = ReadWholeFile(gapFile.string(), kGapListLimit);
  if (!text) return gaps;
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    if (auto gap = GapOfLine(text->substr(pos, end - pos), intervalMinutes)) gaps.push_back(*gap);
    pos = end + 1;
  }
  return gaps;
}

// With no records, the default coverage is returned. A header start is replaced by the first
// record only when at least two records exist and the first lies more than kHeaderToleranceDays
// later. A header end more than the tolerance past the last record is replaced by it. Gaps from
// the list and from faulty spans are sorted, clipped to the data period and merged when they
// overlap or touch; for example, [1, 3) and [3, 5) become [1, 5).
TRainCoverage CoverageOf(const TRainScan& scan, const std::vector<TRainSpan>& listedGaps) {
  TRainCoverage c;
  if (scan.Records == 0) return c;
  const TRainHeader& h = scan.Header;
  const TDateTime headerEnd = HeaderEnd(h);
  c.DataStart = h.FirstDate;
  // The start is judged by a data line; the closing line alone says nothing about it.
  if (scan.Records >= 2 && scan.FirstRecord - h.FirstDate > kHeaderToleranceDays) {
    c.DataStart = scan.FirstRecord;
    c.HeaderDisagrees = true;
  }
  c.DataEnd = std::max(headerEnd, scan.LastRecord);
  if (headerEnd - scan.LastRecord > kHeaderToleranceDays) {
    c.DataEnd = scan.LastRecord;
    c.HeaderDisagrees = true;
  }
  c.HasData = TimeBefore(c.DataStart, c.DataEnd);
  if (!c.HasData) return c;

  std::vector<TRainSpan> gaps = listedGaps;
  gaps.insert(gaps.end(), scan.FaultySpans.begin(), scan.FaultySpans.end());
  std::sort(gaps.begin(), gaps.end(),
            [](const TRainSpan& a, const TRainSpan& b) { return a.From < b.From; });
  const int64_t s0 = Sec(c.DataStart), s1 = Sec(c.DataEnd);
  for (const TRainSpan& g : gaps) {
    const int64_t from = std::max(Sec(g.From), s0), to = std::min(Sec(g.To), s1);
    if (from >= to) continue;
    if (!c.Gaps.empty() && from <= Sec(c.Gaps.back().To)) {
      if (to > Sec(c.Gaps.back().To)) c.Gaps.back().To = SecondsToDateTime(to);
    } else {
      c.Gaps.push_back({SecondsToDateTime(from), SecondsToDateTime(to)});
    }
  }
  return c;
}

// Because the gaps are clipped to the data period, inGaps never double-counts the parts before or
// after the data. Without data, the whole period is missing. When nothing is missing, the verdict
// stays at its default and there is no text. When the period has no overlap with the data, it is
// Refused. When more than half the period is missing, it is also Refused. Any other case is
// PartlyCovered: for a 10 h period, 5 h missing is still partly covered, while 6 h is refused.
TRainPeriodCheck CheckRainPeriod(const TRainCoverage& coverage, TDateTime from, TDateTime to) {
  TRainPeriodCheck check;
  const int64_t p0 = Sec(from), p1 = Sec(to);
  const int64_t d0 = Sec(coverage.DataStart), d1 = Sec(coverage.DataEnd);
  const int64_t period = std::max<int64_t>(0, p1 - p0);
  const int64_t inside = coverage.HasData ? Overlap(p0, p1, d0, d1) : 0;
  const int64_t before = std::max<int64_t>(0, std::min(p1, d0) - p0);
  const int64_t after = std::max<int64_t>(0, p1 - std::max(p0, d1));
  int64_t inGaps = 0;
  int gapCount = 0;
  for (const TRainSpan& g : coverage.Gaps) {
    const int64_t o = Overlap(p0, p1, Sec(g.From), Sec(g.To));
    inGaps += o;
    gapCount += o > 0 ? 1 : 0;
  }
  const int64_t missing = coverage.HasData ? before + after + inGaps : period;
  check.PeriodHours = double(period) / 3600.0;
  check.MissingHours = double(missing) / 3600.0;
  if (missing == 0) return check;

  const std::string periodText = RainTimeText(from) + " bis " + RainTimeText(to);
  const std::string dataRange =
      coverage.HasData
          ? RainTimeText(coverage.DataStart) + " bis " + RainTimeText(coverage.DataEnd)
          : "keine";
  if (inside == 0) {
    check.Verdict = TRainPeriodVerdict::Refused;
    check.Text = "Der Zeitraum " + periodText + " liegt außerhalb der Regendaten (" + dataRange + ")";
    return check;
  }
  const std::string hours = RainHoursText(check.MissingHours) + " von " +
                            RainHoursText(check.PeriodHours) + " Stunden";
  if (2 * missing > period) {
    check.Verdict = TRainPeriodVerdict::Refused;
    check.Text = "Für " + hours + " des Zeitraums " + periodText + " fehlen Regendaten (Regendaten " +
                 dataRange + (gapCount > 0 ? ", " + std::to_string(gapCount) + " Lücken" : "") +
                 ")";
    return check;
  }
  check.Verdict = TRainPeriodVerdict::PartlyCovered;
  std::vector<std::string> parts;
  if (before > 0) parts.push_back("Regenreihe beginnt " + RainTimeText(coverage.DataStart));
  if (after > 0) parts.push_back("Regenreihe endet " + RainTimeText(coverage.DataEnd));
  if (gapCount > 0) {
    parts.push_back(std::to_string(gapCount) + (gapCount == 1 ? " Lücke" : " Lücken") +
                    " in den Regendaten");
  }
  std::string text;
  // The parts are joined with ", " and no separator comes before the first.
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  check.Text = text + ": " + hours + " ohne Regendaten, als trocken gerechnet";
  return check;
}

// When the file is missing, an error finding is added and no coverage is set. A read failure sets
// only ReadError. Fault rows are listed up to kRainFaultRowLimit, and the remainder is summarised:
// for example, FaultCount 120 with 100 shown gives "20 weitere". A file without records gets an
// error finding and coverage without any gap list.
TRainGaugeCheck CheckRainGauge(const TREG& gauge, const fs::path& projectFolder) {
  TRainGaugeCheck check;
  const std::string name = gauge.Name();
  auto add = [&](const char* severity, std::string text) {
    check.Findings.push_back({severity, name, std::move(text)});
  };
  std::error_code ec;
  const fs::path file = ResolveRainFile(projectFolder, gauge.FileName);
  if (gauge.FileName.empty() || !fs::is_regular_file(file, ec)) {
    add("Fehler!", "Regendatei nicht gefunden");
    return check;
  }
  TResult<TRainScan> scan = ScanRainFile(file);
  if (!scan) {
    check.ReadError = scan.error();
    return check;
  }
  const std::string fileText = "Regendatei " + file.lexically_normal().string();
  for (std::size_t i = 0; i < scan->Faults.size() && i < kRainFaultRowLimit; ++i) {
    add("Warnung!", fileText + ", " + scan->Faults[i].Text);
  }
  const std::size_t shown = std::min(scan->Faults.size(), kRainFaultRowLimit);
  // FaultCount is compared only after conversion to size_t, so the subtraction below runs only
  // when it exceeds shown.
  if (static_cast<std::size_t>(scan->FaultCount) > shown) {
    add("Warnung!", fileText + ": " + std::to_string(scan->FaultCount - shown) +
                        " weitere unbrauchbare Zeilen");
  }
  if (scan->Records == 0) {
    add("Fehler!", fileText + " enthält keine Datensätze");
    check.Coverage = CoverageOf(*scan, {});
    return check;
  }
  const std::vector<TRainSpan> gaps =
      ReadRainGapList(GapListPathFor(file.string()), scan->Header.Interval);
  check.Coverage = CoverageOf(*scan, gaps);
  if (check.Coverage->HeaderDisagrees) {
    const TRainHeader& h = scan->Header;
    add("Warnung!", "Kopf der " + fileText + " nennt " + HeaderDateText(h, h.FirstDate) + " bis " +
                        HeaderDateText(h, h.LastDate) + ", die Datensätze reichen von " +
                        RainTimeText(scan->FirstRecord) + " bis " +
                        RainTimeText(scan->LastRecord));
  }
  return check;
}

// Gauges are checked in computation order. A read error becomes a "Fehler!" finding placed ahead
// of that gauge's other findings.
std::vector<TRainFinding> CheckRainGauges(const TK7Model& model, const fs::path& projectFolder) {
  std::vector<TRainFinding> findings;
  for (const TREG* gauge : model.ComputationOrder().Gauges) {
    TRainGaugeCheck check = CheckRainGauge(*gauge, projectFolder);
    if (check.ReadError) {
      findings.push_back({"Fehler!", gauge->Name(), check.ReadError->message});
    }
    findings.insert(findings.end(), check.Findings.begin(), check.Findings.end());
  }
  return findings;
}

}  // namespace lomira
