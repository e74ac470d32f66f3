// The animation recording: the flows of one chosen component at every step of a long-term
// run, kept in compact float arrays (the 28-year example at 5 minutes takes about 60 MB),
// written to the result set's animation table as it is saved and read back from it without
// building the table's rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "data/table.h"
#include "simulation/step_probe.h"

namespace lomira {

class TElement;

// The entry for "no animation object".
inline constexpr const char* kNoAnimationObject = "     [kein Element]";
// S3 of the run report's last row naming the animation object (S1 its name, S2 its type).
inline constexpr const char* kAnimationReportTag = "Animationsobjekt";

// What a recorded component fills: storage tanks, overflows, local measures and discharge
// points Q and P1..P4; rain gauges and all others Q and P1.
enum class TAnimationKind { Structure, RainGauge, Other };
TAnimationKind AnimationKindOf(const TElement& element);
TAnimationKind AnimationKindOfType(std::string_view typeCode);

class TAnimationRecording {
 public:
  static constexpr int kFields = 5;  // Q, P1, P2, P3, P4 (P5 is never filled)

  // Forgets the rows and sets what the rows will be; the memory is kept.
  void Reset(std::string name, std::string typeCode, TAnimationKind kind);
  // Room for `rows` rows, so that Append does not allocate within it.
  void Reserve(std::size_t rows);
  // Appends a row: its time (whole seconds since 30.12.1899) and the fields the kind fills
  // (values[0..Width()-1]). Steps of equal length keep no time per row.
  void Append(int64_t seconds, const double* values);

  const std::string& Name() const { return name_; }
  const std::string& TypeCode() const { return typeCode_; }
  TAnimationKind Kind() const { return kind_; }
  int Width() const { return kind_ == TAnimationKind::Structure ? kFields : 2; }
  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  int64_t Seconds(std::size_t row) const;
  TDateTime Time(std::size_t row) const { return SecondsToDateTime(Seconds(row)); }
  // Field f (0 = Q, 1 = P1, …) of a row; 0 for fields the kind does not fill.
  double Value(std::size_t row, int field) const;
  // The largest recorded Q (0 without rows).
  double MaxQ() const { return maxQ_; }
  // Bytes held by the arrays (capacity, not size).
  std::size_t MemoryBytes() const;
  void Clear();

  // The animation table as an XML data packet (the form of every result table), handed to
  // `sink` in pieces of a few kilobytes; stops and returns false when the sink does. params are
  // the packet's PARAMS.
  using TChunkSink = std::function<bool(std::string_view bytes)>;
  bool WritePacket(const std::vector<std::pair<std::string, std::string>>& params,
                   const TChunkSink& sink) const;
  // Reads the rows of an animation packet (as written above, also by older versions that kept
  // all six fields) into this recording, whose name and kind are set before. A damaged packet:
  // a German message, and the recording is left empty.
  TResult<void> ReadPacket(std::string_view bytes, const std::string& fileName);

 private:
  std::string name_;
  std::string typeCode_;
  TAnimationKind kind_ = TAnimationKind::Other;
  std::size_t count_ = 0;
  int64_t first_ = 0;  // time of row 0, s
  int64_t step_ = 0;   // time between rows while they are regular, s
  // Per-row times relative to first_, kept only once the rows stop being regular.
  std::vector<int32_t> offsets_;
  std::vector<float> values_;  // count_ × Width()
  double maxQ_ = 0;
};

// Reads an animation packet handed over in pieces (a long run's file is hundreds of
// megabytes): rows go into the recording as they arrive, only an unfinished row is kept.
class TAnimationPacketReader {
 public:
  // target's name and kind are set before; its rows are replaced.
  TAnimationPacketReader(TAnimationRecording& target, std::string fileName);
  TResult<void> Feed(std::string_view bytes);
  // After the last piece: the packet must have ended.
  TResult<void> Finish();

 private:
  TResult<void> Fail(const std::string& problem);
  TResult<void> ParseRows();

  TAnimationRecording* target_;
  std::string file_;
  std::string buffer_;  // bytes not parsed yet
  bool inRows_ = false;
  bool ended_ = false;
  std::size_t row_ = 0;
};

// Records the animation object during a run: one row per step of the whole run. The rows are
// reserved at the first step for the whole run.
class TAnimationProbe : public TStepProbe {
 public:
  explicit TAnimationProbe(TAnimationRecording& recording) : recording_(&recording) {}
  void Sample(const TElement& element, const TSimulation& run) override;

 private:
  TAnimationRecording* recording_;
};

// Rows [first, first + count) of a recording as a table: "Zeit" (date-time) and the fields
// the kind fills, titled as the player's series (for export and the clipboard).
TTable AnimationRows(const TAnimationRecording& recording, std::size_t first, std::size_t count,
                     bool dischargePoint);
// The most rows a spreadsheet takes below its head row.
inline constexpr std::size_t kMaxSheetRows = 1048575;

// The series titles of the player's chart for a kind (five for structures and discharge
// points, else two); a discharge point's fourth is "HQ1 + QE [l/s]".
std::vector<std::string> AnimationSeriesTitles(TAnimationKind kind, bool dischargePoint);

// The player: the window of two hours that moves over the recording.
class TAnimationPlayer {
 public:
  explicit TAnimationPlayer(const TAnimationRecording& recording, double stepMinutes);
  // round(120 / step in minutes) records, at least 1.
  std::size_t WindowLength() const { return window_; }
  std::size_t Current() const { return current_; }
  // Goes to a record (clamped) and returns the rows of the window that starts there.
  void GoTo(std::size_t row);
  // The rows shown: [first, last).
  std::size_t WindowFirst() const { return first_; }
  std::size_t WindowEnd() const { return end_; }
  // One tick forwards: the window moves one record on; false when the end was reached (the
  // player stops).
  bool StepForward();
  // One tick backwards: back window length + 1 records, or to the first; redraws the window.
  void StepBackward();
  // The axis maximum of the scale bar at position 0..100: round(position × largest Q ÷ 100) +
  // 1; 0 for position 0 (the axis scales itself).
  double AxisMaximum(int position) const;
  // The timer interval of the speed bar: maximum − position + 1 ms.
  static int TimerInterval(int position, int maximum = 1000) { return maximum - position + 1; }

 private:
  const TAnimationRecording* recording_;
  std::size_t window_ = 1;
  std::size_t current_ = 0;  // the record the next tick appends
  std::size_t first_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lomira
