// The result recorder of a run and the plain-text forms of run dates and result tables.
#include "simulation/run_results.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"
#include "simulation/assessment.h"
#include "simulation/input_data.h"

namespace lomira {

// --- recorder --------------------------------------------------------------------------------

TResultRecorder::TResultRecorder(TDataModule2& store) : store_(&store) {}

// Clears the store's results and the recorder's element, gauge and discharge-point lists, so that
// nothing from an earlier run is left. OnRunPrepared fills the lists again later.
void TResultRecorder::BeginRun() {
  store_->ResetResults();
  elements_.clear();
  gauges_.clear();
  dischargePoints_.clear();
}

void TResultRecorder::AddErrorRow(std::string_view severity, std::string_view subject,
                                  std::string_view text) {
  store_->AddError(severity, subject, text);
}

void TResultRecorder::AddReportRow(std::string_view s1, std::string_view s2,
                                   std::string_view s3) {
  store_->AddReport(s1, s2, s3);
}

// The view points at the element's live State and, for structures, at its Outflow and Storage, so
// it shows current values only while the element exists. A TBauwerk gets its Kind from the
// structure branch below, which replaces any Kind set before it. An element that matches none of
// the types keeps the default Kind.
TResultElement MakeResultElement(TElement& element, int gaugeIndex) {
  TResultElement view;
  view.Name = element.Name();
  view.TypeCode = element.TypeCode();
  view.State = &element.State;
  if (dynamic_cast<TNET*>(&element)) {
    view.Kind = TResultKind::ProjectNode;
  } else if (auto* net = dynamic_cast<TKEZ*>(&element)) {
    view.Kind = TResultKind::Net;
    view.Runoff = &net->RunoffState;
    // -1 when gaugeOf finds no gauge run for the net.
    view.Gauge = gaugeIndex;
    // The reduced area of a net is its sealed area, as in the run's NetSealedArea, so that
    // the net rows add up to the system row.
    view.AU = SumAreas(net->Areas).AEb;
  } else if (dynamic_cast<TKLG*>(&element)) {
    view.Kind = TResultKind::TreatmentPlant;
  } else if (dynamic_cast<TAEO*>(&element)) {
    view.Kind = TResultKind::NaturalCatchment;
  }
  if (auto* structure = dynamic_cast<TBauwerk*>(&element)) {
    if (dynamic_cast<TEBW*>(structure)) {
      view.Kind = TResultKind::OverflowStructure;
    } else if (dynamic_cast<TOMA*>(structure)) {
      view.Kind = TResultKind::LocalMeasure;
    } else if (dynamic_cast<TEST*>(structure)) {
      view.Kind = TResultKind::DischargePoint;
    }
    if (structure->OverflowKU) view.OverflowKU = &structure->OverflowKU->State;
    if (structure->OverflowBU) view.OverflowBU = &structure->OverflowBU->State;
    view.Outflow = &structure->Outflow;
    view.Storage = &structure->Storage;
    // The sealed area upstream: a structure has no local area of its own.
    view.AEb = structure->Sum.SumAEb;
    if (const TCadShape* shape = element.Shape) {
      view.HasKUE = shape->KUE() != nullptr;
      view.HasGEW = shape->GEW() != nullptr;
    }
  }
  // HQ1, MNQ, X and the areas are copied once when the view is built. Extremes and ExtremeIndex
  // stay pointers, so later updates to them show through the view.
  if (auto* est = dynamic_cast<TEST*>(&element)) {
    view.HQ1pnat = est->HQ1();
    view.HQ1ist = est->HQ1ist();
    view.X = est->X;
    view.MNQ = est->MNQ();
    view.AE0 = est->AE0;
    view.SumAEbK7 = est->Sum.SumAEbK7;
    view.Extremes = &est->Extremes;
    view.ExtremeIndex = &est->ExtremeIndex;
  }
  return view;
}

// Builds the gauge list and CDSREG1 first, then one view per element in the order of run.Elements,
// so elements_[i] belongs to run.Elements[i]. The Parent and target indices depend on that shared
// order.
void TResultRecorder::OnRunPrepared(const TSimulation& run) {
  store_->PrepareResultViews();
  elements_.clear();
  gauges_.clear();
  dischargePoints_.clear();

  const std::vector<TGaugeRun>& gaugeRuns = run.GaugeRuns();
  gauges_.reserve(gaugeRuns.size());
  TTable& gaugeTable = store_->Table("CDSREG1");
  for (const TGaugeRun& g : gaugeRuns) {
    const std::string name = g.Gauge->Name();
    // gauges_ keeps the order of gaugeRuns, so an index from gaugeOf selects the same gauge in
    // both.
    gauges_.push_back({name, &g.Gauge->State, g.ServedSealedArea});
    store_->AddGaugeToFilterLists(name);
    const TRainHeader& header = g.Series.Header();
    // Each gauge gives one row; the results of the field setters are ignored.
    gaugeTable.Append();
    (void)gaugeTable.SetString("Regenschreiber", name);
    (void)gaugeTable.SetFloat("Intervall", header.Interval);
    (void)gaugeTable.SetFloat("Beginn", header.FirstDate);
    (void)gaugeTable.SetFloat("Ende", header.LastDate);
    gaugeTable.Post();
  }

  // Finds the gauge run whose shape is the element's KUE shape, by linear search. It returns -1
  // when the element has no shape or no KUE, or when no gauge matches.
  auto gaugeOf = [&](const TElement& e) {
    const TCadShape* kue = e.Shape ? e.Shape->KUE() : nullptr;
    for (std::size_t i = 0; kue && i < gaugeRuns.size(); ++i) {
      if (gaugeRuns[i].Gauge->Shape == kue) return static_cast<int>(i);
    }
    return -1;
  };
  elements_.reserve(run.Elements.size());
  for (TElement* e : run.Elements) {
    elements_.push_back(MakeResultElement(*e, gaugeOf(*e)));
    store_->AddToFilterLists(elements_.back());
    if (auto* est = dynamic_cast<TEST*>(e)) dischargePoints_.push_back(est);
    WriteRunInputData(run, *e);
  }
  // Returns the position in run.Elements, or -1 for null or for an element outside the run. For
  // example, a successor that takes no part in the run gives Parent = -1.
  auto indexOf = [&](const TElement* e) {
    const auto it = std::find(run.Elements.begin(), run.Elements.end(), e);
    return e != nullptr && it != run.Elements.end() ? static_cast<int>(it - run.Elements.begin())
                                                    : -1;
  };
  // Only structures that have a shape get KUETarget and GEWTarget; all other views keep their
  // defaults.
  for (std::size_t i = 0; i < run.Elements.size(); ++i) {
    const TElement* e = run.Elements[i];
    elements_[i].Parent = indexOf(e->Successor());
    if (e->Shape != nullptr && dynamic_cast<const TBauwerk*>(e) != nullptr) {
      elements_[i].KUETarget = indexOf(ElementOf(e->Shape->KUE()));
      elements_[i].GEWTarget = indexOf(ElementOf(e->Shape->GEW()));
    }
  }
}

// Takes a snapshot of the run for each store call. RunSeconds is the difference between the
// current steady_clock milliseconds and run.StartTicks, floored at 0 and truncated: 2999 ms gives
// 2.
TResultRun TResultRecorder::RunView(const TSimulation& run) const {
  TResultRun view;
  view.RunDays = run.RunDays;
  view.Clock = run.Clock();
  view.RainEnd = run.Context.RainEnd;
  view.StepMinutes = run.Context.StepMinutes;
  view.StepCount = run.Context.StepCount;
  const int64_t nowTicks = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  view.RunSeconds = std::max<int64_t>(0, nowTicks - run.StartTicks) / 1000;
  view.NetSealedArea = run.NetSealedArea;
  view.NetVolume = run.NetVolume;
  view.StructureVolume = run.StructureVolume;
  view.EventCount = static_cast<int>(run.Events.size());
  return view;
}

// This and the two handlers below pass elements_ and gauges_ as OnRunPrepared built them. Before
// that call the lists are empty.
void TResultRecorder::OnEventClosed(const TSimulation& run, const TEreignis& event) {
  store_->RecordEvent(event, elements_, RunView(run));
}

void TResultRecorder::OnYearEnd(const TSimulation& run) {
  store_->CloseYear(elements_, gauges_, RunView(run));
}

void TResultRecorder::OnRunEnd(const TSimulation& run) {
  store_->CloseRun(elements_, gauges_, RunView(run));
}

// One closed river event per discharge point becomes one row; `closed` is reused for every point.
// The number of events closed so far is passed with each row.
void TResultRecorder::CloseRiverEvents(const TSimulation& run) {
  TGewaesserereignis closed;
  for (TEST* est : dischargePoints_) {
    if (est->CloseRiverEvent(run.Clock(), closed)) {
      WriteRiverEventRow(*store_, est->Name(), closed, static_cast<int>(run.Events.size()),
                         est->HQ1ist());
    }
  }
}

// A balance period of 31,536,000 seconds gives 365.0 days.
void TResultRecorder::AssessReceivingWaters(const TSimulation& run) {
  // The period comes from the run's own dates (whole seconds), not from report texts.
  const TAssessPeriod period = AssessPeriodOfDays(
      double(run.BalanceEndSeconds - run.BalanceStartSeconds) / kSecondsPerDay);
  for (const TEST* est : dischargePoints_) {
    AssessReceivingWater(*store_, AssessPointOf(*est), period);
  }
}

// CollectUpstream refills model.SystemSum for each element, so each element's sums must be written
// before the next element is collected. An element without a shape gets a default TElement as its
// upstream sum.
void TResultRecorder::WriteRunInputData(const TSimulation& run, const TElement& element) {
  TK7Model& model = run.Model();
  if (!element.Shape) {
    const TElement nothingUpstream;
    WriteInputData(*store_, element, nothingUpstream);
    return;
  }
  model.CollectUpstream(element.Shape);
  WriteInputData(*store_, element, *model.SystemSum);
}

// --- dates -------------------------------------------------------------------------------------

namespace {

// Reads exactly `digits` decimal digits at pos.
bool Digits(std::string_view text, std::size_t pos, std::size_t digits, int& value) {
  // Any digit that is not 0-9 fails, and value may then hold the digits read so far. "0815" gives
  // 815.
  if (pos + digits > text.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

// The layout is chosen by where the separators stand: '-' at positions 4 and 7 means JJJJ-MM-TT,
// '.' at 2 and 5 means TT.MM.JJJJ. Either form takes exactly ten characters.
TResult<TDateTime> ParseRunDate(std::string_view text) {
  const std::string quoted = "„" + std::string(text) + "“";
  auto bad = [&] {
    return Fehler("Ungültiges Datum " + quoted +
                  " (erwartet JJJJ-MM-TT oder TT.MM.JJJJ, optional mit Uhrzeit HH:MM[:SS])");
  };
  int year = 0, month = 0, day = 0;
  std::size_t pos = 0;
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day)) {
      return bad();
    }
    pos = 10;
  } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
    if (!Digits(text, 0, 2, day) || !Digits(text, 3, 2, month) || !Digits(text, 6, 4, year)) {
      return bad();
    }
    pos = 10;
  } else {
    return bad();
  }
  int hour = 0, minute = 0, second = 0;
  // After the date, only a space or 'T' followed by HH:MM or HH:MM:SS is accepted. Any other
  // trailing text, or a lone separator, is rejected.
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return bad();
    const std::string_view time = text.substr(pos + 1);
    if (time.size() != 5 && time.size() != 8) return bad();
    if (!Digits(time, 0, 2, hour) || time[2] != ':' || !Digits(time, 3, 2, minute)) return bad();
    if (time.size() == 8 && (time[5] != ':' || !Digits(time, 6, 2, second))) return bad();
  }
  auto value = EncodeDateTime(year, month, day, hour, minute, second);
  // If EncodeDateTime gives no value, the date does not exist. Year 0 is also refused.
  if (!value || year < 1) {
    return Fehler("Das Datum " + quoted + " gibt es nicht");
  }
  return *value;
}

// Rounds to the second first, so 12:00:59.6 is shown as 12:01:00 and not 12:00:59.
std::string FormatIsoDateTime(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(RoundToSecond(value));
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", p.date.year, p.date.month, p.date.day,
                     p.time.hour, p.time.minute, p.time.second);
}

// --- tables ------------------------------------------------------------------------------------

std::string ValueText(const TFieldDef& field, const TValue& value) {
  // Doubles in date-time fields are shown as ISO text, and other doubles in round-trip form. Tabs
  // and line breaks in strings become spaces, so each row stays on one tab-separated line. Empty
  // and nested values give empty text.
  struct TVisitor {
    const TFieldDef& field;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int32_t v) const { return fmt::format("{}", v); }
    std::string operator()(double v) const {
      if (IsDateTimeField(field)) return FormatIsoDateTime(v);
      return FormatRoundTrip(v);
    }
    std::string operator()(const std::string& v) const {
      std::string out = v;
      for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
      }
      return out;
    }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const TDatum& d) const {
      if (!d.IsValid()) return {};
      return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
    }
    std::string operator()(const TNested&) const { return {}; }
  };
  return std::visit(TVisitor{field}, value);
}

namespace {

// Writes one cell for each field of the table. A row with fewer values still gets its tabs, so the
// columns stay aligned. Values beyond FieldCount are dropped.
void AppendRow(std::string& out, const TTable& table, const TRecord& row) {
  for (int c = 0; c < table.FieldCount(); ++c) {
    if (c > 0) out += '\t';
    if (c < static_cast<int>(row.values.size())) out += ValueText(table.Field(c), row.values[c]);
  }
  out += '\n';
}

// The first line is "# " and the table name; the second holds the field names separated by tabs.
std::string Header(const TTable& table) {
  std::string out = "# " + table.Name() + "\n";
  for (int c = 0; c < table.FieldCount(); ++c) {
    if (c > 0) out += '\t';
    out += table.Field(c).name;
  }
  out += '\n';
  return out;
}

}  // namespace

// Rows come out in the order given, and repeated indices are repeated. An index outside
// 0..TotalCount-1 is skipped without error.
std::string TableText(const TTable& table, std::span<const int> rows) {
  std::string out = Header(table);
  for (int r : rows) {
    if (r >= 0 && r < table.TotalCount()) AppendRow(out, table, table.Row(r));
  }
  return out;
}

std::string TableText(const TTable& table) {
  std::string out = Header(table);
  for (const TRecord& row : table.Rows()) AppendRow(out, table, row);
  return out;
}

// Returns the first table whose name matches without regard to case, so "cdsreg1" finds CDSREG1.
// Returns nullptr when no table matches.
const TTable* FindResultTable(const TDataModule2& store, std::string_view name) {
  for (const TTable& t : store.Tables()) {
    if (SameTextIgnoringCase(t.Name(), name)) return &t;
  }
  return nullptr;
}

}  // namespace lomira
