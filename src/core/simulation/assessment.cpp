// Receiving-water assessment: river-event rows, flow fit, O2/NH3 event limits, AFS63 mean.
#include "simulation/assessment.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "base/numeric.h"
#include "data/row_writer.h"
#include "model/discharge_point.h"
#include "model/water_chemistry.h"

namespace lomira {
namespace {

// Days of a mean year, used to turn a period length in days into years.
constexpr double kDaysPerYear = 365.25;

// A number of a stored row; 0 for an empty value or a missing column.
double Number(const TRecord& row, int index) {
  // Integer values are widened to double, and any other stored type, such as text, also reads as
  // 0.
  if (index < 0 || index >= static_cast<int>(row.values.size())) return 0;
  const TValue& v = row.values[index];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return 0;
}

// The view points into the row's own string, so it is only valid while that row is unchanged.
std::string_view Text(const TRecord& row, int index) {
  if (index < 0 || index >= static_cast<int>(row.values.size())) return {};
  if (const auto* s = std::get_if<std::string>(&row.values[index])) return *s;
  return {};
}

// Calls f for every row of the table whose text column holds name, in table order (the
// result views' filters do not apply).
void ForRowsOf(const TTable& t, std::string_view column, std::string_view name,
               const std::function<void(const TRecord&)>& f) {
  // Every row of the table is visited, so the cost grows with the whole table and not only with
  // the point's rows.
  const int key = t.FieldIndex(column);
  for (const TRecord& row : t.Rows()) {
    if (Text(row, key) == name) f(row);
  }
}

// The leading digits of a text as a number (0 without).
int LeadingInteger(std::string_view text) {
  int value = 0;
  // from_chars stops at the first non-digit and leaves value at 0 when the text does not start
  // with a digit or a minus sign: "10227 Tage" gives 10227, but " 12" gives 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

TFlowAssessment ComputeFlow(const TTable& events, std::string_view name, int years,
                            double hq2pnat) {
  std::vector<double> maxQ, qe;
  const int iMaxQ = events.FieldIndex("MAXQ");
  const int iQE = events.FieldIndex("QE");
  // Both lists come from the same rows in table order, so MaxQ and QE are fitted over the same
  // events.
  ForRowsOf(events, "Name", name, [&](const TRecord& row) {
    maxQ.push_back(Number(row, iMaxQ));
    qe.push_back(Number(row, iQE));
  });
  TFlowAssessment a;
  a.Years = years;
  a.HQ2pnat = hq2pnat;
  a.MaxQ = FitReturnPeriods(std::move(maxQ), years);
  a.QE = FitReturnPeriods(std::move(qe), years);
  // Because ln 1 = 0, the intercept is the fitted value at one year; HQ2vorh is the fitted value
  // at two years.
  a.HQ1vorh = a.MaxQ.Intercept;
  a.HQ2vorh = a.MaxQ.At(2);
  a.QE1vorh = a.QE.Intercept;
  a.QE2vorh = a.QE.At(2);
  // The test is strictly greater, so a fitted one-year flood equal to the allowed flood passes.
  a.Violated = a.HQ1vorh > hq2pnat;
  return a;
}

TQualityAssessment ComputeEventQuality(const TTable& events, std::string_view name,
                                       TQualityParameter p, const TLimitTable& limits) {
  TQualityAssessment a;
  a.Parameter = p;
  a.Limits = limits;
  const bool o2 = p == TQualityParameter::O2;
  const int iD = events.FieldIndex("Dauer");
  const int iX = events.FieldIndex(o2 ? "MinO2" : "MaxNH3");
  const int iM = events.FieldIndex(o2 ? "MedO2_kurz" : "MedNH3_kurz");
  // Multiplying by Sign turns both tests into "greater than zero". For O2 (Sign −1) a value below
  // the limit counts, and for NH3 a value above it. Example, O2 Tiefland class 0: a 2 h event with
  // mean 3.4 mg/l is checked against 4.0 − 60/120 = 3.5 and counts. A minimum of 2.0 is checked
  // against E = 2.5 and counts too.
  const double s = limits.Sign;
  // k numbers the point's events from 1 in table order and is the x value of the extremes chart.
  int k = 0;
  ForRowsOf(events, "Name", name, [&](const TRecord& row) {
    ++k;
    const double d = Number(row, iD);
    const double x = Number(row, iX);
    const double m = Number(row, iM);
    a.Means.push_back({d, m});
    a.Extremes.push_back({static_cast<double>(k), x});
    for (int j = 0; j < 3; ++j) {
      // Only a value beyond the limit counts; one on it does not.
      if (s * (m - limits.Mean(j, d)) > 0) ++a.MeanCounts[j];
      if (s * (x - limits.Classes[j].E) > 0) ++a.ExtremeCounts[j];
    }
  });
  return a;
}

TQualityAssessment ComputeAfs(const TTable& loads, std::string_view name, double cLim) {
  TQualityAssessment a;
  a.Parameter = TQualityParameter::AFS;
  a.LimitConcentration = cLim;
  const int iF = loads.FieldIndex("AFS_Vorbelastung");
  const int iAfsBu = loads.FieldIndex("AFS_BUE");
  const int iQBu = loads.FieldIndex("Q_BUE");
  const int iAfs = loads.FieldIndex("AFS");
  const int iQ = loads.FieldIndex("Q");
  const int iJahr = loads.FieldIndex("Jahr");
  bool first = true;
  bool done = false;
  int year = 0;
  ForRowsOf(loads, "Name", name, [&](const TRecord& row) {
    if (done) return;
    const std::string_view jahr = Text(row, iJahr);
    if (first) {
      // Set one below, so that the increment that follows gives the first row its own year: Jahr
      // "1993" gives 1993.
      year = LeadingInteger(jahr) - 1;
      first = false;
    }
    // Every row of the point raises the year, including rows that are neither a calendar year nor
    // the mean row. Later years therefore follow row positions and not their Jahr texts.
    ++year;
    // f scales the background load and flow (the _BUE columns) before they are added to the
    // point's own.
    const double f = Number(row, iF);
    const double lb = f * Number(row, iAfsBu);
    const double qb = f * Number(row, iQBu);
    const double q = Number(row, iQ);
    const double load = Number(row, iAfs) + lb;
    // Load over total flow, times 1000: a load of 1700 with flows 40000 + 10000 gives 34.
    const double c = SafeDivide(load, q + qb) * 1000;
    // Rows starting with 1 or 2 are calendar years. The row starting with i is the long-term mean,
    // and done makes every row after it ignored.
    if (!jahr.empty() && (jahr[0] == '1' || jahr[0] == '2')) {
      a.Years.push_back({year, load, c});
    } else if (!jahr.empty() && jahr[0] == 'i') {
      a.MeanLoad = load;
      a.MeanConcentration = c;
      // For cLim 30, q = 50000 and lb = 100 give 1500 + 200 = 1700. For 20 the factors are 20/1000
      // and 1.33. Any cLim other than exactly 20 takes the 30 branch.
      a.LoadLimit = cLim == 20 ? q * 20 / 1000 + 1.33 * lb : q * 30 / 1000 + 2 * lb;
      done = true;
    }
  });
  return a;
}

// The stored CDSHDAuswertung row of a point and parameter, or nullptr.
const TRecord* StoredQualityRow(const TDataModule2& store, std::string_view name,
                                TQualityParameter p) {
  // The first matching row is returned, and RedrawQuality reads its G columns directly.
  const TTable& t = store.Table("CDSHDAuswertung");
  const int iElement = t.FieldIndex("Element");
  const int iParameter = t.FieldIndex("Parameter");
  for (const TRecord& row : t.Rows()) {
    if (Text(row, iElement) == name && Text(row, iParameter) == ParameterName(p)) return &row;
  }
  return nullptr;
}

void AddViolation(TDataModule2& store, std::string_view name, std::string_view what) {
  // The second text names what failed, and the third marks the failure.
  store.AddReport(name, what, kAnforderungenVerletzt);
}

}  // namespace

// --- point and period ------------------------------------------------------------------------

TAssessPoint AssessPointOf(const TEST& est) {
  TAssessPoint p;
  p.Name = est.Name();
  p.MNQ = est.MNQ();
  p.HQ1pnat = est.HQ1();
  p.HQ1ist = est.HQ1ist();
  // With HQ1 200 l/s and X = 0.1, the allowed flood is 220 l/s.
  p.HQ2pnat = p.HQ1pnat * (1 + est.X);
  p.LAGE = est.LAGE;
  p.Salmoniden = est.Salmoniden;
  return p;
}

TAssessPeriod AssessPeriodOfDays(double days) {
  TAssessPeriod period;
  // ExactYears keeps the fraction and serves the per-year rates of the quality rows.
  period.ExactYears = days / kDaysPerYear;
  // Whole calendar years hold 365 or 366 days: 1993 to 2020 are 10227 days, exactly 28
  // years of 365.25 days, but two years without a leap day are 730 days, 1.9986 such years.
  // One day of tolerance keeps such runs, and runs ending at 00:00 of their last day,
  // from losing a year.
  const int64_t whole = Trunc((days + 1) / kDaysPerYear);
  // A run shorter than a year still counts as one, so fits, curves and limit lines always use Y ≥
  // 1: 100 days give 0 whole years and then 1.
  period.Years = static_cast<int>(std::max<int64_t>(whole, 1));
  return period;
}

TAssessPeriod AssessPeriod(TDateTime balanceStart, TDateTime balanceEnd) {
  return AssessPeriodOfDays(balanceEnd - balanceStart);
}

TAssessPeriod StoredAssessPeriod(const TDataModule2& store) {
  const TTable& report = store.Table("CDSReport");
  const int iS1 = report.FieldIndex("S1");
  const int iS2 = report.FieldIndex("S2");
  for (const TRecord& row : report.Rows()) {
    // Only the leading number of S2 is read: "10227 Tage" gives (10228)/365.25 = 28.002, so 28
    // years.
    if (Text(row, iS1) == "Bilanzierungsdauer") {
      return AssessPeriodOfDays(LeadingInteger(Text(row, iS2)));
    }
  }
  // Without the row, the defaults give one year, both whole and exact.
  return {};
}

// --- river events ----------------------------------------------------------------------------

void WriteRiverEventRow(TDataModule2& store, std::string_view name, const TGewaesserereignis& event,
                        int eventNumber, double hq1ist) {
  const double n = event.EndCount;
  // The End sums are divided by the number of samples behind them, and with no samples the means
  // are written as 0.
  auto mean = [&](double sum) { return event.EndCount > 0 ? sum / n : 0.0; };
  // Dauer is the date-time difference in days times 24, so it is in hours; ComputeEventQuality
  // uses it for the mean-limit curve. MAXQ adds the event's QE to HQ1ist.
  TRowWriter(store.Table("CDSESTEreignisse"))
      .I("Nr", eventNumber)
      .S("Name", name)
      .F("Start", event.Start)
      .F("Ende", event.End)
      .F("Dauer", (event.End - event.Start) * 24)
      .I("Klasse", 0)
      .F("MAXQ", hq1ist + event.QE)
      .F("Q", 0)
      .F("QE", event.QE)
      .F("MinO2", event.EndMinO2)
      .F("MaxNH3", event.EndMaxNH3)
      .F("MaxAFS", event.EndMaxAFS)
      .F("MedO2_kurz", mean(event.EndSumO2))
      .F("MedO2_mittel", 0)
      .F("MedO2_lang", 0)
      .F("MedNH3_kurz", mean(event.EndSumNH3))
      .F("MedNH3_mittel", 0)
      .F("MedNH3_lang", 0)
      .F("MedAFS_kurz", mean(event.EndSumAFS));
}

// --- flow ------------------------------------------------------------------------------------

double TReturnPeriodFit::At(double returnPeriod) const {
  // At(1) equals Intercept because ln 1 = 0.
  return Slope * std::log(returnPeriod) + Intercept;
}

TReturnPeriodFit FitReturnPeriods(std::vector<double> values, int years) {
  TReturnPeriodFit fit;
  // Sorting descending before the resize keeps the largest values.
  std::sort(values.begin(), values.end(), std::greater<>());
  const int y = std::max(years, 1);
  // At most three values per year are kept, and with fewer events all are used. Y = 2 and 10
  // events keep the top 6.
  const int n = std::min(3 * y, static_cast<int>(values.size()));
  values.resize(static_cast<std::size_t>(n));
  std::vector<double> x(values.size());
  fit.ReturnPeriods.resize(values.size());
  for (int i = 1; i <= n; ++i) {
    // T_i falls with rank: with n = 6 and Y = 2, the largest value gets 7/1·2/6 = 2.33 years and
    // the sixth gets 7/6·2/6 = 0.39.
    const double t = double(n + 1) / i * y / n;
    fit.ReturnPeriods[i - 1] = t;
    x[i - 1] = std::log(t);
  }
  fit.Values = std::move(values);
  // Values are regressed on ln T, so Slope and Intercept are in the units of the values.
  LinearRegression(n, x, fit.Values, fit.Slope, fit.Intercept);
  return fit;
}

std::vector<TChartPoint> TFlowAssessment::Points(const TReturnPeriodFit& fit) const {
  std::vector<TChartPoint> out;
  // Values and ReturnPeriods have equal length, since both are sized to n by the fit.
  for (std::size_t i = 0; i < fit.Values.size(); ++i) {
    out.push_back({fit.ReturnPeriods[i], fit.Values[i]});
  }
  return out;
}

std::vector<TChartPoint> TFlowAssessment::FittedPoints(const TReturnPeriodFit& fit) const {
  std::vector<TChartPoint> out;
  for (double t : fit.ReturnPeriods) {
    const double v = fit.At(t);
    // Fitted values at or below zero are left out of the series.
    if (v > 0) out.push_back({t, v});
  }
  return out;
}

std::vector<TChartPoint> TFlowAssessment::Curve(const TReturnPeriodFit& fit) const {
  std::vector<TChartPoint> out;
  // Computing k/10 avoids the rounding error that summing 0.1 would build up. Y = 28 gives 840
  // points from 0.1 to 84 years, the same range as LimitLine.
  for (int k = 1; k <= 30 * Years; ++k) {
    const double t = k / 10.0;
    out.push_back({t, fit.At(t)});
  }
  return out;
}

std::array<TChartPoint, 2> TFlowAssessment::LimitLine() const {
  return {TChartPoint{0, HQ2pnat}, TChartPoint{3.0 * Years, HQ2pnat}};
}

TFlowAssessment AssessFlow(TDataModule2& store, const TAssessPoint& point,
                           const TAssessPeriod& period) {
  const TFlowAssessment a =
      ComputeFlow(store.Table("CDSESTEreignisse"), point.Name, period.Years, point.HQ2pnat);
  // The report row is added before the CDSHDAbfluss row.
  if (a.Violated) AddViolation(store, point.Name, "Abfluss");
  // OK holds Violated itself, so true, together with OKS "*", marks a violated point. A and B are
  // the intercept and slope of the MAXQ fit.
  TRowWriter(store.Table("CDSHDAbfluss"))
      .S("Element", point.Name)
      .F("MNQ", point.MNQ)
      .F("HQ1pnat", point.HQ1pnat)
      .F("HQ2pnat", point.HQ2pnat)
      .F("HQ1vorh", a.HQ1vorh)
      .F("HQ2vorh", a.HQ2vorh)
      .F("QE1vorh", a.QE1vorh)
      .F("QE2vorh", a.QE2vorh)
      .F("A", a.MaxQ.Intercept)
      .F("B", a.MaxQ.Slope)
      .B("OK", a.Violated)
      .S("OKS", a.Violated ? "*" : "");
  return a;
}

TFlowAssessment RedrawFlow(const TDataModule2& store, std::string_view name) {
  // Without a stored row for the point, the allowed flood is 0.
  double hq2pnat = 0;
  const TTable& flow = store.Table("CDSHDAbfluss");
  const int iElement = flow.FieldIndex("Element");
  const int iHQ2 = flow.FieldIndex("HQ2pnat");
  for (const TRecord& row : flow.Rows()) {
    if (Text(row, iElement) == name) {
      hq2pnat = Number(row, iHQ2);
      break;
    }
  }
  // The period is taken from the report, because the balance dates are not available here.
  return ComputeFlow(store.Table("CDSESTEreignisse"), name, StoredAssessPeriod(store).Years,
                     hq2pnat);
}

// --- quality ---------------------------------------------------------------------------------

std::string_view ParameterName(TQualityParameter p) {
  // These texts serve both as the stored Parameter values and as the report's second text, and
  // StoredQualityRow matches on them.
  switch (p) {
    case TQualityParameter::O2:
      return "O2";
    case TQualityParameter::NH3:
      return "NH3";
    case TQualityParameter::AFS:
      return "AFS";
  }
  return {};
}

double TLimitTable::Mean(int j, double hours) const {
  // at() throws std::out_of_range for j outside 0..2. Example for O2 Tiefland class 0 over 2 h:
  // 4.0 − 60/(60·2) = 3.5 mg/l.
  const TLimitClass& c = Classes.at(static_cast<std::size_t>(j));
  return c.B + Sign * SafeDivide(c.A, 60 * hours);
}

namespace {

// Each class is {E, B, A}. The B of class 2 differs in every table (5, 7, 8, 0.02, 0.004), and
// LimitTableFromG8 uses this to tell the tables apart.
const TLimitTable kO2Tiefland{{{{2.5, 4.0, 60}, {3.0, 4.5, 60}, {4.0, 5.0, 30}}}, -1};
const TLimitTable kO2Mittelgebirge{{{{2.5, 5.0, 60}, {4.0, 6.0, 60}, {5.0, 7.0, 60}}}, -1};
const TLimitTable kO2Laichgewaesser{{{{2.5, 5.0, 60}, {4.0, 6.0, 60}, {5.0, 8.0, 120}}}, -1};
const TLimitTable kNH3{{{{0.2, 0.1, 3.0}, {0.15, 0.04, 3.6}, {0.1, 0.02, 1.2}}}, 1};
const TLimitTable kNH3Laichgewaesser{{{{0.2, 0.1, 3.0}, {0.15, 0.02, 1.2}, {0.1, 0.004, 0.96}}},
                                     1};

// Tolerance for comparing a stored G8 with the table values.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

TLimitTable LimitTable(TQualityParameter p, int lage, bool salmoniden) {
  if (p == TQualityParameter::O2) {
    // For LAGE 0 the Tiefland table applies whether or not Salmoniden is set; every other LAGE
    // chooses by Salmoniden.
    if (lage == 0) return kO2Tiefland;
    return salmoniden ? kO2Laichgewaesser : kO2Mittelgebirge;
  }
  // Any parameter other than O2, AFS included, gets an NH3 table.
  return salmoniden ? kNH3Laichgewaesser : kNH3;
}

TLimitTable LimitTableFromG8(TQualityParameter p, double g8) {
  // The exact table values are tried first, in this order.
  if (Near(g8, 5)) return kO2Tiefland;
  if (Near(g8, 7)) return kO2Mittelgebirge;
  if (Near(g8, 8)) return kO2Laichgewaesser;
  if (Near(g8, 0.02)) return kNH3;
  if (Near(g8, 0.004)) return kNH3Laichgewaesser;
  // A value at or below 0.001, such as the 0 used when no row is stored, yields all-zero classes
  // with the parameter's sign.
  if (g8 <= 0.001) {
    TLimitTable zeros;
    zeros.Sign = p == TQualityParameter::O2 ? -1 : 1;
    return zeros;
  }
  // Any other value picks one of the NH3 tables by whether it is at most 0.01, whatever the
  // parameter.
  return g8 <= 0.01 ? kNH3Laichgewaesser : kNH3;
}

double AfsLimitConcentration(bool salmoniden) { return salmoniden ? 20 : 30; }

TQualityAssessment AssessQuality(TDataModule2& store, const TAssessPoint& point,
                                 const TAssessPeriod& period, TQualityParameter p) {
  TTable& out = store.Table("CDSHDAuswertung");
  if (p == TQualityParameter::AFS) {
    TQualityAssessment a = ComputeAfs(store.Table("CDSFrachtenGewaesser"), point.Name,
                                      AfsLimitConcentration(point.Salmoniden));
    // Only the long-term mean concentration decides; single years do not.
    a.Violated = a.MeanConcentration > a.LimitConcentration;
    if (a.Violated) AddViolation(store, point.Name, "AFS");
    // G3 and G8 both hold the limit concentration, and RedrawQuality reads G3 back. E1 and E3 are
    // the mean load and the mean concentration.
    TRowWriter(out)
        .S("Element", point.Name)
        .S("Parameter", "AFS")
        .F("G1", a.LoadLimit)
        .F("G2", 15)
        .F("G3", a.LimitConcentration)
        .F("G4", 0)
        .F("G5", 0)
        .F("G6", 0)
        .F("G7", 0)
        .F("G8", a.LimitConcentration)
        .F("G9", 0)
        .F("E1", a.MeanLoad)
        .F("E2", 0)
        .F("E3", a.MeanConcentration);
    return a;
  }

  TQualityAssessment a = ComputeEventQuality(store.Table("CDSESTEreignisse"), point.Name, p,
                                             LimitTable(p, point.LAGE, point.Salmoniden));
  // The counts over the whole period are compared with the allowed numbers.
  for (int j = 0; j < 3; ++j) {
    if (a.ExtremeCounts[j] > kAllowedExtremeExceedances[j] ||
        a.MeanCounts[j] > kAllowedMeanExceedances[j]) {
      a.Violated = true;
    }
  }
  TRowWriter row(out);
  row.S("Element", point.Name).S("Parameter", ParameterName(p));
  for (int j = 0; j < 3; ++j) {
    const TLimitClass& c = a.Limits.Classes[j];
    // Class j fills the G, E and M columns 3j+1 to 3j+3. For example, class 2 writes its B to G8,
    // the column LimitTableFromG8 later reads.
    row.F(fmt::format("G{}", 3 * j + 1), c.E)
        .F(fmt::format("G{}", 3 * j + 2), c.B)
        .F(fmt::format("G{}", 3 * j + 3), c.A);
    row.F(fmt::format("E{}", 3 * j + 1), a.ExtremeCounts[j])
        .F(fmt::format("E{}", 3 * j + 2), SafeDivide(a.ExtremeCounts[j], period.ExactYears))
        .F(fmt::format("E{}", 3 * j + 3), kAllowedExtremeExceedances[j]);
    row.F(fmt::format("M{}", 3 * j + 1), a.MeanCounts[j])
        .F(fmt::format("M{}", 3 * j + 2), SafeDivide(a.MeanCounts[j], period.ExactYears))
        .F(fmt::format("M{}", 3 * j + 3), kAllowedMeanExceedances[j]);
  }
  // Unlike in the AFS branch, here the report row follows the stored row.
  if (a.Violated) AddViolation(store, point.Name, ParameterName(p));
  return a;
}

TQualityAssessment RedrawQuality(const TDataModule2& store, std::string_view name,
                                 TQualityParameter p) {
  const TTable& stored = store.Table("CDSHDAuswertung");
  const TRecord* row = StoredQualityRow(store, name, p);
  if (p == TQualityParameter::AFS) {
    // Without a stored row, the AFS limit is 30 mg/l.
    const double cLim = row ? Number(*row, stored.FieldIndex("G3")) : AfsLimitConcentration(false);
    return ComputeAfs(store.Table("CDSFrachtenGewaesser"), name, cLim);
  }
  // Without a stored row, g8 is 0, which gives the all-zero limit table.
  const double g8 = row ? Number(*row, stored.FieldIndex("G8")) : 0;
  return ComputeEventQuality(store.Table("CDSESTEreignisse"), name, p, LimitTableFromG8(p, g8));
}

void AssessReceivingWater(TDataModule2& store, const TAssessPoint& point,
                          const TAssessPeriod& period) {
  // Rows and report rows are appended in this order: flow, then O2, NH3 and AFS.
  AssessFlow(store, point, period);
  for (TQualityParameter p :
       {TQualityParameter::O2, TQualityParameter::NH3, TQualityParameter::AFS}) {
    AssessQuality(store, point, period, p);
  }
}

}  // namespace lomira
