// The result store of a simulation run (TDataModule2): the result and report tables, the
// filter lists of the result views, and the rows a run writes per event, per year and at
// its end, including the balance report.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/table.h"
#include "model/loads.h"
#include "simulation/animation.h"

namespace lomira {

// Row kinds of the summary tables (column "Jahr") and the system rows.
inline constexpr std::string_view kJahrSimulation = "Simulation";
inline constexpr std::string_view kJahrMittel = "i.M.";
inline constexpr std::string_view kJahrSystemMittel = "Jahresmittel";
inline constexpr std::string_view kGesamtsystem = "Gesamtsystem";
inline constexpr std::string_view kGesamtsystem365 = "Gesamtsystem (365 Tage)";
inline constexpr std::string_view kSystemTyp = "***";

// Date-time columns are float columns (days since 30.12.1899) carrying this display format;
// the filter evaluator compares them as date-times.
inline constexpr std::string_view kDateTimeDisplay = "dd.mm.yyyy hh:nn:ss";
bool IsDateTimeField(const TFieldDef& field);

// Number format of the balance report.
inline constexpr std::string_view kBilanzFormat = "###,###,##0.000";
// Percentages of the balance report.
inline constexpr std::string_view kBilanzProzentFormat = "##0.00";

// The storm water of paved areas in a record: Q without its dry-weather part and without the
// runoff of natural areas, never below 0 (the part of "QR befestigter Flächen" it holds).
double PavedStormWater(const TFrachten& f);
// A volume of the balance report that should be 0 (the volume error): three decimals, or,
// when it would show as 0 without being 0, two significant digits ("-1,4e-08").
std::string BalanceErrorText(double v);

// What the result store has to know of one element of the run. The run builds one entry per
// element of its computation order (gauges apart, see TResultGauge) when it is set up and
// passes the same span to every call; the state pointers refer to the element's own states.
enum class TResultKind {
  ProjectNode,        // NET
  Net,                // KEM, KES, KER
  OverflowStructure,  // RUB, RU, RKB
  LocalMeasure,       // OMA
  TreatmentPlant,     // KLG
  DischargePoint,     // EST
  NaturalCatchment,   // AEO
  Other               // CON, AEK, infiltration elements
};

struct TResultElement {
  std::string Name;
  std::string TypeCode;  // "KEM", "RUB", "EST", ...
  TResultKind Kind = TResultKind::Other;
  TState* State = nullptr;  // every element: its inflow (for a net: what flows in from upstream)
  int Parent = -1;          // index of the Parent element in the same span, -1 without

  // Structures (overflow structures, local measures, discharge points).
  TState* OverflowKU = nullptr;  // KÜ part
  TState* OverflowBU = nullptr;  // BÜ part
  TState* Outflow = nullptr;     // throttle outflow
  TState* Storage = nullptr;     // stored water
  bool HasKUE = false;           // a KUE link exists (else the KÜ leaves the modelled system)
  bool HasGEW = false;           // a GEW link exists (else the BÜ leaves the modelled system)
  int KUETarget = -1;            // index of the KÜ target in the same span, -1 without
  int GEWTarget = -1;            // index of the BÜ target in the same span, -1 without
  double AEb = 0;                // sealed upstream area, ha (CDSSumA128/CDSSumOMA `AU`)

  // Nets.
  TState* Runoff = nullptr;  // the net's own runoff
  int Gauge = -1;            // index of its gauge in the gauge span, -1 without
  double AU = 0;             // reduced area, ha

  // Discharge points (Extremes/ExtremeIndex: BalanceSum = year, AggregateSum = run;
  // Q = largest discharge-borne flow, BSB = smallest O2, NH4 = largest NH3, AFS = largest AFS).
  TState* Extremes = nullptr;
  TState* ExtremeIndex = nullptr;
  double HQ1pnat = 0;   // l/s
  double HQ1ist = 0;    // l/s
  double X = 0;         // allowed flood increase factor
  double MNQ = 0;       // l/s
  double AE0 = 0;       // natural catchment area, km²
  double SumAEbK7 = 0;  // "Sum AEb K7", ha
};

// A rain gauge: its sums carry the rain depth in Q (mm), the evaporation (negative) in BSB and
// the rain duration in Duration (h).
struct TResultGauge {
  std::string Name;
  TState* State = nullptr;
  double ServedArea = 0;  // reduced area of the nets it serves, ha (gross rain of the report)
};

// What the store reads of the run itself.
struct TResultRun {
  int RunDays = 0;     // whole days of the balance period
  double Clock = 0;    // current simulation time
  double RainEnd = 0;  // latest time reached in any rain file
  double StepMinutes = 5;
  long long StepCount = 0;
  long long RunSeconds = 0;    // whole seconds since the loop started
  double NetSealedArea = 0;    // ha
  double NetVolume = 0;        // remaining surface storage of the nets, mm·ha
  double StructureVolume = 0;  // remaining content of the structures, m³
  int EventCount = 0;          // events recorded so far (including the one being recorded)
};

// Divisor of the yearly means: RunDays / 365, or 1/365 for a run shorter than one day.
double YearDivisor(int runDays);

// The system accumulators: BalanceSum collects a year, AggregateSum the whole run.
enum TSystemGroup {
  kSysNetInflow,
  kSysNetRunoff,
  kSysA128Inflow,
  kSysA128KU,
  kSysA128BU,
  kSysA128Outflow,
  kSysOMAInflow,
  kSysOMAKU,
  kSysOMABU,
  kSysOMAOutflow,
  kSysPlant,
  kSysProjectNode,
  kSysNatural,
  kSysGauge,
  kSysKU,
  kSysBU,  // KÜ and BÜ of every overflow structure and local measure
  kSystemGroupCount
};

// A pick list of a result view: fixed entries first, then names added during the run.
struct TFilterList {
  std::vector<std::string> Items;
  int FixedCount = 0;
  int ItemIndex = 0;

  void Reset(std::vector<std::string> fixed);
  void Add(std::string item);  // appended unless it is already listed
  const std::string& Current() const;
};

enum class TResultPageKind {
  System,               // CDSBilSystem
  Netze,                // CDSSumKEZ
  Bauwerke,             // CDSSumA128
  Massnahmen,           // CDSSumOMA
  Klaeranlagen,         // CDSSUMKLG
  Regenschreiber,       // CDSSumREG
  Einleitungsstellen,   // CDSSumEST
  FrachtenBauwerke,     // CDSFrachtenBauwerke
  FrachtenGewaesser,    // CDSFrachtenGewaesser
  EreignisseBauwerke,   // CDSEreignisseBauwerke
  EreignisseGewaesser,  // CDSEreignisseGewaesser
  GewaesserEreignisse   // CDSESTEreignisse
};
inline constexpr int kResultPageCount = 12;

// One result page: its table and the lists that build the table's filter text.
struct TResultPage {
  TResultPageKind Kind = TResultPageKind::System;
  std::string Table;
  std::string ElementColumn;  // "Element", "Regenschreiber" or "Name"
  TFilterList Elements;
  std::vector<std::string> FixedParts;  // filter part of each fixed entry ("" = none)
  bool HasTimeList = false;
  bool TimeIsEvent = false;  // event starts (column Start) instead of years (Jahr)
  TFilterList Times;
  std::string TimeComparison = "=";
  bool HasValueCondition = false;
  std::string FirstParameterColumn;  // the parameter list starts at this column of the table
  TFilterList Parameters;            // column labels
  TFilterList Comparisons;           // "=", "<>", ">", ">=", "<", "<="; ">=" chosen
  std::string Value;                 // value box; empty means "0"
  // System page only: link column and linked element.
  TFilterList LinkColumns;
  TFilterList LinkedElements;
};

// Quotes a name or value for a filter text: between single quotes, inner quotes doubled.
std::string QuoteFilterValue(std::string_view text);
// The filter text of a page from its chosen entries; empty when nothing is chosen.
std::string BuildFilterText(const TResultPage& page, const TTable& table);

// The result store. Tables are kept in a fixed order (the order of saving and loading).
class TDataModule2 {
 public:
  TDataModule2();

  std::vector<TTable>& Tables() { return tables_; }
  const std::vector<TTable>& Tables() const { return tables_; }
  TTable& Table(std::string_view name);  // throws std::logic_error for an unknown name
  // The animation object's recording: the rows of CDSAnimation, kept outside the table (a
  // long run has millions of them) and written into its file when the set is saved.
  TAnimationRecording Animation;
  const TTable& Table(std::string_view name) const;
  // Empty tables with the store's fields, in the store's order (for loading into).
  static std::vector<TTable> CreateTables();
  // Replaces all tables at once (loading); the given tables must come from CreateTables.
  void SwapTables(std::vector<TTable>& tables);

  // --- run
  // Empties every table, the filter lists and the accumulators (run start).
  void ResetResults();
  // Fills the filter lists with their fixed entries and the parameter lists with the labels.
  void PrepareResultViews();
  // Puts an element's name into the element lists of its class (run set-up).
  void AddToFilterLists(const TResultElement& element);
  void AddGaugeToFilterLists(std::string_view name);
  // Puts the element names, years and event starts found in the tables into the lists, so
  // that loaded results can be filtered like those of a run.
  void FillFilterListsFromTables();
  // Empties every list of the result views (names, years, events included).
  void ClearFilterLists() { InitPages(); }
  // A pre-run finding (severity, subject, text) in CDSFehler.
  void AddError(std::string_view severity, std::string_view subject, std::string_view text);
  // A run report row in CDSReport.
  void AddReport(std::string_view s1, std::string_view s2 = {}, std::string_view s3 = {});

  // The rows of a closed event (run.EventCount already counts it). Every overflow structure
  // and local measure that received inflow or overflowed in the event writes a row; one that
  // overflowed counts the event in the year the event began (the year of its row), also when
  // that year's rows are written already.
  void RecordEvent(const TEreignis& event, std::span<TResultElement> elements,
                   const TResultRun& run);
  // The year-end rows; the year label is the year of (run.Clock − 1 day). The system rows of
  // the overflow structures and of the local measures count the water of each net once,
  // where it first enters a structure of the kind: what a structure's outlet hands to
  // another structure of the same kind is no new inflow, and a throttle outflow taken up
  // that way does not leave the system. Overflows add up over all structures.
  void CloseYear(std::span<TResultElement> elements, std::span<TResultGauge> gauges,
                 const TResultRun& run);
  // The whole-run and mean rows, the system rows and the balance report.
  void CloseRun(std::span<TResultElement> elements, std::span<TResultGauge> gauges,
                const TResultRun& run);

  // System accumulators (BalanceSum: year, AggregateSum: run).
  std::array<TState, kSystemGroupCount> SystemSums;
  double ExternalTransfer = 0;  // m³ leaving the modelled system through unlinked overflows
  double ExternalStormWater = 0;  // m³ of it that is storm water of paved areas
  double ExternalDryWeather = 0;  // m³ of it that is dry-weather flow (sewage, infiltration)
  double CsbOverflowLoad = 0;   // g, whole run
  double CsbOverflowMean = 0;   // g per year

  // --- result views
  TResultPage& Page(TResultPageKind kind) { return pages_[static_cast<int>(kind)]; }
  const TResultPage& Page(TResultPageKind kind) const { return pages_[static_cast<int>(kind)]; }
  std::string FilterText(TResultPageKind kind) const;
  // All filters off, every list at its first entry.
  void ResetFilter();

 private:
  void InitPages();
  void WriteLoadsRow(TTable& table, const TResultElement& e, std::string_view jahr, int level,
                     double divisor);
  void WriteSumESTRow(const TResultElement& e, std::string_view jahr, int level);
  // An overflow of an event that began in a year whose rows are written: the count of the
  // structure's and the system's row of that year and their run sums grow by one.
  void CountOverflowInClosedYear(const TResultElement& e, std::string_view year);

  // Years whose rows are written (consecutive; 0 while none is).
  int firstClosedYear_ = 0;
  int lastClosedYear_ = 0;

  std::vector<TTable> tables_;
  std::array<TResultPage, kResultPageCount> pages_;
};

}  // namespace lomira
