// Rain series files: header parsing, buffered line reading and the per-step rain service.
#include "simulation/rain_series.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/codec.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "data/atomic_file.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

// Header lines are cut to this many characters in HeaderLine, so any field past column 80 of a
// header line is never seen.
constexpr std::size_t kHeaderWidth = 80;        // header lines are read up to this column
// Value field i (1..12) spans columns 16+5i to 20+5i, so field 12 ends in column 80; a data line
// shorter than this counts as a ShortLine fault.
constexpr std::size_t kDataLineWidth = 80;      // twelve values end in column 80
// FetchRawLine refills this buffer only once every byte of it has been taken, so a line may
// straddle two reads.
constexpr std::size_t kReadBufferSize = 1 << 16;
constexpr std::string_view kLayoutMMark = " 0 0   0";

// Columns from..to (1-based, inclusive) of a line, clipped to its length.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t to) {
  // A start past the end gives an empty view, and the end is clipped: for "ABC", columns 2..5 give
  // "BC". Both positions count from 1.
  if (line.size() < from) return {};
  return line.substr(from - 1, std::min(to, line.size()) - from + 1);
}

// Only spaces and tabs are trimmed; a carriage return or other control character stays.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An empty line is blank too; FetchNext skips both kinds between data lines.
bool IsBlankLine(std::string_view s) { return TrimBlanks(s).empty(); }

// A whole number of a fixed-column field after removing its blanks.
std::optional<long long> FieldInteger(std::string_view field) {
  // Blanks inside the field are dropped rather than ending the number, so " 1 2" reads as 12; more
  // than 24 other characters give nothing instead of overrunning the buffer.
  char buffer[24];
  std::size_t n = 0;
  for (char c : field) {
    if (c == ' ' || c == '\t') continue;
    if (n == sizeof buffer) return std::nullopt;
    buffer[n++] = c;
  }
  return ParseInteger(std::string_view(buffer, n));
}

// A rain value of a 5-column field in file units: digits the fast way, anything else by the
// number rules of the user's input; nothing for a blank, unreadable or negative field.
std::optional<double> FieldValue(std::string_view field) {
  // Eight characters hold any 5-column field, so the length guard only matters for wider input.
  char buffer[8];
  std::size_t n = 0;
  bool digitsOnly = true;
  for (char c : field) {
    if (c == ' ' || c == '\t') continue;
    if (n == sizeof buffer) return std::nullopt;
    digitsOnly = digitsOnly && c >= '0' && c <= '9';
    buffer[n++] = c;
  }
  // A field of blanks alone gives nothing; ParseLineValues then counts it as 0 and as a BadValue
  // fault.
  if (n == 0) return std::nullopt;
  // Up to eight digits cannot overflow the sum. For example, "  125" gives 125 here, which
  // ParseLineValues then divides by the file's divisor.
  if (digitsOnly) {
    long long v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (buffer[i] - '0');
    return static_cast<double>(v);
  }
  // Signs, decimal commas and other text go to TextToFloat; its NaN default marks text that is not
  // a number, which the next check rejects.
  const double v = TextToFloat(std::string_view(buffer, n), std::numeric_limits<double>::quiet_NaN());
  // A negative depth (often a "missing" mark) would pass for evaporation: treat as a fault.
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

// Date-time of calendar parts; hour 24 (when allowed) is 0:00 of the following day.
bool MakeDateTime(long long year, long long month, long long day, long long hour,
                  long long minute, long long second, bool allowHour24, TDateTime& out) {
  // Every range is checked before encoding, including the real length of the month, so 30.02.
  // fails here.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  if (day > DaysInMonth(static_cast<int>(year), static_cast<int>(month))) return false;
  if (minute < 0 || minute > 59 || second < 0 || second > 59 || hour < 0) return false;
  bool nextDay = false;
  // For example, 31.12.2020 24:00 becomes 31.12.2020 0:00 and then one day is added, giving
  // 01.01.2021 0:00.
  if (hour == 24 && allowHour24) {
    hour = 0;
    nextDay = true;
  }
  // This also rejects hour 24 where it is not allowed, as in layout L data lines and layout L
  // header dates.
  if (hour > 23) return false;
  const auto dt = EncodeDateTime(static_cast<int>(year), static_cast<int>(month),
                                 static_cast<int>(day), static_cast<int>(hour),
                                 static_cast<int>(minute), static_cast<int>(second));
  if (!dt) return false;
  // The result is written even when it lies beyond kMaxDateTime; the caller must go by the return
  // value.
  out = nextDay ? *dt + 1.0 : *dt;
  return out <= kMaxDateTime;
}

}  // namespace

TRainSeries::TRainSeries() = default;

// Closing in the destructor means a series that goes out of scope never keeps its file handle
// open.
TRainSeries::~TRainSeries() { Close(); }

// Construction delegates to move assignment, which takes the file handle over.
TRainSeries::TRainSeries(TRainSeries&& other) noexcept { *this = std::move(other); }

TRainSeries& TRainSeries::operator=(TRainSeries&& other) noexcept {
  // Without this guard a self-move would close the file and then keep the handle that was just
  // closed.
  if (this == &other) return *this;
  Close();
  // The source loses its handle, look-ahead, line time and fault sink, so its destructor and later
  // calls do not touch the file that now belongs to this object.
  file_ = std::exchange(other.file_, nullptr);
  path_ = std::move(other.path_);
  fileText_ = std::move(other.fileText_);
  header_ = std::move(other.header_);
  divisor_ = other.divisor_;
  readBuffer_ = std::move(other.readBuffer_);
  readPos_ = other.readPos_;
  readLen_ = other.readLen_;
  fileEof_ = other.fileEof_;
  physicalLine_ = other.physicalLine_;
  current_ = std::move(other.current_);
  next_ = std::move(other.next_);
  hasNext_ = std::exchange(other.hasNext_, false);
  nextLineNo_ = other.nextLineNo_;
  lineTimeSet_ = std::exchange(other.lineTimeSet_, false);
  lineTime_ = other.lineTime_;
  lineValues_ = other.lineValues_;
  faults_ = other.faults_;
  faultSink_ = std::exchange(other.faultSink_, nullptr);
  return *this;
}

// Only the handle and the look-ahead are dropped. The header, the faults and the last line time
// remain readable, while ReadNextLine and ServeRain find no file and serve nothing.
void TRainSeries::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  hasNext_ = false;
}

// Reads one physical line without its '\n' and without a trailing '\r'. A last line with no
// newline still returns Line; End comes only when not one byte was left.
TRainSeries::TFetch TRainSeries::FetchRawLine(std::string& out) {
  out.clear();
  bool any = false;
  for (;;) {
    // The buffer is refilled only after it is used up; once the end flag is set, no further fread
    // is tried.
    if (readPos_ == readLen_) {
      if (fileEof_) break;
      readLen_ = std::fread(readBuffer_.data(), 1, readBuffer_.size(), file_);
      readPos_ = 0;
      // A short read means the file is exhausted, so the next empty buffer ends reading without
      // another call.
      if (readLen_ < readBuffer_.size()) fileEof_ = true;
      if (readLen_ == 0) break;
    }
    any = true;
    const char* begin = readBuffer_.data() + readPos_;
    const std::size_t avail = readLen_ - readPos_;
    const void* nl = std::memchr(begin, '\n', avail);
    const std::size_t take = nl ? static_cast<const char*>(nl) - begin : avail;
    // The length already appended counts too, so a line split across two buffer fills is measured
    // as a whole; the line counter still advances, so the error names the right line.
    if (out.size() + take > kRainLineLimit) {
      ++physicalLine_;
      return TFetch::TooLong;
    }
    out.append(begin, take);
    readPos_ += take;
    if (nl) {
      ++readPos_;
      break;
    }
  }
  // An empty line "\n" sets any and returns an empty Line; only a read with no bytes at all gives
  // End.
  if (!any) return TFetch::End;
  ++physicalLine_;
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return TFetch::Line;
}

// Looks ahead one non-blank line into next_. Blank lines are skipped but still counted, so
// nextLineNo_ is the line's number in the file. At end of file hasNext_ stays false.
TResult<void> TRainSeries::FetchNext() {
  hasNext_ = false;
  for (;;) {
    switch (FetchRawLine(next_)) {
      case TFetch::End:
        return {};
      case TFetch::TooLong:
        return Fehler(TFehlerKind::Syntax, "Zeile " + std::to_string(physicalLine_) + " der Regendatei " + fileText_ +
                          " ist länger als " + std::to_string(kRainLineLimit) + " Zeichen",
                      fileText_, physicalLine_);
      case TFetch::Line:
        if (IsBlankLine(next_)) continue;
        hasNext_ = true;
        nextLineNo_ = physicalLine_;
        return {};
    }
  }
}

// Header lines are read as they stand, blank ones included, because each has a fixed position;
// number only labels the messages.
TResult<std::string> TRainSeries::HeaderLine(int number) {
  std::string line;
  line.reserve(kRainLineLimit + 1);
  switch (FetchRawLine(line)) {
    case TFetch::End:
      return Fehler(TFehlerKind::Syntax, "Kopf der Regendatei " + fileText_ + " ist unvollständig: Zeile " +
                        std::to_string(number) + " fehlt",
                    fileText_, number);
    case TFetch::TooLong:
      return Fehler(TFehlerKind::Syntax, "Zeile " + std::to_string(number) + " der Regendatei " + fileText_ +
                        " ist länger als " + std::to_string(kRainLineLimit) + " Zeichen",
                    fileText_, number);
    case TFetch::Line:
      break;
  }
  if (line.size() > kHeaderWidth) line.resize(kHeaderWidth);
  return line;
}

TResult<void> TRainSeries::OpenSeries(const fs::path& path) {
  // The object is reset after closing, so the header, faults and line time of a file opened
  // earlier do not carry over.
  Close();
  *this = TRainSeries();
  path_ = path;
  fileText_ = path.string();

  std::error_code ec;
  // The error_code overload reports failures instead of throwing; any failure is treated as a
  // missing file.
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    return Fehler(TFehlerKind::FileMissing, "Regendatei nicht gefunden: " + fileText_, fileText_);
  }
  // Only plain files: opening a FIFO would block, a device could deliver endless bytes.
  if (!fs::is_regular_file(status)) {
    return Fehler(TFehlerKind::Io, "Regendatei ist keine gewöhnliche Datei: " + fileText_, fileText_);
  }
  file_ = std::fopen(fileText_.c_str(), "rb");
  if (file_ == nullptr) {
    return Fehler(TFehlerKind::Io, "Regendatei kann nicht geöffnet werden: " + fileText_, fileText_);
  }
  // The buffers are sized only once opening succeeds. Reserving the line strings lets later swaps
  // between current_ and next_ proceed without growing them.
  readBuffer_.resize(kReadBufferSize);
  current_.reserve(kRainLineLimit + 1);
  next_.reserve(kRainLineLimit + 1);

  // Every header failure goes through here so that the file is closed and the error carries the
  // line it names.
  auto fail = [this](std::string message, int line) {
    Close();
    return Fehler(TFehlerKind::Syntax, std::move(message), fileText_, line);
  };
  auto headerFault = [&](const std::string& what, int line, std::string_view field) {
    return fail(what + " in Zeile " + std::to_string(line) + " der Regendatei " + fileText_ +
                    " ist ungültig: \"" + Cp1252ToUtf8(field) + "\"",
                line);
  };

  auto line1 = HeaderLine(1);
  if (!line1) return fail(line1.error().message, 1);
  auto line2 = HeaderLine(2);
  if (!line2) return fail(line2.error().message, 2);

  TRainHeader& h = header_;
  h.StationNumber = Cp1252ToUtf8(TrimBlanks(Columns(*line1, 1, 5)));
  h.Layout = Columns(*line1, 6, 13) == kLayoutMMark ? 'M' : 'L';

  std::string_view intervalField;
  int intervalLine = 0;
  if (h.Layout == 'L') {
    intervalField = Columns(*line1, 6, 8);
    intervalLine = 1;
    h.StationName = Cp1252ToUtf8(TrimBlanks(Columns(*line1, 9, 78)));
    const auto d1 = FieldInteger(Columns(*line2, 21, 22));
    const auto m1 = FieldInteger(Columns(*line2, 23, 25));
    const auto y1 = FieldInteger(Columns(*line2, 26, 30));
    // A day of " 1" (columns 21-22), a month of "  1" (23-25) and a year of " 2020" (26-30) give
    // 01.01.2020 0:00; layout L dates carry no time.
    if (!d1 || !m1 || !y1 || !MakeDateTime(*y1, *m1, *d1, 0, 0, 0, false, h.FirstDate)) {
      return headerFault("Anfangsdatum", 2, Columns(*line2, 21, 30));
    }
    const auto d2 = FieldInteger(Columns(*line2, 31, 32));
    const auto m2 = FieldInteger(Columns(*line2, 33, 35));
    const auto y2 = FieldInteger(Columns(*line2, 36, 40));
    if (!d2 || !m2 || !y2 || !MakeDateTime(*y2, *m2, *d2, 0, 0, 0, false, h.LastDate)) {
      return headerFault("Enddatum", 2, Columns(*line2, 31, 40));
    }
    auto line3 = HeaderLine(3);
    if (!line3) return fail(line3.error().message, 3);
    divisor_ = 1000.0;
  } else {
    intervalField = Columns(*line2, 21, 25);
    intervalLine = 2;
    h.StationName = Cp1252ToUtf8(Columns(*line1, 21, 50));
    const auto exponent = FieldInteger(Columns(*line2, 26, 30));
    if (!exponent || *exponent < -99 || *exponent > 99) {
      return headerFault("Einheitenexponent", 2, Columns(*line2, 26, 30));
    }
    h.UnitExponent = static_cast<int>(*exponent);
    // A stamp takes dd, mm, yyyy, hh, mm and ss side by side from column col, so it ends at
    // col+13; hour 24 is allowed.
    auto readStamp = [&](std::size_t col, TDateTime& out) {
      const auto d = FieldInteger(Columns(*line2, col, col + 1));
      const auto m = FieldInteger(Columns(*line2, col + 2, col + 3));
      const auto y = FieldInteger(Columns(*line2, col + 4, col + 7));
      const auto hh = FieldInteger(Columns(*line2, col + 8, col + 9));
      const auto mm = FieldInteger(Columns(*line2, col + 10, col + 11));
      const auto ss = FieldInteger(Columns(*line2, col + 12, col + 13));
      return d && m && y && hh && mm && ss && MakeDateTime(*y, *m, *d, *hh, *mm, *ss, true, out);
    };
    if (!readStamp(31, h.FirstDate)) {
      return headerFault("Anfangsdatum", 2, Columns(*line2, 31, 44));
    }
    if (!readStamp(45, h.LastDate)) {
      return headerFault("Enddatum", 2, Columns(*line2, 45, 58));
    }
    const auto extra = FieldInteger(Columns(*line2, 59, 63));
    if (!extra || *extra < 0) {
      return headerFault("Anzahl weiterer Kopfzeilen", 2, Columns(*line2, 59, 63));
    }
    // Each further header line is read in turn; running out of lines fails with that line's
    // number.
    for (long long i = 0; i < *extra; ++i) {
      auto skipped = HeaderLine(static_cast<int>(3 + i));
      if (!skipped) return fail(skipped.error().message, static_cast<int>(3 + i));
    }
    // A raw value of 125 gives 0.125 at exponent -3 and 1.25 at any other exponent.
    divisor_ = h.UnitExponent == -3 ? 1000.0 : 100.0;
  }

  const auto interval = FieldInteger(intervalField);
  if (!interval) return headerFault("Intervallbreite", intervalLine, intervalField);
  // Only 1 and 5 minutes are accepted; ServeRain works out every position in a line from this
  // width.
  if (*interval != 1 && *interval != 5) {
    return fail("Intervallbreite " + std::to_string(*interval) + " min in Zeile " +
                    std::to_string(intervalLine) + " der Regendatei " + fileText_ +
                    " ist ungültig; zulässig sind 1 und 5 min",
                intervalLine);
  }
  h.Interval = static_cast<int>(*interval);

  // Reading the first data line ahead lets ReadNextLine see both the line it handles and the one
  // after it; an over-long first data line fails the opening.
  if (auto r = FetchNext(); !r) {
    Close();
    return tl::unexpected(r.error());
  }
  return {};
}

// Layout L takes day, month, year and hour from columns 10-20, with the minute always 0 and no
// hour 24. Layout M takes minutes from columns 6-17 and allows hour 24.
bool TRainSeries::ParseLineTime(const std::string& line, TDateTime& time) const {
  if (header_.Layout == 'L') {
    const auto d = FieldInteger(Columns(line, 10, 11));
    const auto m = FieldInteger(Columns(line, 12, 13));
    const auto y = FieldInteger(Columns(line, 14, 17));
    const auto hh = FieldInteger(Columns(line, 19, 20));
    return d && m && y && hh && MakeDateTime(*y, *m, *d, *hh, 0, 0, false, time);
  }
  const auto d = FieldInteger(Columns(line, 6, 7));
  const auto m = FieldInteger(Columns(line, 8, 9));
  const auto y = FieldInteger(Columns(line, 10, 13));
  const auto hh = FieldInteger(Columns(line, 14, 15));
  const auto mm = FieldInteger(Columns(line, 16, 17));
  return d && m && y && hh && mm && MakeDateTime(*y, *m, *d, *hh, *mm, 0, true, time);
}

// Fills slots 1..12 and returns one fault at most: ShortLine wins over BadValue.
std::optional<TRainFaultKind> TRainSeries::ParseLineValues(const std::string& line) {
  std::optional<TRainFaultKind> fault;
  // On a 60-character line, field 9 (columns 61-65) starts past the end and comes back empty, so
  // it is counted as 0 without a BadValue of its own.
  if (line.size() < kDataLineWidth) fault = TRainFaultKind::ShortLine;
  const std::string_view view(line);
  for (std::size_t i = 1; i <= 12; ++i) {
    const std::string_view field = Columns(view, 16 + 5 * i, 20 + 5 * i);
    const auto v = FieldValue(field);
    if (v) {
      lineValues_[i] = *v / divisor_;
    } else {
      lineValues_[i] = 0.0;
      // Fields missing from a short line are the short line's fault.
      if (!fault && !field.empty()) fault = TRainFaultKind::BadValue;
    }
  }
  // Slot 0 is kept at 0 because ServeRain only reads slots 1 to 12.
  lineValues_[0] = 0.0;
  return fault;
}

// Accepts times from the header's first date up to one day past its last date. With a last date of
// 31.12.2020 0:00, a line at 01.01.2021 0:00 still counts.
bool TRainSeries::InsideHeader(TDateTime t) const {
  return !TimeBefore(t, header_.FirstDate) && !TimeBefore(header_.LastDate + 1.0, t);
}

// Every fault is counted and the first one's line number is kept. A text is made only while a sink
// is set and below kRainFaultListLimit. The BadTime and BadValue texts read current_, so this must
// be called while the faulty line is still there.
void TRainSeries::NoteFault(int lineNumber, TRainFaultKind kind, TDateTime time,
                            TDateTime other) {
  // The first fault's line is kept for DataFaultWarning, even when no text is made for it.
  if (faults_.Count == 0) faults_.FirstLine = lineNumber;
  ++faults_.Count;
  if (faultSink_ == nullptr || faultSink_->size() >= kRainFaultListLimit) return;
  auto stamp = [](TDateTime t) { return FormatDateTime("dd.mm.yyyy hh:nn", t); };
  std::string text = "Zeile " + std::to_string(lineNumber) + ": ";
  switch (kind) {
    case TRainFaultKind::BadTime: {
      const std::string_view field =
          header_.Layout == 'L' ? Columns(current_, 10, 20) : Columns(current_, 6, 17);
      text += "Datum und Uhrzeit sind ungültig (\"" + Cp1252ToUtf8(TrimBlanks(field)) +
              "\"); Zeile übergangen";
      break;
    }
    case TRainFaultKind::OutsideHeader:
      text += "Zeitstempel " + stamp(time) +
              " liegt außerhalb des Zeitraums im Dateikopf; Zeile übergangen";
      break;
    case TRainFaultKind::Backwards:
      text += "Zeitstempel " + stamp(time) + " liegt vor dem der vorigen Zeile (" +
              stamp(other) + "); Zeile übergangen";
      break;
    case TRainFaultKind::OutOfPlace:
      text += "Zeitstempel " + stamp(time) + " liegt nach dem der folgenden Zeile (" +
              stamp(other) + "); Zeile übergangen";
      break;
    case TRainFaultKind::ShortLine:
      text += "unvollständig (" + std::to_string(current_.size()) + " statt " +
              std::to_string(kDataLineWidth) + " Zeichen); fehlende Werte als 0 gerechnet";
      break;
    case TRainFaultKind::BadValue:
      // Only the first unreadable field is named; a line with several gives one text.
      for (std::size_t i = 1; i <= 12; ++i) {
        const std::string_view field = Columns(current_, 16 + 5 * i, 20 + 5 * i);
        if (FieldValue(field)) continue;
        text += "Wert " + std::to_string(i) + " (Spalten " + std::to_string(16 + 5 * i) + "-" +
                std::to_string(20 + 5 * i) + ") ist keine Regenhöhe (\"" + Cp1252ToUtf8(TrimBlanks(field)) +
                "\"); als 0 gerechnet";
        break;
      }
      break;
  }
  faultSink_->push_back({lineNumber, kind, time, std::move(text)});
}

// Advances to the next line with a usable, later time. The result is true when lineTime_ moved;
// its values are kept only when the line is one to be served.
TResult<bool> TRainSeries::ReadNextLine(const TRainRun& run) {
  // Nothing more is read once the clock reaches the balance end, so later lines are neither
  // checked nor counted as faults.
  if (file_ == nullptr || !hasNext_ || !TimeBefore(run.Clock, run.BalanceEnd)) {
    ClearValues();
    return false;
  }
  for (;;) {
    if (!hasNext_) {
      // End of file without a line that advances: nothing new, nothing to serve.
      ClearValues();
      return false;
    }
    // The look-ahead becomes the line in hand and next_ is refilled at once. Both the check for a
    // line that jumps ahead and the closing-line rule need the line after.
    std::swap(current_, next_);
    const int lineNo = nextLineNo_;
    if (auto r = FetchNext(); !r) {
      ClearValues();
      return tl::unexpected(r.error());
    }

    // Layout M: an 'E' in column 20 marks the end. The series stops even if lines follow, and its
    // time counts only when it can be read and is later than the previous one.
    if (header_.Layout == 'M' && current_.size() >= 20 && current_[19] == 'E') {
      // The end mark: the series ends at its time; nothing after it is read.
      hasNext_ = false;
      ClearValues();
      TDateTime t = 0;
      if (ParseLineTime(current_, t) && (!lineTimeSet_ || TimeBefore(lineTime_, t))) {
        lineTime_ = t;
        lineTimeSet_ = true;
        return true;
      }
      return false;
    }

    // A line whose time cannot be trusted is passed over; the lines after it are read on.
    TDateTime t = 0;
    if (!ParseLineTime(current_, t)) {
      NoteFault(lineNo, TRainFaultKind::BadTime, 0, 0);
      continue;
    }
    if (!InsideHeader(t)) {
      NoteFault(lineNo, TRainFaultKind::OutsideHeader, t, 0);
      continue;
    }
    // Equal times skip the second line silently; an earlier time is reported as Backwards.
    if (lineTimeSet_ && !TimeBefore(lineTime_, t)) {
      // Equal times: the second line is skipped, as always.
      if (TimeBefore(t, lineTime_)) NoteFault(lineNo, TRainFaultKind::Backwards, t, lineTime_);
      continue;
    }
    // A line that jumps past the next one while the next one still follows the line before:
    // the jump is the damage (a flipped digit), not every line after it.
    if (hasNext_) {
      TDateTime following = 0;
      if (ParseLineTime(next_, following) && InsideHeader(following) &&
          TimeBefore(following, t) && (!lineTimeSet_ || TimeBefore(lineTime_, following))) {
        NoteFault(lineNo, TRainFaultKind::OutOfPlace, t, following);
        continue;
      }
    }
    // The time is taken even for lines outside the run, so time order is checked over the whole
    // file.
    lineTime_ = t;
    lineTimeSet_ = true;
    // The closing line only sets the end time; its values are never served.
    if (!hasNext_) {
      // The last line of a file closes the series and is never data; cut short, it shows a
      // file that ends in the middle of a line.
      if (current_.size() < kDataLineWidth) NoteFault(lineNo, TRainFaultKind::ShortLine, t, 0);
      ClearValues();
    } else if (!TimeBefore(t, run.BalanceEnd) || TimeBefore(t, run.ClockStart)) {
      ClearValues();
    } else if (const auto fault = ParseLineValues(current_)) {
      NoteFault(lineNo, *fault, t, 0);
    }
    return true;
  }
}

// Reads the first line with the clock at ClockStart, then passes over lines timed before
// ClockStart. If the first line already lies after the balance end, it stays in place.
TResult<void> TRainSeries::Position(const TRainRun& run) {
  if (file_ == nullptr) return {};
  lineValues_[0] = 0.0;
  TRainRun start = run;
  start.Clock = run.ClockStart;
  auto first = ReadNextLine(start);
  if (!first) return tl::unexpected(first.error());
  if (lineTimeSet_ && TimeBefore(run.BalanceEnd, lineTime_)) return {};
  while (lineTimeSet_ && TimeBefore(lineTime_, start.Clock) && hasNext_) {
    auto r = ReadNextLine(start);
    if (!r) return tl::unexpected(r.error());
    if (!*r) break;
  }
  return {};
}

// Without a line, before the current line's time or after the balance end, the step is dry:
// evaporation is served as negative rain.
TResult<TRainServed> TRainSeries::ServeRain(const TRainRun& run) {
  const TRainServed dry{-run.StepEvaporation, false};
  if (file_ == nullptr || !lineTimeSet_ || TimeBefore(run.Clock, lineTime_) ||
      TimeBefore(run.BalanceEnd, run.Clock)) {
    return dry;
  }
  // The interval is found from the time, not from the run's slot counter: equal to the slot
  // for lines that start on the hour, and right for lines that do not and for runs whose
  // step was set by a gauge of another interval.
  const int64_t intervalSeconds = int64_t{60} * header_.Interval;
  const int64_t lineSeconds = 12 * intervalSeconds;
  const int64_t stepSeconds = std::max(run.StepSeconds, 1);
  const int64_t clockSeconds = DateTimeToSeconds(run.Clock);
  // The offset is clamped at 0, although the check above already returns early for clocks before
  // the line.
  int64_t offset = std::max<int64_t>(clockSeconds - DateTimeToSeconds(lineTime_), 0);
  // A clock beyond the current line (a line read late or a gap in the step rhythm): catch up
  // instead of indexing past the twelfth value.
  while (offset >= lineSeconds) {
    auto r = ReadNextLine(run);
    if (!r) return tl::unexpected(r.error());
    if (!*r || TimeBefore(run.Clock, lineTime_)) return dry;
    offset = std::max<int64_t>(clockSeconds - DateTimeToSeconds(lineTime_), 0);
  }
  // With a line at 10:00, a 5-minute interval and a clock at 10:17, the offset is 1020 s; 1020/300
  // = 3, so slot 4 holds the value for 10:15 to 10:20.
  const auto f = static_cast<std::size_t>(offset / intervalSeconds) + 1;  // 1..12
  const double g = lineValues_[f];
  TRainServed served = dry;
  if (g != 0.0) {
    // The interval's rain spread evenly over its steps (g / SubSteps at 5-minute intervals).
    served.Value = g * static_cast<double>(stepSeconds) / static_cast<double>(intervalSeconds);
    served.Rain = true;
  }
  // The value has already been taken before reading on, since ReadNextLine overwrites lineValues_.
  // With offset 3540 and a 60 s step, 3600 reaches the line's end, so the next call starts on the
  // new line.
  if (offset + stepSeconds >= lineSeconds) {
    auto r = ReadNextLine(run);
    if (!r) return tl::unexpected(r.error());
  }
  return served;
}

// Gives one summary line with the fault count and the first faulty line, and nothing when every
// line was good.
std::optional<std::string> TRainSeries::DataFaultWarning() const {
  if (faults_.Count == 0) return std::nullopt;
  const std::string count = std::to_string(faults_.Count);
  return "Regendatei " + fileText_ + ": " + count +
         (faults_.Count == 1 ? " fehlerhafte Datenzeile" : " fehlerhafte Datenzeilen") +
         " ab Zeile " + std::to_string(faults_.FirstLine) + " als trocken gerechnet";
}

// An unreadable header gives the single line kInvalidRainFileText; otherwise five labelled lines.
// The file closes when the series goes out of scope.
std::vector<std::string> RainFileInformation(const fs::path& path) {
  TRainSeries series;
  if (!series.OpenSeries(path)) return {kInvalidRainFileText};
  const TRainHeader& h = series.Header();
  return {
      "Nummer des Regenschreibers: " + h.StationNumber,
      "Name des Regenschreibers:   " + h.StationName,
      "Intervallbreite:            " + std::to_string(h.Interval) + " min",
      "Anfangsdatum:               " + DateTimeToStr(h.FirstDate),
      "Enddatum:                   " + DateTimeToStr(h.LastDate),
  };
}

// An empty stored name gives an empty path.
fs::path ResolveRainFile(const fs::path& projectFolder, const std::string& storedName) {
  if (storedName.empty()) return {};
  std::error_code ec;
  // A drive letter such as "C:" or any backslash marks a Windows name; its backslashes become
  // slashes so the rest works on '/'.
  const bool drive = storedName.size() >= 2 && storedName[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(storedName[0]));
  const bool windows = drive || storedName.find('\\') != std::string::npos;
  std::string name = storedName;
  if (windows) std::replace(name.begin(), name.end(), '\\', '/');
  // A POSIX absolute path is returned as it stands, whether or not it exists.
  if (!windows && fs::path(name).is_absolute()) return fs::path(name);

  const bool absolute = drive || name.front() == '/';
  fs::path primary;
  // A relative name is first looked up under the project folder.
  if (!absolute) {
    primary = projectFolder / fs::path(name);
    if (fs::exists(primary, ec)) return primary;
  }
  // The file name alone, from an old project moved together with its rain files.
  std::string base = name.substr(name.find_last_of('/') == std::string::npos
                                     ? 0
                                     : name.find_last_of('/') + 1);
  // A drive name with no slash, such as "C:regen.dat", keeps its "C:" in the base; this strips it
  // off.
  if (drive && base.size() >= 2 && base[1] == ':') base.erase(0, 2);
  // Bases such as "." or ".." are never searched for.
  if (base.empty() || base == "." || base == "..") return absolute ? projectFolder / base : primary;
  const fs::path alone = projectFolder / base;
  if (fs::exists(alone, ec)) return alone;
  if (auto found = ExistingFileIgnoringCase(alone.string())) return fs::path(*found);
  // When nothing is found, the path returned is the one a later open will report as missing: the
  // base in the project folder for absolute names, the joined path for relative ones.
  return absolute ? alone : primary;
}

}  // namespace lomira
