/*
 * Tests the assessment of receiving waters: counting the balance period, fitting flows to return
 * periods, judging flow and O2, NH3 and AFS against limit tables, and the recorder that writes
 * river events during a run. Most tests fill the tables CDSESTEreignisse or CDSFrachtenGewaesser
 * of a TDataModule2 directly and call an assessment function. They then read back the rows it
 * writes to CDSHDAbfluss, CDSHDAuswertung and CDSReport. The Redraw functions read the stored rows
 * again and must write nothing.
 */
#include "simulation/assessment.h"

// The discharge point's class name is the name of GoogleTest's test macro: name it before
// the macro exists.
#include "model/discharge_point.h"
namespace lomira {
using TDischargePoint = TEST;
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

// Unwraps the encoded date with value(), so the arguments must form a valid date.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return EncodeDateTime(year, month, day, hour, minute, 0).value();
}

// Reads a numeric field as double whether it is stored as double or int32; any other content gives
// NaN, which fails every comparison in the checks.
double Num(const TTable& t, const TRecord& r, std::string_view field) {
  const TValue& v = r.values[t.FieldIndex(field)];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return std::nan("");
}

// True only when the field holds monostate, that is, when it was never set.
bool IsEmpty(const TTable& t, const TRecord& r, std::string_view field) {
  return std::holds_alternative<std::monostate>(r.values[t.FieldIndex(field)]);
}

// A hand-made river-event row: name, duration (h), flows (l/s), O2 and NH3 (mg/l).
struct TEventRow {
  std::string name;
  // The defaults of 1 h, O2 at 9 mg/l and NH3 at 0 keep an unset value far from the limits used in
  // these tests.
  double dauer = 1, maxQ = 0, qe = 0, minO2 = 9, medO2 = 9, maxNH3 = 0, medNH3 = 0;
};

// Appends one record to CDSESTEreignisse per row; the results of the setters are ignored.
void AddEvents(TDataModule2& store, const std::vector<TEventRow>& rows) {
  TTable& t = store.Table("CDSESTEreignisse");
  for (const TEventRow& e : rows) {
    t.Append();
    (void)t.SetString("Name", e.name);
    (void)t.SetFloat("Dauer", e.dauer);
    (void)t.SetFloat("MAXQ", e.maxQ);
    (void)t.SetFloat("QE", e.qe);
    (void)t.SetFloat("MinO2", e.minO2);
    (void)t.SetFloat("MedO2_kurz", e.medO2);
    (void)t.SetFloat("MaxNH3", e.maxNH3);
    (void)t.SetFloat("MedNH3_kurz", e.medNH3);
    // Each row is opened with Append and closed with Post before the next one starts.
    t.Post();
  }
}

// Counts CDSReport rows whose first three columns are the point name, the parameter and the text
// Anforderungen verletzt; get_if skips rows whose first two columns hold no string.
int ReportRows(const TDataModule2& store, const std::string& name, const std::string& what) {
  const TTable& t = store.Table("CDSReport");
  int n = 0;
  for (const TRecord& r : t.Rows()) {
    if (std::get_if<std::string>(&r.values[0]) && std::get<std::string>(r.values[0]) == name &&
        std::get_if<std::string>(&r.values[1]) && std::get<std::string>(r.values[1]) == what &&
        std::get<std::string>(r.values[2]) == "Anforderungen verletzt") {
      ++n;
    }
  }
  return n;
}

// HQ1pnat is derived as hq2pnat / 1.1, so 110 gives 100; lage and salmoniden choose the limit
// tables in the quality tests.
TAssessPoint Point(std::string name, double hq2pnat, int lage = 0, bool salmoniden = false) {
  TAssessPoint p;
  p.Name = std::move(name);
  p.MNQ = 50;
  p.HQ1pnat = hq2pnat / 1.1;
  p.HQ2pnat = hq2pnat;
  p.LAGE = lage;
  p.Salmoniden = salmoniden;
  return p;
}

// --- period ----------------------------------------------------------------------------------

TEST(AssessPeriod, CountsWholeYearsOfTheBalancePeriod) {
  struct TCase {
    const char* label;
    TDateTime start, end;
    int years;
    double exact;
  };
  // The cases show that a period one day short of 28 whole years still counts 28. Two days short
  // of two years counts only 1, and 200 days also count as 1. ExactYears is always days / 365.25.
  const TCase cases[] = {
      {"1993 to 2020", At(1993, 1, 1), At(2021, 1, 1), 28, 28},
      {"ending at 00:00 of 31.12.2020", At(1993, 1, 1), At(2020, 12, 31), 28, 10226 / 365.25},
      {"two years without a leap day", At(1997, 1, 1), At(1999, 1, 1), 2, 730 / 365.25},
      {"ten years", At(2001, 1, 1), At(2011, 1, 1), 10, 3652 / 365.25},
      {"two days short of two years", At(1997, 1, 1), At(1998, 12, 30), 1, 728 / 365.25},
      {"200 days", At(2003, 1, 1), At(2003, 7, 20), 1, 200 / 365.25},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TAssessPeriod p = AssessPeriod(c.start, c.end);
    EXPECT_EQ(p.Years, c.years);
    EXPECT_DOUBLE_EQ(p.ExactYears, c.exact);
  }
}

// The two-digit report dates are not used: the 10227 days give 28 years, and a store with no
// report gives 1.
TEST(AssessPeriod, StoredResultsUseTheBalanceDaysNotTheTwoDigitDates) {
  TDataModule2 store;
  store.AddReport("Bilanzierungsbeginn", "01.01.93 00:00:00");
  store.AddReport("Bilanzierungsende", "01.01.21 00:00:00");
  store.AddReport("Bilanzierungsdauer", "10227 Tage");
  EXPECT_EQ(StoredAssessPeriod(store).Years, 28);

  TDataModule2 empty;
  EXPECT_EQ(StoredAssessPeriod(empty).Years, 1);
}

// --- flow ------------------------------------------------------------------------------------

TEST(FitReturnPeriods, UsesTheLargestThreeValuesPerYear) {
  // 12 events in 10 years: all 12 at T_i = 13/i * 10/12, placed on 80 + 25 ln T (shuffled).
  std::vector<double> values;
  // Twelve values are pushed in an order that is not sorted, so the fit has to rank them itself;
  // rank i gets T = (12 + 1) / i × 10 / 12.
  for (int i = 12; i >= 1; i -= 2) values.push_back(80 + 25 * std::log(13.0 / i * 10 / 12));
  for (int i = 11; i >= 1; i -= 2) values.push_back(80 + 25 * std::log(13.0 / i * 10 / 12));
  const TReturnPeriodFit fit = FitReturnPeriods(values, 10);
  ASSERT_EQ(fit.Values.size(), 12u);
  // The largest value has T = 13 × 10 / 12 ≈ 10.83, and the smallest has 13 / 12 × 10 / 12 ≈ 0.90.
  EXPECT_DOUBLE_EQ(fit.ReturnPeriods[0], 13.0 * 10 / 12);
  EXPECT_DOUBLE_EQ(fit.ReturnPeriods[11], 13.0 / 12 * 10 / 12);
  // Because every value lies exactly on 80 + 25 ln T, the fit gives back slope 25 and intercept
  // 80, and At(2) = 80 + 25 × 0.693 ≈ 97.33.
  EXPECT_NEAR(fit.Slope, 25, 1e-9);
  EXPECT_NEAR(fit.Intercept, 80, 1e-9);
  EXPECT_NEAR(fit.At(2), 80 + 25 * std::log(2.0), 1e-9);

  // 50 events in 10 years: the 30 largest.
  std::vector<double> many;
  // 50 values in 10 years exceed three per year, so only the 30 largest, 50 down to 21, are
  // fitted.
  for (int i = 1; i <= 50; ++i) many.push_back(i);
  const TReturnPeriodFit top = FitReturnPeriods(many, 10);
  ASSERT_EQ(top.Values.size(), 30u);
  EXPECT_EQ(top.Values.front(), 50);
  EXPECT_EQ(top.Values.back(), 21);

  // With no values, the fitted line is zero.
  const TReturnPeriodFit none = FitReturnPeriods({}, 10);
  EXPECT_EQ(none.Intercept, 0);
  EXPECT_EQ(none.Slope, 0);
}

TEST(AssessFlow, WritesTheViolatedRowOnlyWhenTheAllowedFloodIsExceeded) {
  // One year: the three events at T = 4/3, 2/3, 4/9 lie on MAXQ = 200 + 100 ln T and
  // QE = 40 + 10 ln T, so HQ1vorh = 200 and QE1vorh = 40.
  const double t[] = {4.0 / 3, 2.0 / 3, 4.0 / 9};
  std::vector<TEventRow> rows;
  for (double ti : t) {
    // The three events rank 1, 2 and 3 in one year: T = 4 / i × 1 / 3, which gives 4/3, 2/3 and
    // 4/9.
    rows.push_back({"Fluss", 1, 200 + 100 * std::log(ti), 40 + 10 * std::log(ti)});
  }
  // The Bach row belongs to another point and must not enter the fit for Fluss.
  rows.push_back({"Bach", 1, 5000, 5000});  // another discharge point

  struct TCase {
    const char* label;
    bool withEvents;
    double hq2pnat;
    bool violated;
    double hq1vorh;
  };
  // A violation needs HQ1vorh 200 above HQ2pnat: 150 fails and 250 passes. Without events, HQ1vorh
  // is 0.
  const TCase cases[] = {
      {"HQ1vorh below HQ2pnat", true, 250, false, 200},
      {"HQ1vorh above HQ2pnat", true, 150, true, 200},
      {"no events", false, 100, false, 0},
  };
  // One year of 365 days keeps all three events, since three per year are allowed.
  const TAssessPeriod oneYear = AssessPeriodOfDays(365);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TDataModule2 store;
    if (c.withEvents) AddEvents(store, rows);
    const TFlowAssessment a = AssessFlow(store, Point("Fluss", c.hq2pnat), oneYear);
    EXPECT_EQ(a.Violated, c.violated);
    EXPECT_EQ(ReportRows(store, "Fluss", "Abfluss"), c.violated ? 1 : 0);
    // CDSReport receives nothing but the violation row.
    EXPECT_EQ(store.Table("CDSReport").TotalCount(), c.violated ? 1 : 0);

    const TTable& flow = store.Table("CDSHDAbfluss");
    // A CDSHDAbfluss row is written even when there are no events.
    ASSERT_EQ(flow.TotalCount(), 1);
    const TRecord& r = flow.Row(0);
    EXPECT_EQ(std::get<std::string>(r.values[flow.FieldIndex("Element")]), "Fluss");
    EXPECT_NEAR(Num(flow, r, "HQ1vorh"), c.hq1vorh, 1e-9);
    // Column A holds the intercept, that is, the flow at T = 1, so it equals HQ1vorh.
    EXPECT_NEAR(Num(flow, r, "A"), c.hq1vorh, 1e-9);
    EXPECT_DOUBLE_EQ(Num(flow, r, "HQ2pnat"), c.hq2pnat);
    EXPECT_DOUBLE_EQ(Num(flow, r, "MNQ"), 50);
    // OK is true when the point is violated, and OKS then carries the mark *.
    EXPECT_EQ(std::get<bool>(r.values[flow.FieldIndex("OK")]), c.violated);
    if (c.violated) {
      EXPECT_EQ(std::get<std::string>(r.values[flow.FieldIndex("OKS")]), "*");
    } else {
      EXPECT_TRUE(IsEmpty(flow, r, "OKS"));
    }
    if (c.withEvents) {
      EXPECT_NEAR(Num(flow, r, "B"), 100, 1e-9);
      // B is the slope, 100; HQ2vorh is the fit at T = 2: 200 + 100 × 0.693 ≈ 269.3.
      EXPECT_NEAR(Num(flow, r, "HQ2vorh"), 200 + 100 * std::log(2.0), 1e-9);
      EXPECT_NEAR(Num(flow, r, "QE1vorh"), 40, 1e-9);
      EXPECT_NEAR(Num(flow, r, "QE2vorh"), 40 + 10 * std::log(2.0), 1e-9);
    }

    // Redrawing from the stored tables gives the same fit and writes nothing.
    const int before = flow.TotalCount();
    // RedrawFlow refits from the stored rows; the unchanged row count shows that it writes
    // nothing.
    const TFlowAssessment again = RedrawFlow(store, "Fluss");
    EXPECT_NEAR(again.HQ1vorh, a.HQ1vorh, 1e-9);
    EXPECT_DOUBLE_EQ(again.HQ2pnat, c.hq2pnat);
    EXPECT_EQ(flow.TotalCount(), before);
  }
}

// --- O2 and NH3 ------------------------------------------------------------------------------

TEST(AssessQuality, CountsEventsBeyondTheLimitsOfEachFrequencyClass) {
  // Lowland O2 at D = 1 h: mean limits L = 4 − 1 = 3, 4.5 − 1 = 3.5, 5 − 0.5 = 4.5; extreme
  // limits 2.5, 3, 4. Upland: L = 4, 5, 6; E = 2.5, 4, 5. Upland spawning water: class 2
  // L = 8 − 2 = 6, E = 5. NH3 at D = 2 h: L = 0.125, 0.07, 0.03; E = 0.2, 0.15, 0.1.
  struct TCase {
    const char* label;
    TQualityParameter p;
    int lage;
    bool salmoniden;
    int repeat;
    TEventRow event;
    std::array<int, 3> extremes, means;
    bool violated;
  };
  // A value equal to a limit does not count. For O2, values below a limit count: in the first
  // case, extreme 3.0 is only below the class-2 limit 4, and mean 3.0 is below 3.5 and 4.5. For
  // upland O2, four class-1 events in one year pass and five fail. For NH3, the extreme 0.12
  // exceeds only 0.1, and the mean 0.2 exceeds all three mean limits.
  const TCase cases[] = {
      {"O2 on the limits does not count", TQualityParameter::O2, 0, false, 1,
       {"Fluss", 1, 0, 0, 3.0, 3.0}, {0, 0, 1}, {0, 1, 1}, false},
      {"O2 one class-0 extreme fails", TQualityParameter::O2, 0, false, 1,
       {"Fluss", 1, 0, 0, 2.4, 9.0}, {1, 1, 1}, {0, 0, 0}, true},
      {"O2 one class-0 mean fails", TQualityParameter::O2, 0, false, 1,
       {"Fluss", 1, 0, 0, 9.0, 2.9}, {0, 0, 0}, {1, 1, 1}, true},
      {"O2 upland, four class-1 events pass", TQualityParameter::O2, 1, false, 4,
       {"Fluss", 1, 0, 0, 3.5, 4.5}, {0, 4, 4}, {0, 4, 4}, false},
      {"O2 upland, five class-1 events fail", TQualityParameter::O2, 1, false, 5,
       {"Fluss", 1, 0, 0, 3.5, 4.5}, {0, 5, 5}, {0, 5, 5}, true},
      {"O2 upland spawning water", TQualityParameter::O2, 1, true, 1,
       {"Fluss", 1, 0, 0, 4.9, 5.5}, {0, 0, 1}, {0, 0, 1}, false},
      {"NH3 above every mean limit", TQualityParameter::NH3, 0, false, 1,
       {"Fluss", 2, 0, 0, 9, 9, 0.12, 0.2}, {0, 0, 1}, {1, 1, 1}, true},
      {"NH3 spawning water", TQualityParameter::NH3, 0, true, 1,
       {"Fluss", 2, 0, 0, 9, 9, 0.05, 0.02}, {0, 0, 0}, {0, 0, 1}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TDataModule2 store;
    // repeat copies of the same event stand for events in the one year.
    AddEvents(store, std::vector<TEventRow>(static_cast<std::size_t>(c.repeat), c.event));
    // With O2 at 0, the Bach row would fail every class if it were counted for Fluss.
    AddEvents(store, {{"Bach", 1, 0, 0, 0.0, 0.0, 9, 9}});  // another point, far beyond
    const TQualityAssessment a =
        AssessQuality(store, Point("Fluss", 100, c.lage, c.salmoniden), AssessPeriodOfDays(365), c.p);
    EXPECT_EQ(a.ExtremeCounts, c.extremes);
    EXPECT_EQ(a.MeanCounts, c.means);
    EXPECT_EQ(a.Violated, c.violated);
    // Extremes holds one entry for each event of Fluss only.
    EXPECT_EQ(a.Extremes.size(), static_cast<std::size_t>(c.repeat));
    const std::string what = c.p == TQualityParameter::O2 ? "O2" : "NH3";
    EXPECT_EQ(ReportRows(store, "Fluss", what), c.violated ? 1 : 0);
    // Exactly one CDSHDAuswertung row is written per call, violated or not.
    EXPECT_EQ(store.Table("CDSHDAuswertung").TotalCount(), 1);
  }
}

TEST(AssessQuality, RowHoldsLimitsCountsAndYearlyFrequencies) {
  // Two years (730.5 days): Y_f = 2. Lowland O2, one event at D = 1 h with extreme 2.4
  // (all three classes) and mean 3.2 (classes 1 and 2).
  TDataModule2 store;
  AddEvents(store, {{"Fluss", 1, 0, 0, 2.4, 3.2}});
  AssessQuality(store, Point("Fluss", 100), AssessPeriodOfDays(730.5), TQualityParameter::O2);
  const TTable& t = store.Table("CDSHDAuswertung");
  ASSERT_EQ(t.TotalCount(), 1);
  const TRecord& r = t.Row(0);
  EXPECT_EQ(std::get<std::string>(r.values[t.FieldIndex("Parameter")]), "O2");
  // G holds three values per class, E, B and A of the limit table, so G8 is the B of class 2. In E
  // and M, each class starts with its count and that count per year; for example, class 1 has 1
  // and 1 / 2 = 0.5.
  const double g[] = {2.5, 4.0, 60, 3.0, 4.5, 60, 4.0, 5.0, 30};
  const double e[] = {1, 0.5, 0, 1, 0.5, 4, 1, 0.5, 25};
  const double m[] = {0, 0, 0.5, 1, 0.5, 4, 1, 0.5, 25};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    const std::string n = std::to_string(i + 1);
    EXPECT_DOUBLE_EQ(Num(t, r, std::string("G") + n), g[i]);
    EXPECT_DOUBLE_EQ(Num(t, r, std::string("E") + n), e[i]);
    EXPECT_DOUBLE_EQ(Num(t, r, std::string("M") + n), m[i]);
  }
  // For O2, M10 and OK1 stay unset.
  EXPECT_TRUE(IsEmpty(t, r, "M10"));
  EXPECT_TRUE(IsEmpty(t, r, "OK1"));

  // Redrawing recognises the lowland table by its stored G8 = 5 and counts the same.
  const TQualityAssessment again = RedrawQuality(store, "Fluss", TQualityParameter::O2);
  EXPECT_DOUBLE_EQ(again.Limits.Classes[2].B, 5.0);
  EXPECT_EQ(again.ExtremeCounts, (std::array<int, 3>{1, 1, 1}));
  // The redraw adds no row.
  EXPECT_EQ(t.TotalCount(), 1);
}

TEST(LimitTableFromG8, RecognisesTheStoredTables) {
  struct TCase {
    TQualityParameter p;
    double g8;
    double e0, b2, a2, sign;
  };
  // The stored G8 selects the table: O2 values 5, 7 and 8 give a class-2 B equal to G8, with A of
  // 30, 60 and 120. O2 with 0 gives an all-zero table. For NH3, 0.008 maps to the 0.004 table and
  // 0.5 to the 0.02 table. Sign is −1 for O2 and +1 for NH3.
  const TCase cases[] = {
      {TQualityParameter::O2, 5, 2.5, 5.0, 30, -1},    {TQualityParameter::O2, 7, 2.5, 7.0, 60, -1},
      {TQualityParameter::O2, 8, 2.5, 8.0, 120, -1},   {TQualityParameter::NH3, 0.02, 0.2, 0.02, 1.2, 1},
      {TQualityParameter::NH3, 0.004, 0.2, 0.004, 0.96, 1}, {TQualityParameter::O2, 0, 0, 0, 0, -1},
      {TQualityParameter::NH3, 0.008, 0.2, 0.004, 0.96, 1}, {TQualityParameter::NH3, 0.5, 0.2, 0.02, 1.2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.g8);
    const TLimitTable l = LimitTableFromG8(c.p, c.g8);
    EXPECT_DOUBLE_EQ(l.Classes[0].E, c.e0);
    EXPECT_DOUBLE_EQ(l.Classes[2].B, c.b2);
    EXPECT_DOUBLE_EQ(l.Classes[2].A, c.a2);
    EXPECT_EQ(l.Sign, c.sign);
  }
}

// --- AFS63 -----------------------------------------------------------------------------------

TEST(AssessQuality, AfsMeanConcentrationAgainstTheLimitOfTheRiverType) {
  // Loads rows of "Fluss": two years, the run and the yearly mean. Background share f = 0.5
  // of the BÜ group: in the mean row L_b = 10 kg, Q_b = 1000 m³, L = 40 + 10 = 50 kg,
  // c = 50 / 2000 m³ = 25 mg/l.
  auto fill = [](TDataModule2& store) {
    TTable& t = store.Table("CDSFrachtenGewaesser");
    struct TLoads {
      const char* name;
      const char* jahr;
      double q, afs, qBue, afsBue;
    };
    // Only the year rows 2001 and 2002 of Fluss become Years; the Simulation row and the i.M. mean
    // row are not years, and Bach is another point.
    const TLoads rows[] = {{"Fluss", "2001", 1000, 30, 2000, 20},
                           {"Fluss", "2002", 1000, 50, 2000, 20},
                           {"Bach", "2001", 1, 1000, 0, 0},
                           {"Fluss", "Simulation", 2000, 80, 4000, 40},
                           {"Fluss", "i.M.", 1000, 40, 2000, 20}};
    for (const TLoads& r : rows) {
      t.Append();
      (void)t.SetString("Name", r.name);
      (void)t.SetString("Jahr", r.jahr);
      (void)t.SetFloat("Q", r.q);
      (void)t.SetFloat("AFS", r.afs);
      (void)t.SetFloat("Q_BUE", r.qBue);
      (void)t.SetFloat("AFS_BUE", r.afsBue);
      (void)t.SetFloat("AFS_Vorbelastung", 0.5);
      t.Post();
    }
  };
  struct TCase {
    const char* label;
    bool salmoniden;
    double cLim, loadLimit;
    bool violated;
  };
  // LoadLimit = Q × c / 1000 + factor × L_b: 1000 m³ × 30 mg/l gives 30 kg, plus 2 × 10 kg makes
  // 50. The load of 50 is not above 50, so it passes. Spawning water gives 20 + 13.3 = 33.3 kg and
  // fails.
  const TCase cases[] = {
      {"30 mg/l, factor 2", false, 30, 1000 * 30.0 / 1000 + 2 * 10.0, false},
      {"spawning water: 20 mg/l, factor 1.33", true, 20, 1000 * 20.0 / 1000 + 1.33 * 10.0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TDataModule2 store;
    fill(store);
    const TQualityAssessment a = AssessQuality(store, Point("Fluss", 100, 0, c.salmoniden),
                                               AssessPeriodOfDays(730), TQualityParameter::AFS);
    // The mean load is AFS + f × AFS_BUE = 40 + 0.5 × 20 = 50 kg, and the concentration is 50 kg /
    // (1000 + 0.5 × 2000) m³ = 25 mg/l.
    EXPECT_DOUBLE_EQ(a.MeanLoad, 50);
    EXPECT_DOUBLE_EQ(a.MeanConcentration, 25);
    EXPECT_DOUBLE_EQ(a.LoadLimit, c.loadLimit);
    EXPECT_EQ(a.Violated, c.violated);
    ASSERT_EQ(a.Years.size(), 2u);
    EXPECT_EQ(a.Years[1].Year, 2002);
    // For 2002: 50 + 0.5 × 20 = 60 kg, and 60 kg / 2000 m³ = 30 mg/l.
    EXPECT_DOUBLE_EQ(a.Years[1].Load, 60);
    EXPECT_DOUBLE_EQ(a.Years[1].Concentration, 30);
    EXPECT_EQ(ReportRows(store, "Fluss", "AFS"), c.violated ? 1 : 0);

    const TTable& t = store.Table("CDSHDAuswertung");
    ASSERT_EQ(t.TotalCount(), 1);
    const TRecord& r = t.Row(0);
    EXPECT_EQ(std::get<std::string>(r.values[t.FieldIndex("Parameter")]), "AFS");
    EXPECT_DOUBLE_EQ(Num(t, r, "G1"), c.loadLimit);
    EXPECT_DOUBLE_EQ(Num(t, r, "G2"), 15);
    EXPECT_DOUBLE_EQ(Num(t, r, "G3"), c.cLim);
    EXPECT_DOUBLE_EQ(Num(t, r, "G8"), c.cLim);
    EXPECT_DOUBLE_EQ(Num(t, r, "E1"), 50);
    EXPECT_DOUBLE_EQ(Num(t, r, "E3"), 25);
    // The AFS row leaves E4 and the M fields unset.
    EXPECT_TRUE(IsEmpty(t, r, "E4"));
    EXPECT_TRUE(IsEmpty(t, r, "M1"));

    // The stored row gives the same load limit when redrawn.
    EXPECT_DOUBLE_EQ(RedrawQuality(store, "Fluss", TQualityParameter::AFS).LoadLimit,
                     c.loadLimit);
  }
}

// --- the recorder in a run -------------------------------------------------------------------

// Project node <- discharge point "Fluss" (no rain gauge; the run is only set up).
struct TRiverProject {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TDischargePoint* est = nullptr;

  TRiverProject() {
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* shape = model.AddComponent("EST", "Fluss", 10, 0);
    est = static_cast<TDischargePoint*>(ElementOf(shape));
    est->AE0 = 10;         // km²
    est->SpendeMNQ = 5;    // MNQ = 50 l/s
    est->SpendeHQ1 = 100;  // HQ1pnat = 1000 l/s
    est->X = 0.1;
  }
};

// The order SetPeriod, BuildRunLists, OnRunPrepared sets the run up without running it, so a river
// event can be put on the point by hand.
TEST(TResultRecorder, WritesRiverEventsSixHoursAfterTheirEnd) {
  TRiverProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  ASSERT_TRUE(run.SetPeriod(At(2003, 1, 1), At(2003, 2, 1)));
  run.BuildRunLists();
  recorder.OnRunPrepared(run);
  // Because three rain events exist, the new row gets Nr 3.
  run.Events.resize(3);  // three rain events recorded so far

  TGewaesserereignis event = TGewaesserereignis::StartedAt(At(2003, 1, 5, 10));
  event.End = At(2003, 1, 5, 13, 30);
  event.QE = 120;
  event.EndMinO2 = 4.5;
  event.EndMaxNH3 = 0.05;
  event.EndMaxAFS = 80;
  event.EndSumO2 = 30;
  event.EndSumNH3 = 0.2;
  event.EndSumAFS = 400;
  event.EndCount = 5;
  p.est->RiverEvent = event;

  const TTable& rows = store.Table("CDSESTEreignisse");
  // At 19:25 the end at 13:30 lies 5 h 55 min back, so the event stays open; at 19:30 the six
  // hours are full, the row is written and the event is cleared.
  run.SetClock(DateTimeToSeconds(At(2003, 1, 5, 19, 25)));
  recorder.CloseRiverEvents(run);
  EXPECT_EQ(rows.TotalCount(), 0);
  EXPECT_TRUE(p.est->RiverEvent.has_value());

  run.SetClock(DateTimeToSeconds(At(2003, 1, 5, 19, 30)));
  recorder.CloseRiverEvents(run);
  ASSERT_EQ(rows.TotalCount(), 1);
  EXPECT_FALSE(p.est->RiverEvent.has_value());
  const TRecord& r = rows.Row(0);
  EXPECT_EQ(std::get<std::string>(r.values[rows.FieldIndex("Name")]), "Fluss");
  struct TColumn {
    const char* field;
    double value;
  };
  // HQ1ist = 1000 l/s (no sealed area upstream): MAXQ = 1000 + 120.
  const TColumn columns[] = {
      {"Nr", 3},          {"Start", At(2003, 1, 5, 10)}, {"Ende", At(2003, 1, 5, 13, 30)},
      {"Dauer", 3.5},     {"Klasse", 0},                 {"MAXQ", 1120},
      {"Q", 0},           {"QE", 120},                   {"MinO2", 4.5},
      {"MaxNH3", 0.05},   {"MaxAFS", 80},                {"MedO2_kurz", 6},
      {"MedNH3_kurz", 0.04}, {"MedAFS_kurz", 80},        {"MedO2_mittel", 0},
      {"MedNH3_lang", 0},
  };
  for (const TColumn& c : columns) {
    SCOPED_TRACE(c.field);
    EXPECT_NEAR(Num(rows, r, c.field), c.value, 1e-9);
  }
  // The medium and long AFS means stay unset.
  EXPECT_TRUE(IsEmpty(rows, r, "MedAFS_mittel"));
  EXPECT_TRUE(IsEmpty(rows, r, "MedAFS_lang"));
}

TEST(TResultRecorder, RunWritesRiverEventsAndTheAssessment) {
  // Project node <- "Fluss" <- combined net "Netz" (2 ha sealed) with gauge "R1": 24 mm on
  // 31.12.2002 from 10:00 and 6 mm on 01.01.2003 from 14:00 reach the river.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* gauge = model.AddComponent("REG", "R1", 10, 0);
  static_cast<TREG*>(ElementOf(gauge))->FileName =
      std::string(LOMIRA_TEST_DATA_DIR) + "/simulation/jahreswechsel_5min.REG";
  TCadShape* river = model.AddComponent("EST", "Fluss", 20, 0);
  auto* est = static_cast<TDischargePoint*>(ElementOf(river));
  est->AE0 = 10;
  est->SpendeMNQ = 5;
  est->SpendeHQ1 = 100;
  est->LEN = 1000;
  est->SOLO = 101;
  est->SOLU = 100;
  est->BSO = 2;
  est->HB = 1.5;
  est->BWSP = 5;
  est->KST = 30;
  TCadShape* netShape = model.AddComponent("KEM", "Netz", 30, 0);
  auto* net = static_cast<TKEM*>(ElementOf(netShape));
  net->Areas = {{"Fläche", 4.0, 50, 1.0, 2}};
  net->K = 10;
  netShape->SetParent(river);
  netShape->SetKUE(gauge);
  river->SetParent(node);
  model.Recalculate();

  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(model, recorder);
  // The message of a failed run is streamed into the assertion.
  const auto outcome = run.Run(At(2002, 12, 30), At(2003, 1, 2), {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);

  // Both rain events reached the river and closed six hours after their end.
  const TTable& events = store.Table("CDSESTEreignisse");
  ASSERT_EQ(events.TotalCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TRecord& r = events.Row(i);
    EXPECT_EQ(std::get<std::string>(r.values[events.FieldIndex("Name")]), "Fluss");
    EXPECT_GT(Num(events, r, "QE"), 0);
    // Each row keeps MAXQ = HQ1ist + QE, and Dauer is the date difference in days times 24 hours.
    EXPECT_NEAR(Num(events, r, "MAXQ"), est->HQ1ist() + Num(events, r, "QE"), 1e-9);
    EXPECT_NEAR(Num(events, r, "Dauer"),
                (Num(events, r, "Ende") - Num(events, r, "Start")) * 24, 1e-9);
  }
  // The two events fall on either side of the year change, one before 1 January 2003 and one
  // after.
  EXPECT_LT(Num(events, events.Row(0), "Start"), At(2003, 1, 1));
  EXPECT_GT(Num(events, events.Row(1), "Start"), At(2003, 1, 1));

  // One flow row and three quality rows, after the blank report row.
  EXPECT_EQ(store.Table("CDSHDAbfluss").TotalCount(), 1);
  const TTable& quality = store.Table("CDSHDAuswertung");
  // Row 2 of the three quality rows is AFS.
  ASSERT_EQ(quality.TotalCount(), 3);
  EXPECT_EQ(std::get<std::string>(quality.Row(2).values[quality.FieldIndex("Parameter")]), "AFS");
}

TEST(TResultRecorder, AssessesOverTheRunsOwnPeriod) {
  // A run from 1.1.1993 to 31.12.2020 counts 28 years (Y_f = 10226 days / 365.25), whatever
  // the two-digit years of the report texts could be taken for. 90 river events.
  TRiverProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  // From 1.1.1993 to 31.12.2020 is 10226 days, 27.997 exact years, which counts as 28.
  ASSERT_TRUE(run.SetPeriod(At(1993, 1, 1), At(2020, 12, 31)));
  run.BuildRunLists();
  recorder.OnRunPrepared(run);
  // These report texts are added after OnRunPrepared, and the assessment must still use the run's
  // own period.
  store.AddReport("Bilanzierungsbeginn", "01.01.93 00:00:00");
  store.AddReport("Bilanzierungsende", "31.12.20 00:00:00");

  std::vector<TEventRow> events;
  // MAXQ runs from 1001 to 1090, and each event has an NH3 extreme of 0.16.
  for (int i = 1; i <= 90; ++i) events.push_back({"Fluss", 1, 1000.0 + i, 10, 9, 9, 0.16, 0});
  AddEvents(store, events);
  recorder.AssessReceivingWaters(run);

  // NH3: 90 extremes of 0.16 exceed the class-1 and class-2 limits: 90 / Y_f per year.
  const TTable& t = store.Table("CDSHDAuswertung");
  ASSERT_EQ(t.TotalCount(), 3);
  const TRecord& nh3 = t.Row(1);
  EXPECT_EQ(std::get<std::string>(nh3.values[t.FieldIndex("Parameter")]), "NH3");
  // E4 is the class-1 count, 90, and E5 is the same per year: 90 / 27.997 ≈ 3.21.
  EXPECT_DOUBLE_EQ(Num(t, nh3, "E4"), 90);
  EXPECT_DOUBLE_EQ(Num(t, nh3, "E5"), 90 / (10226 / 365.25));
  EXPECT_EQ(ReportRows(store, "Fluss", "NH3"), 1);
  EXPECT_EQ(ReportRows(store, "Fluss", "O2"), 0);

  // Flow: Y = 28, so the fit takes the 84 largest MAXQ (1090 down to 1007).
  const TTable& f = store.Table("CDSHDAbfluss");
  ASSERT_EQ(f.TotalCount(), 1);
  // HQ2pnat is 1.1 × HQ1pnat, and HQ1pnat is 100 × 10 = 1000 l/s.
  EXPECT_DOUBLE_EQ(Num(f, f.Row(0), "HQ2pnat"), 1100);
  std::vector<double> all;
  for (const TEventRow& e : events) all.push_back(e.maxQ);
  const TReturnPeriodFit fit28 = FitReturnPeriods(all, 28);
  // Three per year for 28 years keeps 84 values; with 27 years only 81 would be kept, which gives
  // another intercept.
  ASSERT_EQ(fit28.Values.size(), 84u);
  EXPECT_DOUBLE_EQ(Num(f, f.Row(0), "HQ1vorh"), fit28.Intercept);
  EXPECT_DOUBLE_EQ(Num(f, f.Row(0), "B"), fit28.Slope);
  EXPECT_NE(fit28.Intercept, FitReturnPeriods(all, 27).Intercept);
}

}  // namespace
}  // namespace lomira
