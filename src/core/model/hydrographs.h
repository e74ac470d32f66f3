// Dry-weather daily hydrographs and infiltration-water annual hydrographs.
#pragma once

#include <array>
#include <string>
#include <vector>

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

// An ordered list of hydrographs; nets refer to an entry by its 0-based position.
template <typename TEntry>
class TGanglinien {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count(); }
  // Entry i; outside the range a programming error (std::out_of_range).
  const TEntry& Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  const std::vector<TEntry>& Items() const { return items_; }
  void Append(TEntry entry) { items_.push_back(std::move(entry)); }
  void Clear() { items_.clear(); }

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
