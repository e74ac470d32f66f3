// Design rain rows and the program's rain table.
#include "model/design_rain.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/text.h"
#include "base/numeric.h"

namespace lomira {

// Finds the first tabulated duration at or above d and interpolates towards its lower neighbour.
// Example: d = 25 stops the loop at k = 4 (30 min); the weight (30 − 25)/(30 − 20) = 0.5 gives the
// mean of R[3] and R[4].
double RainIntensity(const TSpenden& row, double d) {
  if (!(d > 15.0)) return row.R[2];
  if (d >= 4320.0) return row.R[17];
  // Starting at k = 3 is enough: d > 15 here, so the upper neighbour is at least the 20-minute
  // value and k − 1 never falls below the 15-minute entry.
  for (std::size_t k = 3; k < kRainDurations.size(); ++k) {
    if (d <= kRainDurations[k]) {
      const double dk = kRainDurations[k];
      const double dk1 = kRainDurations[k - 1];
      return row.R[k] + (row.R[k - 1] - row.R[k]) * SafeDivide(dk - d, dk - dk1);
    }
  }
  return row.R[17];
}

namespace {

struct TBeiwertZeile {
  double r15;
  std::array<double, 5> a, s;
};

// The rows must stay in ascending r15: ForR15 clamps to the first and last row and scans upward
// for the bracketing pair.
constexpr TBeiwertZeile kBeiwerte[] = {
    {75, {0, 0.1, 0.15, 0.2, 0}, {0.92, 0.84, 0.79, 0.75, 1}},
    {100, {0, 0.1, 0.15, 0.2, 0}, {0.92, 0.84, 0.79, 0.75, 1}},
    {130, {0, 0.15, 0.2, 0.3, 0}, {0.92, 0.8, 0.75, 0.66, 1}},
    {180, {0.1, 0.3, 0.45, 0.55, 0}, {0.85, 0.66, 0.51, 0.42, 1}},
    {225, {0.31, 0.46, 0.6, 0.75, 0}, {0.65, 0.51, 0.37, 0.23, 1}},
};

}  // namespace

// Example: r15 = 115 stops the scan at k = 2 (130), t = (115 − 100)/(130 − 100) = 0.5, so a[1] =
// 0.1 + 0.5·0.05 = 0.125 while s[0] stays 0.92.
TAbflussbeiwerte TAbflussbeiwerte::ForR15(double r15) {
  constexpr std::size_t kLast = std::size(kBeiwerte) - 1;
  // Written negated so that a NaN r15 also takes the first row.
  if (!(r15 > kBeiwerte[0].r15)) return {kBeiwerte[0].a, kBeiwerte[0].s};
  if (r15 >= kBeiwerte[kLast].r15) return {kBeiwerte[kLast].a, kBeiwerte[kLast].s};
  std::size_t k = 1;
  while (r15 > kBeiwerte[k].r15) ++k;
  const TBeiwertZeile& lo = kBeiwerte[k - 1];
  const TBeiwertZeile& hi = kBeiwerte[k];
  const double t = (r15 - lo.r15) / (hi.r15 - lo.r15);
  TAbflussbeiwerte row;
  for (std::size_t i = 0; i < 5; ++i) {
    row.a[i] = lo.a[i] + t * (hi.a[i] - lo.a[i]);
    row.s[i] = lo.s[i] + t * (hi.s[i] - lo.s[i]);
  }
  return row;
}

// Example with the first table row, b = 40 and ngm = 2.5: i = 2, f = 0.1 + 0.84·0.4 = 0.436, g =
// 0.15 + 0.79·0.4 = 0.466, result 0.436 + 0.5·0.03 = 0.451. A non-finite ngm counts as group 1.
double TAbflussbeiwerte::PSI(double b, double ngm) const {
  const double group = std::isfinite(ngm) ? std::clamp(ngm, 1.0, 4.0) : 1.0;
  const int i = static_cast<int>(group);  // 1..4; the table's columns are 1-based
  const double f = a[i - 1] + s[i - 1] * b / 100.0;
  const double g = a[i] + s[i] * b / 100.0;
  return f + (group - i) * (g - f);
}

TSpenden ReinholdRow(std::string name, double n) {
  TSpenden row;
  row.Name = std::move(name);
  row.n = n;
  // For n = 1 the factor is 0.6316 and the 15-minute value 3800/24·0.6316 ≈ 100.005; the exact 100
  // set below replaces it, and only when n equals 1.0 exactly.
  const double factor = std::pow(n, -0.25) - 0.3684;
  for (std::size_t k = 0; k < kRainDurations.size(); ++k)
    row.R[k] = 3800.0 / (kRainDurations[k] + 9.0) * factor;
  if (n == 1.0) row.R[2] = 100.0;
  return row;
}

TKostraList TKostraList::BuiltIn() {
  TKostraList list;
  list.Add(ReinholdRow("Reinhold (n=1,0)", 1.0));
  list.Add(ReinholdRow("Reinhold (n=0,1)", 0.1));
  list.Add(ReinholdRow("Reinhold (n=0,2)", 0.2));
  list.Add(ReinholdRow("Reinhold (n=0,5)", 0.5));
  list.Add("Muster A138 (n=0,1)", 0.1,
           {398.3, 238, 176.4, 142.7, 106, 78.8, 63.9, 47.7, 38.8, 28.9, 23.5, 17.5, 13.1, 10.6,
            7.7, 6.2, 3.4, 2.6});
  list.Add("Muster A138 (n=0,2)", 0.2,
           {338.3, 204.6, 152.6, 124, 92.6, 69.2, 56.4, 42, 34.1, 25.4, 20.7, 15.4, 11.5, 9.3, 6.8,
            5.5, 3, 2.3});
  return list;
}

// Duplicate names are not refused; Find and IndexOf keep returning the earlier row.
void TKostraList::Add(std::string name, double n, const std::array<double, 18>& intensities) {
  rows_.push_back(TSpenden{std::move(name), n, intensities});
}

const TSpenden* TKostraList::Find(std::string_view name) const {
  for (const TSpenden& row : rows_)
    if (SameTextIgnoringCase(row.Name, name)) return &row;
  return nullptr;
}

int TKostraList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (SameTextIgnoringCase(rows_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

TResult<TSpenden> TKostraList::Row(std::string_view name) const {
  if (const TSpenden* row = Find(name)) return *row;
  return Fehler(TFehlerKind::Reference, "Die Regenreihe \"" + std::string(name) + "\" ist nicht vorhanden.");
}

TResult<double> TKostraList::Frequency(std::string_view name) const {
  return Row(name).map([](const TSpenden& row) { return row.n; });
}

TResult<std::array<double, 18>> TKostraList::Intensities(std::string_view name) const {
  return Row(name).map([](const TSpenden& row) { return row.R; });
}

}  // namespace lomira
