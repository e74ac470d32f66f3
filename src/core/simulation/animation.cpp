// The animation recording and its player.
#include "simulation/animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/numeric.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "simulation/simulation.h"

namespace lomira {

namespace {

// Names of the value fields, indexed by field number. The packet header declares all of them as r8
// after Zeit, and rows carry them as attributes. The reader stores an attribute only when its name
// matches one of them.
const char* const kFieldNames[] = {"Q", "P1", "P2", "P3", "P4", "P5"};

}  // namespace

// Decided by the element's dynamic type, with TBauwerk tested first. Every element of neither type
// counts as Other.
TAnimationKind AnimationKindOf(const TElement& element) {
  if (dynamic_cast<const TBauwerk*>(&element)) return TAnimationKind::Structure;
  if (dynamic_cast<const TREG*>(&element)) return TAnimationKind::RainGauge;
  return TAnimationKind::Other;
}

// The same split by type code, compared exactly and case-sensitively: the seven codes listed are
// structures and REG is a rain gauge.
TAnimationKind AnimationKindOfType(std::string_view t) {
  if (t == "RUB" || t == "RU" || t == "RKB" || t == "OMA" || t == "EST" || t == "EBW" ||
      t == "RUE") {
    return TAnimationKind::Structure;
  }
  if (t == "REG") return TAnimationKind::RainGauge;
  return TAnimationKind::Other;
}

// --- recording -------------------------------------------------------------------------------

void TAnimationRecording::Reset(std::string name, std::string typeCode, TAnimationKind kind) {
  name_ = std::move(name);
  typeCode_ = std::move(typeCode);
  kind_ = kind;
  count_ = 0;
  first_ = step_ = 0;
  // The vectors are emptied but keep their capacity for the next recording; Clear also gives that
  // memory back.
  offsets_.clear();
  values_.clear();
  maxQ_ = 0;
}

void TAnimationRecording::Clear() {
  Reset({}, {}, TAnimationKind::Other);
  offsets_.shrink_to_fit();
  values_.shrink_to_fit();
}

void TAnimationRecording::Reserve(std::size_t rows) {
  values_.reserve(rows * static_cast<std::size_t>(Width()));
}

// Rows on a regular time grid store no times, because first_ and step_ give them. The second row
// fixes step_. When a row falls off the grid, or step_ is not positive, the grid times of the
// earlier rows are written to offsets_. From then on every row keeps its own offset from first_.
// Example: rows at 0, 300 and 600 keep no offsets; a row at 1000 instead of 900 writes 0, 300, 600
// and then 1000.
void TAnimationRecording::Append(int64_t seconds, const double* values) {
  if (count_ == 0) {
    first_ = seconds;
  } else if (offsets_.empty()) {
    if (count_ == 1) step_ = seconds - first_;
    if (step_ <= 0 || seconds != first_ + static_cast<int64_t>(count_) * step_) {
      // The rows stop being regular: from now on every row keeps its time.
      offsets_.reserve(values_.capacity() / static_cast<std::size_t>(Width()));
      for (std::size_t i = 0; i < count_; ++i) {
        offsets_.push_back(static_cast<int32_t>(static_cast<int64_t>(i) * step_));
      }
    }
  }
  if (!offsets_.empty()) offsets_.push_back(static_cast<int32_t>(seconds - first_));
  for (int f = 0; f < Width(); ++f) values_.push_back(static_cast<float>(values[f]));
  // Taken after the rounding to float, so MaxQ matches the largest stored first field. Because it
  // starts at 0, it never drops below 0.
  maxQ_ = std::max(maxQ_, static_cast<double>(static_cast<float>(values[0])));
  ++count_;
}

int64_t TAnimationRecording::Seconds(std::size_t row) const {
  if (!offsets_.empty()) return first_ + offsets_[row];
  return first_ + static_cast<int64_t>(row) * step_;
}

double TAnimationRecording::Value(std::size_t row, int field) const {
  // A field out of range reads as 0; the row index is not checked.
  if (field < 0 || field >= Width()) return 0;
  return values_[row * static_cast<std::size_t>(Width()) + static_cast<std::size_t>(field)];
}

std::size_t TAnimationRecording::MemoryBytes() const {
  // Counts capacity, so memory reserved for rows not yet recorded is included.
  return values_.capacity() * sizeof(float) + offsets_.capacity() * sizeof(int32_t);
}

bool TAnimationRecording::WritePacket(const std::vector<std::pair<std::string, std::string>>& params,
                                      const TChunkSink& sink) const {
  // Builds the XML data packet and hands it to sink piece by piece. If the sink returns false,
  // writing stops and the call returns false. Parameter values go into attributes without
  // escaping.
  std::string out =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"Zeit\" fieldtype=\"r8\"/>";
  for (const char* f : kFieldNames) out += fmt::format("<FIELD attrname=\"{}\" fieldtype=\"r8\"/>", f);
  out += "</FIELDS><PARAMS";
  // The parameters are plain ASCII (run identifier, table name).
  for (const auto& [name, value] : params) out += " " + name + "=\"" + value + "\"";
  out += "/></METADATA><ROWDATA>";
  // A piece is handed on after the row that brings the text to 64 KiB or more, so every piece but
  // the last holds at least that much.
  constexpr std::size_t kChunk = 64 * 1024;
  char number[64];
  for (std::size_t r = 0; r < count_; ++r) {
    out += "<ROW Zeit=\"";
    out += FormatRoundTrip(Time(r));
    out += '"';
    for (int f = 0; f < Width(); ++f) {
      out += ' ';
      out += kFieldNames[f];
      out += "=\"";
      // The shortest text that reads back as the same float.
      const float v = values_[r * static_cast<std::size_t>(Width()) + static_cast<std::size_t>(f)];
      const auto res = std::to_chars(number, number + sizeof number, v);
      out.append(number, res.ptr);
      out += '"';
    }
    out += "/>";
    if (out.size() >= kChunk) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  out += "</ROWDATA></DATAPACKET>\r\n";
  // The last piece carries the closing tags, even when no row was written.
  return sink(out);
}

TResult<void> TAnimationRecording::ReadPacket(std::string_view bytes, const std::string& fileName) {
  TAnimationPacketReader reader(*this, fileName);
  // The whole packet goes in as one piece, and Finish then checks that the rows section was
  // complete.
  if (auto ok = reader.Feed(bytes); !ok) return ok;
  return reader.Finish();
}

TAnimationPacketReader::TAnimationPacketReader(TAnimationRecording& target, std::string fileName)
    : target_(&target), file_(std::move(fileName)) {
  // Name, type code and kind stay, but rows already recorded are dropped, so the packet replaces
  // them.
  target_->Reset(target_->Name(), target_->TypeCode(), target_->Kind());
}

TResult<void> TAnimationPacketReader::Fail(const std::string& problem) {
  // A failed read leaves the target with no rows rather than with part of the packet.
  target_->Reset(target_->Name(), target_->TypeCode(), target_->Kind());
  buffer_.clear();
  return Fehler(TFehlerKind::Syntax, "Die Datei \"" + file_ + "\" kann nicht gelesen werden: " + problem + ".",
                file_);
}

// Takes the packet in pieces of any size. Everything is buffered until "<ROWDATA" turns up, and
// more than 1 MiB without it is refused. The head before that tag must contain "<DATAPACKET" and a
// field named Q. The head is then dropped and rows are parsed from whatever has arrived. Bytes
// after the end tag are ignored.
TResult<void> TAnimationPacketReader::Feed(std::string_view bytes) {
  if (ended_) return {};
  buffer_.append(bytes);
  if (!inRows_) {
    const std::size_t data = buffer_.find("<ROWDATA");
    if (data == std::string::npos) {
      if (buffer_.size() > (1u << 20)) return Fail("Es ist kein Datenpaket der Animationstabelle");
      return {};
    }
    const std::string_view head(buffer_.data(), data);
    if (head.find("<DATAPACKET") == std::string_view::npos ||
        head.find("attrname=\"Q\"") == std::string_view::npos) {
      return Fail("Es ist kein Datenpaket der Animationstabelle");
    }
    inRows_ = true;
    buffer_.erase(0, data);
  }
  return ParseRows();
}

// Consumes every complete ROW element in the buffer and keeps the unfinished tail for the next
// Feed. Other tags, such as <ROWDATA> itself, are skipped one character at a time.
TResult<void> TAnimationPacketReader::ParseRows() {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t next = buffer_.find('<', pos);
    if (next == std::string::npos) {
      pos = buffer_.size();
      break;
    }
    const std::string_view rest(buffer_.data() + next, buffer_.size() - next);
    if (rest.substr(0, 10) == "</ROWDATA>") {
      ended_ = true;
      buffer_.clear();
      return {};
    }
    // Fewer than 10 characters after a '<' could be a cut-off "</ROWDATA>" or "<ROW ", so they
    // wait for the next piece.
    if (rest.size() < 10) {
      pos = next;
      break;
    }
    if (rest.substr(0, 5) != "<ROW ") {
      pos = next + 1;  // <ROWDATA> itself
      continue;
    }
    const std::size_t close = rest.find("/>");
    if (close == std::string_view::npos) {
      // A row that still has no "/>" when more than 4096 bytes have arrived from its '<' is
      // treated as broken and no longer waited for.
      if (rest.size() > 4096) return Fail(fmt::format("Zeile {} des Datenpakets ist nicht abgeschlossen", row_ + 1));
      pos = next;
      break;
    }
    // row_ counts rows from 1 for the messages.
    ++row_;
    std::string_view element = rest.substr(5, close - 5);
    double values[TAnimationRecording::kFields] = {};
    double time = 0;
    bool hasTime = false;
    while (!element.empty()) {
      const std::size_t eq = element.find("=\"");
      // Text after the last attribute is ignored.
      if (eq == std::string_view::npos) break;
      const std::size_t q2 = element.find('"', eq + 2);
      if (q2 == std::string_view::npos) return Fail(fmt::format("Zeile {} des Datenpakets ist beschädigt", row_));
      std::string_view key = element.substr(0, eq);
      while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
      const std::string_view text = element.substr(eq + 2, q2 - eq - 2);
      // Times as doubles, values straight to the floats they are kept as.
      const bool isTime = key == "Zeit";
      double v = 0;
      float fv = 0;
      const auto res = isTime ? std::from_chars(text.data(), text.data() + text.size(), v)
                              : std::from_chars(text.data(), text.data() + text.size(), fv);
      if (!isTime) v = fv;
      // The text must be a whole finite number, with nothing left over after it.
      if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) {
        return Fail(fmt::format("In Zeile {} des Datenpakets ist \"{}\" keine Zahl", row_, text));
      }
      if (isTime) {
        time = v;
        hasTime = true;
      } else {
        // An unknown attribute has passed the number check but is dropped here. Fields absent from
        // the row stay 0.
        for (int f = 0; f < TAnimationRecording::kFields; ++f) {
          if (key == kFieldNames[f]) values[f] = v;
        }
      }
      element.remove_prefix(q2 + 1);
    }
    if (!hasTime) return Fail(fmt::format("Zeile {} des Datenpakets hat keine Zeit", row_));
    // Zeit is a date-time value, and DateTimeToSeconds turns it into the seconds that Append
    // keeps.
    target_->Append(DateTimeToSeconds(time), values);
    pos = next + close + 2;
  }
  // Only the consumed part is dropped; an unfinished row stays for the next Feed.
  buffer_.erase(0, pos);
  return {};
}

TResult<void> TAnimationPacketReader::Finish() {
  // Both failures go through Fail, so they also clear the rows read so far.
  if (!inRows_) return Fail("Es ist kein Datenpaket der Animationstabelle");
  if (!ended_) return Fail("Das Datenpaket bricht vorzeitig ab");
  return {};
}

// --- probe ---------------------------------------------------------------------------------

void TAnimationProbe::Sample(const TElement& element, const TSimulation& run) {
  const TStepContext& c = run.Context;
  // On the first sample, room is reserved for the whole run. Example: 86400 s up to the balance
  // end with 300 s steps gives 86400 / 300 + 2 = 290 rows. A step below 1 second is divided as 1.
  if (recording_->Size() == 0) {
    const int64_t rows = (run.BalanceEndSeconds - run.ClockStartSeconds) / std::max(c.StepSeconds, 1) + 2;
    recording_->Reserve(static_cast<std::size_t>(std::max<int64_t>(rows, 1)));
  }
  // Scales per-step amounts by 1000 / step seconds into the l/s that the series titles show.
  const double toFlow = 1000.0 * SafeReciprocal(c.StepSeconds);
  double v[TAnimationRecording::kFields] = {};
  switch (recording_->Kind()) {
    case TAnimationKind::Structure: {
      const auto& b = static_cast<const TBauwerk&>(element);
      v[0] = b.State.Current.Q * toFlow;
      v[1] = b.Outflow.Current.Q * toFlow;
      v[2] = b.OverflowBU->State.Current.Q * toFlow;
      // For a TEST the fourth field is HQ1ist plus the inflow, matching the "HQ1 + QE" title.
      if (const auto* d = dynamic_cast<const TEST*>(&element)) {
        v[3] = d->HQ1ist() + b.State.Current.Q * toFlow;
      } else {
        v[3] = b.OverflowKU->State.Current.Q * toFlow;
      }
      // The storage is recorded unscaled, matching the cbm title.
      v[4] = b.Storage.Current.Q;
      break;
    }
    case TAnimationKind::RainGauge: {
      // Rain gauge amounts are divided by the step's minutes to give per-minute values.
      const double perMinute = SafeReciprocal(c.StepMinutes);
      v[0] = element.State.Current.Q * perMinute;
      v[1] = element.State.Current.BSB * perMinute;
      break;
    }
    case TAnimationKind::Other:
      v[0] = element.State.Current.Q * toFlow;
      v[1] = element.State.Current.DryWeather() * toFlow;
      break;
  }
  recording_->Append(run.ClockSeconds(), v);
}

// One title per recorded field, in field order; dischargePoint only renames the fourth structure
// series.
std::vector<std::string> AnimationSeriesTitles(TAnimationKind kind, bool dischargePoint) {
  switch (kind) {
    case TAnimationKind::Structure:
      return {"Zufluss [l/s]", "Drossel [l/s]", "BÜ [l/s]",
              dischargePoint ? "HQ1 + QE [l/s]" : "KÜ [l/s]", "Speicher [cbm]"};
    case TAnimationKind::RainGauge: return {"N [mm/min]", "Verdunstung [mm/min]"};
    default: return {"Abfluss [l/s]", "QT [l/s]"};
  }
}

TTable AnimationRows(const TAnimationRecording& recording, std::size_t first, std::size_t count,
                     bool dischargePoint) {
  const std::vector<std::string> titles = AnimationSeriesTitles(recording.Kind(), dischargePoint);
  TFieldList fields;
  TFieldDef zeit;
  zeit.name = "Zeit";
  zeit.type = TFieldType::Float;
  zeit.displayFormat = "dd.mm.yyyy hh:nn:ss";
  fields.push_back(zeit);
  for (const std::string& t : titles) {
    TFieldDef f;
    f.name = t;
    f.type = TFieldType::Float;
    f.displayFormat = "###,##0.000";
    fields.push_back(f);
  }
  TTable table("Animation", fields);
  // Rows run from first to first + count, clipped to the recording's end, so a start past the end
  // gives a table with no rows.
  const std::size_t end = std::min(recording.Size(), first + count);
  for (std::size_t r = first; r < end; ++r) {
    TRecord row;
    row.values.emplace_back(recording.Time(r));
    for (int f = 0; f < recording.Width(); ++f) row.values.emplace_back(recording.Value(r, f));
    table.AppendRow(std::move(row));
  }
  table.First();
  return table;
}

// --- player --------------------------------------------------------------------------------

TAnimationPlayer::TAnimationPlayer(const TAnimationRecording& recording, double stepMinutes)
    : recording_(&recording) {
  // The window holds two hours of rows, and at least one row: 5-minute steps give 120 / 5 = 24
  // rows.
  window_ = static_cast<std::size_t>(std::max<int64_t>(1, Round(120.0 * SafeReciprocal(stepMinutes))));
  GoTo(0);
}

// The shown rows run from first_ up to end_, exclusive, with at most window_ of them. The start is
// clamped to the last row, and an empty recording gives 0 and 0.
void TAnimationPlayer::GoTo(std::size_t row) {
  const std::size_t n = recording_->Size();
  first_ = std::min(row, n == 0 ? 0 : n - 1);
  end_ = std::min(first_ + window_, n);
  current_ = end_;
}

// Adds the next row to the view, and once the window is full its start moves along. Example with a
// window of 24 after GoTo(0): first_ 0 and end_ 24 become 1 and 25.
bool TAnimationPlayer::StepForward() {
  if (current_ >= recording_->Size()) return false;
  if (end_ - first_ >= window_) ++first_;
  ++current_;
  end_ = current_;
  return true;
}

// With a full window ending at current_, going back window_ + 1 rows shows the window ending one
// row earlier: rows 26..49 become 25..48. Near the start it falls back to row 0.
void TAnimationPlayer::StepBackward() {
  GoTo(current_ > window_ + 1 ? current_ - window_ - 1 : 0);
}

// The position is a percentage of MaxQ, rounded and raised by 1: MaxQ 250 at position 40 gives 100
// + 1 = 101. A position of 0 or less gives 0.
double TAnimationPlayer::AxisMaximum(int position) const {
  if (position <= 0) return 0;
  return static_cast<double>(Round(position * recording_->MaxQ() / 100.0)) + 1;
}

}  // namespace lomira
