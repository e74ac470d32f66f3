// The bridge between a simulation run and the result store: TResultRecorder turns the run's
// calls into the rows of TDataModule2; plus the plain-text forms of run dates and result
// tables that the command line reads and writes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "data/table.h"
#include "simulation/results.h"
#include "simulation/simulation.h"

namespace lomira {

// Records a run into a result store. The store must outlive the recorder; one recorder serves
// one run at a time. The views of the run's elements and gauges are built once when the run is
// prepared; the calls during the time loop work on them without allocating (rows written for a
// closed event apart).
class TResultRecorder : public TRunRecorder {
 public:
  explicit TResultRecorder(TDataModule2& store);

  // Empties the store and forgets the views of the previous run; call before the run starts
  // (the first thing "Berechnung starten" does).
  void BeginRun();

  void AddErrorRow(std::string_view severity, std::string_view subject,
                   std::string_view text) override;
  void AddReportRow(std::string_view s1, std::string_view s2, std::string_view s3) override;
  // Filter lists, the gauge rows of CDSREG1, the element and gauge views.
  void OnRunPrepared(const TSimulation& run) override;
  void OnEventClosed(const TSimulation& run, const TEreignis& event) override;
  void OnYearEnd(const TSimulation& run) override;
  void OnRunEnd(const TSimulation& run) override;

  // The views of the run (valid from OnRunPrepared until the next BeginRun).
  std::span<const TResultElement> Elements() const { return elements_; }
  std::span<const TResultGauge> Gauges() const { return gauges_; }
  TDataModule2& Store() { return *store_; }

 protected:
  // Writes the input data of one element of the run (after the element is prepared, in
  // computation order). Nothing here; the input-data report plugs in by overriding it.
  virtual void WriteRunInputData(const TSimulation& /*run*/, const TElement& /*element*/) {}

 private:
  TResultRun RunView(const TSimulation& run) const;

  TDataModule2* store_;
  std::vector<TResultElement> elements_;
  std::vector<TResultGauge> gauges_;
};

// The view of one element for the store: name, type, kind, its states and the figures the
// summary rows need. gaugeIndex is the index of the net's rain gauge in the run's gauge list
// (-1 without); Parent is left at -1 (it needs the whole list).
TResultElement MakeResultElement(TElement& element, int gaugeIndex);

// A date as typed on the command line: "YYYY-MM-DD" or "DD.MM.YYYY", optionally followed by a
// blank or "T" and a time "HH:MM" or "HH:MM:SS". Anything else, and dates or times that do
// not exist, give a German message quoting the text.
TResult<TDateTime> ParseRunDate(std::string_view text);

// A date-time as "YYYY-MM-DD HH:MM:SS" (to the nearest second).
std::string FormatIsoDateTime(TDateTime value);

// One field value as machine-readable text: numbers with "." and round-trip precision,
// date-time columns as "YYYY-MM-DD HH:MM:SS", dates "YYYY-MM-DD", booleans "True"/"False",
// the empty value as "". Tabs and line breaks inside texts become blanks.
std::string ValueText(const TFieldDef& field, const TValue& value);

// A table as text: "# " + its name, a line of the column names, then one line per row (the
// given row indices in their order, or every row); columns separated by tabs, lines by "\n".
std::string TableText(const TTable& table, std::span<const int> rows);
std::string TableText(const TTable& table);

// The store's table of that name (letter case ignored), or nullptr.
const TTable* FindResultTable(const TDataModule2& store, std::string_view name);

}  // namespace lomira
