// Dry-weather daily hydrographs and infiltration-water annual hydrographs.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lomira {

// A sewage daily hydrograph: factor on the daily mean per hour of day 0..23 (sum 24).
struct TSWGanglinie {
  std::string Name;
  std::array<double, 24> H{};  // H[h]: Qs(h) / Qs24
};

// An infiltration-water annual hydrograph: factor on the yearly mean per month (sum 12).
struct TFWGanglinie {
  std::string Name;
  std::array<double, 12> H{};  // H[month − 1]: QF(month) / QF(year)
};

// Longest name of a hydrograph, characters (the field width of the hydrograph tables).
inline constexpr std::size_t kGanglinienNameLength = 32;

// Checks that factors sum to their count (24 per day, 12 per year) within 0.01; otherwise the
// message "Die Gangliniensumme (24,1) ist ungleich 24" with both numbers in the shortest
// general form.
TResult<void> CheckFactorSum(std::span<const double> factors);

// An ordered list of hydrographs; nets refer to an entry by its 0-based position, so entries
// are only ever appended: removing or reordering one would change the hydrograph of every net
// that refers to a later position.
template <typename TEntry>
class TGanglinien {
 public:
  static constexpr int kFactorCount = static_cast<int>(std::tuple_size_v<decltype(TEntry::H)>);

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count(); }
  // Entry i; outside the range a programming error (std::out_of_range).
  const TEntry& Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  const std::vector<TEntry>& Items() const { return items_; }
  void Append(TEntry entry) { items_.push_back(std::move(entry)); }
  void Clear() { items_.clear(); }

  // Position of the first entry whose name equals name without regard to case, or -1.
  int IndexOf(std::string_view name) const;
  // Checks a new hydrograph as the editor does, in this order: the factor sum
  // (CheckFactorSum); a name that is not empty after trimming blanks ("Sie müssen der
  // Ganglinie einen Namen geben."); no entry of that name without regard to case ("Eine
  // Ganglinie mit diesem Namen existiert bereits."). The name is compared trimmed and cut
  // to kGanglinienNameLength characters, as it would be stored.
  TResult<void> CheckNew(std::string_view name, std::span<const double> factors) const;
  // CheckNew, then appends the entry with the trimmed, cut name and returns its position.
  // Nothing is appended when a check fails.
  TResult<int> AddNew(std::string_view name, const decltype(TEntry::H)& factors);

 protected:
  std::vector<TEntry> items_;
};

class TSWGanglinien : public TGanglinien<TSWGanglinie> {
 public:
  // The six built-in daily hydrographs ("ausgeglichen", "Dorf,  <=  5.000 E", …).
  static TSWGanglinien BuiltIn();
  // Factor of hydrograph index for the hour of day (0..23, taken modulo 24). An index that
  // names no entry gives the balanced factor 1.
  double Factor(int index, int hour) const;
};

class TFWGanglinien : public TGanglinien<TFWGanglinie> {
 public:
  // The built-in annual hydrograph "ausgeglichen".
  static TFWGanglinien BuiltIn();
  // Factor of hydrograph index for the month (1..12; others are brought into 1..12). An
  // index that names no entry gives the balanced factor 1.
  double Factor(int index, int month) const;
};

}  // namespace lomira
