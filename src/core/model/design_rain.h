// Design rain rows (rain intensity by duration) and the program's table of named rows.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text.h"

namespace lomira {

// The 18 tabulated durations of a design rain row, minutes.
inline constexpr std::array<double, 18> kRainDurations = {
    5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 540, 720, 1080, 1440, 2880, 4320};

// One design rain row: a name, the frequency n and the intensities for kRainDurations.
struct TSpenden {
  std::string Name;
  double n = 1;                // frequency, 1/a
  std::array<double, 18> R{};  // rain intensities, l/(s·ha), in the order of kRainDurations

  // The 15-minute intensity, l/(s·ha).
  double R15() const { return R[2]; }

  bool operator==(const TSpenden&) const = default;
};

// Rain intensity in l/(s·ha) of a row for a duration d in minutes: the 15-minute value for
// d <= 15 (and for a d that is no number), the 4320-minute value for d >= 4320, otherwise
// linear between the neighbouring tabulated durations.
double RainIntensity(const TSpenden& row, double d);

// Working row of the peak runoff-coefficient table for the 15-minute intensity of the design
// rain: base values a1..a5 and slopes s1..s5 (per paving degree), interpolated between the
// tabulated intensities 75, 100, 130, 180 and 225 l/(s·ha) (the first row up to 75, the
// last from 225 on).
struct TAbflussbeiwerte {
  std::array<double, 5> a{};
  std::array<double, 5> s{};

  static TAbflussbeiwerte ForR15(double r15);
  // Peak runoff coefficient for the paving degree b (%) and the slope group ngm (limited to
  // 1..4, interpolated between the groups).
  double PSI(double b, double ngm) const;
};

// A computed row after Reinhold: r(D) = 3800 / (D + 9) · (n^(−1/4) − 0.3684); for n = 1 the
// 15-minute value is set to exactly 100.
TSpenden ReinholdRow(std::string name, double n);

// The program's rain table: the ordered named design rain rows. Names are found without
// regard to case; the first row found wins.
class TKostraList {
 public:
  // The six built-in rows, in this order: "Reinhold (n=1,0)", "Reinhold (n=0,1)",
  // "Reinhold (n=0,2)", "Reinhold (n=0,5)", "Muster A138 (n=0,1)", "Muster A138 (n=0,2)".
  static TKostraList BuiltIn();

  // Appends a row from a name, n and the 18 intensities.
  void Add(std::string name, double n, const std::array<double, 18>& intensities);
  void Add(TSpenden row) { rows_.push_back(std::move(row)); }
  // Replaces all rows.
  void ReplaceAll(std::vector<TSpenden> rows) { rows_ = std::move(rows); }

  int Count() const { return static_cast<int>(rows_.size()); }
  // Row i (0-based); outside the range a programming error (std::out_of_range).
  const TSpenden& Item(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
  const std::vector<TSpenden>& Rows() const { return rows_; }

  // The first row whose name equals name without regard to case, or nullptr.
  const TSpenden* Find(std::string_view name) const;
  // Position of that row, or -1.
  int IndexOf(std::string_view name) const;
  // The row of that name, or the error "Die Regenreihe \"…\" ist nicht vorhanden.".
  TResult<TSpenden> Row(std::string_view name) const;
  // Frequency n of the named row.
  TResult<double> Frequency(std::string_view name) const;
  // Intensities of the named row.
  TResult<std::array<double, 18>> Intensities(std::string_view name) const;

 private:
  std::vector<TSpenden> rows_;
};


}  // namespace lomira
