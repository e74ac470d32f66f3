// Receiving-water assessment of a run's results: the river-event rows of the discharge points,
// and at the end of a run the flow assessment (one-year flood fitted from the events against
// the allowed flood) and the quality assessment (O2 and NH3 per event against the limits of
// three frequency classes, AFS63 as long-term mean) with their rows in the result store.
// The same computations serve the result views, which redraw from the stored tables.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "model/loads.h"
#include "simulation/results.h"

namespace lomira {

class TEST;

// The report text of a failed assessment (CDSReport S3).
inline constexpr std::string_view kAnforderungenVerletzt = "Anforderungen verletzt";
// A river event is written once this many days have passed since its end (6 hours).
inline constexpr double kRiverEventCloseDays = 0.25;

// What the assessment reads of a discharge point. Flows in l/s.
struct TAssessPoint {
  std::string Name;
  double MNQ = 0;      // AE0·MNq
  double HQ1pnat = 0;  // AE0·Hq1
  double HQ1ist = 0;   // HQ1pnat less the sealed area reaching the water
  double HQ2pnat = 0;  // allowed flood HQ1pnat·(1 + X)
  int LAGE = 0;        // 0 Tiefland, 1 Mittelgebirge
  bool Salmoniden = false;
};
TAssessPoint AssessPointOf(const TEST& est);

// Length of the balance period for the assessment.
struct TAssessPeriod {
  int Years = 1;           // Y: whole years of 365.25 days, at least 1 (see AssessPeriodOfDays)
  double ExactYears = 1;   // Y_f: days / 365.25, not truncated
};
// The period from its length in days. Y is the number of whole years of 365.25 days, a period
// that falls short of the next whole number by at most one day counting as that number (a run
// over whole calendar years without enough leap days, or one that ends at midnight starting
// its last day, is not a year short); at least 1.
TAssessPeriod AssessPeriodOfDays(double days);
// The period between the balance start and end of a run (date-times).
TAssessPeriod AssessPeriod(TDateTime balanceStart, TDateTime balanceEnd);
// The period of stored results: from the whole days of the report row "Bilanzierungsdauer"
// ("<n> Tage"); the date texts of the report carry two-digit years and are not read. Without
// that row: one year.
TAssessPeriod StoredAssessPeriod(const TDataModule2& store);

// The CDSESTEreignisse row of a closed river event (Duration set). eventNumber: the rain
// events recorded so far in the run; hq1ist: l/s.
void WriteRiverEventRow(TDataModule2& store, std::string_view name, const TGewaesserereignis& event,
                        int eventNumber, double hq1ist);

// A point of a chart series.
struct TChartPoint {
  double X = 0;
  double Y = 0;
};

// Return-period fit of a set of event values: the largest three values per year (N of them,
// descending) at the return periods T_i = (N + 1)/i·Y/N years, value = Slope·ln T + Intercept.
struct TReturnPeriodFit {
  std::vector<double> Values;         // the N values used, descending
  std::vector<double> ReturnPeriods;  // T_i, years
  double Slope = 0;
  double Intercept = 0;  // the fitted value at T = 1 year
  double At(double returnPeriod) const;  // Slope·ln T + Intercept
};
TReturnPeriodFit FitReturnPeriods(std::vector<double> values, int years);

// The flow assessment of a discharge point (l/s).
struct TFlowAssessment {
  TReturnPeriodFit MaxQ;  // fit of the events' MAXQ
  TReturnPeriodFit QE;    // fit of the events' QE
  double HQ1vorh = 0, HQ2vorh = 0, QE1vorh = 0, QE2vorh = 0;
  double HQ2pnat = 0;
  int Years = 1;
  bool Violated = false;  // HQ1vorh > HQ2pnat

  // Chart series: sorted values at their T_i; fitted values at the T_i where they are > 0;
  // the fitted curves at T = 0.1, 0.2, … 3Y; the allowed flood from T = 0 to 3Y.
  std::vector<TChartPoint> Points(const TReturnPeriodFit& fit) const;
  std::vector<TChartPoint> FittedPoints(const TReturnPeriodFit& fit) const;
  std::vector<TChartPoint> Curve(const TReturnPeriodFit& fit) const;
  std::array<TChartPoint, 2> LimitLine() const;
};

// Flow assessment from the river events of point.Name in the store; writes the CDSHDAbfluss
// row and, only when the requirement is violated, the report row (name, "Abfluss",
// "Anforderungen verletzt").
TFlowAssessment AssessFlow(TDataModule2& store, const TAssessPoint& point,
                           const TAssessPeriod& period);
// The same computed from stored results for a chart (HQ2pnat from CDSHDAbfluss, the period
// from the report); writes nothing.
TFlowAssessment RedrawFlow(const TDataModule2& store, std::string_view name);

enum class TQualityParameter { O2 = 1, NH3 = 2, AFS = 3 };
// "O2", "NH3", "AFS".
std::string_view ParameterName(TQualityParameter p);

// Limits of one frequency class: extreme value E, mean-value curve B + s·A/(60·D) over the
// event duration D in hours (mg/l and mg/l·min).
struct TLimitClass {
  double E = 0;
  double B = 0;
  double A = 0;
};
// The three frequency classes 0 "selten", 1 "mittel", 2 "häufig" of a parameter; Sign is −1
// for oxygen (a minimum is required) and +1 for ammonia (a maximum is allowed).
struct TLimitTable {
  std::array<TLimitClass, 3> Classes{};
  double Sign = 1;
  double Mean(int j, double hours) const;  // B_j + Sign·A_j/(60·hours), safe division
};
// Allowed numbers of exceedances per class.
inline constexpr std::array<double, 3> kAllowedExtremeExceedances = {0, 4, 25};
inline constexpr std::array<double, 3> kAllowedMeanExceedances = {0.5, 4, 25};

// The limit table of a run: O2 by LAGE and Salmoniden, NH3 by Salmoniden.
TLimitTable LimitTable(TQualityParameter p, int lage, bool salmoniden);
// The limit table of stored results, recognised by the stored G8 (B of class 2).
TLimitTable LimitTableFromG8(TQualityParameter p, double g8);

// AFS63 limit concentration: 20 mg/l for spawning waters, else 30 mg/l.
double AfsLimitConcentration(bool salmoniden);

// One year row of the AFS63 assessment.
struct TAfsYear {
  int Year = 0;
  double Load = 0;           // kg
  double Concentration = 0;  // mg/l
};

// The quality assessment of a discharge point for one parameter.
struct TQualityAssessment {
  TQualityParameter Parameter = TQualityParameter::O2;
  // O2 and NH3.
  TLimitTable Limits;
  std::array<int, 3> ExtremeCounts{};  // cE_j
  std::array<int, 3> MeanCounts{};     // cM_j
  std::vector<TChartPoint> Means;      // (duration h, event mean)
  std::vector<TChartPoint> Extremes;   // (event number, event extreme)
  // AFS63.
  std::vector<TAfsYear> Years;       // the calendar-year rows
  double MeanLoad = 0;               // L_m, kg/a
  double MeanConcentration = 0;      // c_m, mg/l
  double LoadLimit = 0;              // L_lim, kg/a
  double LimitConcentration = 30;    // c_lim, mg/l

  bool Violated = false;
};

// Quality assessment of point.Name: O2 and NH3 from its river events, AFS63 from its loads
// rows (CDSFrachtenGewaesser). Writes the CDSHDAuswertung row and, when the requirement is
// violated, the report row (name, "O2"/"NH3"/"AFS", "Anforderungen verletzt").
TQualityAssessment AssessQuality(TDataModule2& store, const TAssessPoint& point,
                                 const TAssessPeriod& period, TQualityParameter p);
// The same from stored results for a chart (limits recognised by the stored G8, the AFS63
// limit by the stored G3); writes nothing. Violated is not determined.
TQualityAssessment RedrawQuality(const TDataModule2& store, std::string_view name,
                                 TQualityParameter p);

// The whole assessment of one discharge point at the end of a run: AssessFlow, then
// AssessQuality for O2, NH3 and AFS63.
void AssessReceivingWater(TDataModule2& store, const TAssessPoint& point,
                          const TAssessPeriod& period);

// Captions of the assessment charts.
inline constexpr std::array<std::string_view, 3> kLimitSeriesCaptions = {
    "Grenzwert Häufigkeitsklasse selten (n < 0,5/a)",
    "Grenzwert Häufigkeitsklasse mittel (0,5 <= n <= 4/a)",
    "Grenzwert Häufigkeitsklasse häufig (n > 25/a)"};
inline constexpr std::string_view kExtremeChartTitle = "Ereignis-Extremwerte";
inline constexpr std::string_view kMeanChartTitle = "Ereignis-Mittelwerte";
inline constexpr std::string_view kAfsHeading = "Gewässerbelastung im langjährigen Mittel";
inline constexpr std::string_view kAfsLoadChartTitle = "Frachten AFS63";
inline constexpr std::string_view kAfsConcentrationChartTitle = "mittlere Konzentrationen";

}  // namespace lomira
