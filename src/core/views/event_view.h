// The event view without a window: the quantity groups and columns of every component kind,
// the values of one step, and the recording of an event re-run as rows of a table or points
// of up to six series.
#pragma once

#include <array>
#include <cstdint>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "model/loads.h"
#include "simulation/event_run.h"

namespace lomira {

class TElement;
class TK7Model;
struct TStepContext;
class TTable;

enum class TEventKind {
  DischargePoint,    // EST
  Structure,         // overflow structures and local measures
  ProjectNode,       // NET
  RainGauge,         // REG
  Net,               // KEM, KES, KER
  NaturalCatchment,  // AEO
  Plant,             // KLG
  Other              // connectors and the rest
};
TEventKind EventKindOf(const TElement& element);

// The quantity groups offered for a kind: table mode or graph mode.
std::vector<std::string> EventGroups(TEventKind kind, bool graph);
// The group chosen when the list is rebuilt: the previous position when it still exists,
// else the first.
int KeepGroup(int previous, std::size_t count);

// One column (table mode) or series (graph mode). Name: the column name; Label: the shown
// title (with the unit); Format: the display format.
struct TEventColumn {
  std::string Name;
  std::string Label;
  std::string Format;
};
std::vector<TEventColumn> EventColumns(TEventKind kind, bool graph, int group);

// The largest number of columns of any group.
inline constexpr int kMaxEventColumns = 10;

// The entry of an event in the event list: number (from 1) + " - " + start + " - " + end.
std::string EventEntry(int number, const TEreignis& event);
// The window caption: component + ": Ereignis " + event entry.
std::string EventCaption(const std::string& component, const std::string& entry);

// Rows of an event re-run: one per step, its time and one value per column.
class TStepTable : public TStepProbe {
 public:
  const std::vector<TEventColumn>& Columns() const { return columns_; }
  std::size_t RowCount() const { return times_.size(); }
  TDateTime Time(std::size_t row) const;
  double Value(std::size_t row, std::size_t column) const {
    return values_[row * columns_.size() + column];
  }
  // The table of table mode: "Zeit" (date-time) and one float column per quantity, named by
  // the columns' labels.
  virtual TTable ToTable() const;
  // Lines as the command line prints them: "Zeit" and the column names, then per row the
  // time "YYYY-MM-DD HH:MM:SS" and the values with "." decimals, tab-separated.
  virtual std::string Text() const;

 protected:
  TStepTable(std::vector<TEventColumn> columns, TDateTime from, TDateTime to);
  // Rows for the watched period at the run's step, reserved once.
  void ReserveRows(int stepSeconds);
  // Appends a row; false (nothing appended) beyond the reserved rows.
  bool AppendRow(int64_t seconds, const double* values);
  double* LastRow() { return values_.data() + (times_.size() - 1) * columns_.size(); }
  int64_t LastTime() const { return times_.empty() ? INT64_MIN : times_.back(); }
  std::size_t TimesCapacity() const { return times_.capacity(); }

  int64_t from_, to_;
  std::vector<TEventColumn> columns_;

 private:
  std::vector<int64_t> times_;
  std::vector<double> values_;
};

// The recording of one event re-run of one component and group. Rows are reserved at the
// first step, so the per-step path does not allocate.
class TEventRecording : public TStepTable {
 public:
  TEventRecording(TEventKind kind, bool graph, int group, TDateTime from, TDateTime to);
  void Sample(const TElement& element, const TSimulation& run) override;

 private:
  TEventKind kind_;
  bool graph_;
  int group_;
  // NH3 dose of a discharge point: the started flag and the two running sums.
  bool doseStarted_ = false;
  double doseLimit_ = 0, dose_ = 0;
  double sumQ_ = 0;  // cumulated outflow of a net, m³
};

// Table mode of the project node, group "globale Variablen": after each step of the node (the
// last of the system, so every script of the step has run) the values of the global script
// variables as text, one column of at most 32 characters per variable, in the store's sorted
// order. A variable that first appears during the run gets its column then; its cells before
// are empty. Rows are reserved at the first step; only a new variable allocates.
inline constexpr std::size_t kGlobalTextChars = 32;
class TGlobalsRecording : public TStepTable {
 public:
  TGlobalsRecording(TDateTime from, TDateTime to);
  void Sample(const TElement& element, const TSimulation& run) override;
  // The variables seen so far (upper case, sorted) and a cell's text.
  const std::vector<std::string>& Names() const { return names_; }
  std::string_view Cell(std::size_t row, std::size_t column) const;
  // "Zeit" and one text column of 32 characters per variable.
  TTable ToTable() const override;
  std::string Text() const override;

 private:
  struct TCell {
    std::array<char, 4 * kGlobalTextChars> Bytes{};  // UTF-8, up to 32 characters
    std::uint8_t Size = 0;
  };
  // A column: its cells (one per row) and the number its last cell was printed from, so that
  // an unchanged number is copied rather than printed again.
  struct TColumn {
    std::vector<TCell> Cells;
    bool LastIsNumber = false;
    std::uint8_t LastKind = 0;
    double LastNumber = 0;
  };
  std::vector<std::string> names_;
  std::vector<TColumn> variables_;
};

// The text of a global variable's cell: its first 32 characters (UTF-8 kept whole).
std::string_view CutToCharacters(std::string_view text, std::size_t characters);

// The recording for a component kind and group: the project node's "globale Variablen" in
// table mode records texts, every other group numbers.
std::unique_ptr<TStepTable> MakeEventRecording(TEventKind kind, bool graph, int group, TDateTime from,
                                               TDateTime to);

// The entry of the component list that shows the marked components together.
inline constexpr const char* kMarkedComponents = "< markierte Komponenten >";
inline constexpr const char* kNothingMarked = "Es sind keine Komponenten markiert!";
inline constexpr std::size_t kMaxMarkedSeries = 6;

// Graph mode with "< markierte Komponenten >": the outflow per step of each marked component
// (structures: the throttled outflow) in l/s, one series per component titled with its name;
// the first six count.
class TMarkedRecording : public TStepTable {
 public:
  TMarkedRecording(const std::vector<std::string>& names, TDateTime from, TDateTime to);
  void Sample(const TElement& element, const TSimulation& run) override;
  // The names that get a series (the first six).
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<const TElement*, int>> known_;  // element -> series
};

// The hydrological components of the model's element list, in its order (every component
// with a model element: nets, structures, gauges, the project node, ...).
std::vector<std::string> HydrologicalComponents(const TK7Model& model);

class TDataModule2;
// The events of the run held by a result store (CDSEreignisse), in their order.
std::vector<TEreignis> StoredEvents(const TDataModule2& store);
// The balance period of the run held by a result store, from its report rows
// "Bilanzierungsbeginn" and "Bilanzierungsende"; nothing when the store holds no run.
struct TStoredPeriod {
  TDateTime Start = 0;
  TDateTime End = 0;
};
std::optional<TStoredPeriod> StoredRunPeriod(const TDataModule2& store, int currentYear);

// The values of the columns of a group for the step that just ran (up to kMaxEventColumns).
void SampleEventValues(const TElement& element, TEventKind kind, bool graph, int group,
                       const TStepContext& run, std::span<double> out);

}  // namespace lomira
