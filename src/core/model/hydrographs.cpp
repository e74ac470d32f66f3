// Dry-weather daily hydrographs and infiltration-water annual hydrographs.
#include "model/hydrographs.h"

#include <cmath>
#include <numeric>

#include "base/codec.h"
#include "base/formats.h"
#include "model/design_rain.h"  // SameTextIgnoringCase

namespace lomira {

namespace {

// The name as it is stored: blanks at both ends removed, cut to kGanglinienNameLength
// characters.
std::string StoredName(std::string_view name) {
  // Only space, tab, CR and LF count as blanks; other whitespace stays part of the name.
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
  // The cut counts characters, not bytes. Each DecodeUtf8 step takes one whole UTF-8 sequence, so
  // "größere Stadt" keeps its umlauts as single characters within the 32.
  std::string out;
  std::size_t pos = 0;
  for (std::size_t n = 0; pos < name.size() && n < kGanglinienNameLength; ++n)
    AppendUtf8(out, DecodeUtf8(name, pos));
  while (!out.empty() && isBlank(out.back())) out.pop_back();
  return out;
}

}  // namespace

// An empty span passes, since the sum 0 equals the count 0. For 24 factors summing to 24.1, the
// difference 0.1 exceeds 0.01 and the sum is refused.
TResult<void> CheckFactorSum(std::span<const double> factors) {
  const double sum = std::accumulate(factors.begin(), factors.end(), 0.0);
  const double count = static_cast<double>(factors.size());
  // Written so that a sum that is no number is refused as well.
  if (!(std::fabs(sum - count) <= 0.01))
    return Fehler(TFehlerKind::Range, "Die Gangliniensumme (" + FloatToStr(sum) + ") ist ungleich " +
                  FloatToStr(count));
  return {};
}

template <typename TEntry>
int TGanglinien<TEntry>::IndexOf(std::string_view name) const {
  // The search is linear and the first match wins, so the result is the lowest position of a
  // matching name.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameTextIgnoringCase(items_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

template <typename TEntry>
TResult<void> TGanglinien<TEntry>::CheckNew(std::string_view name,
                                             std::span<const double> factors) const {
  // The factor sum is checked first, so a bad sum is reported even when the name is also empty or
  // taken.
  if (auto sum = CheckFactorSum(factors); !sum) return sum;
  const std::string stored = StoredName(name);
  if (stored.empty()) return Fehler(TFehlerKind::Syntax, "Sie müssen der Ganglinie einen Namen geben.");
  // The duplicate check uses the stored form. Two names that differ only in blanks at the ends, in
  // case, or after the 32nd character therefore collide.
  if (IndexOf(stored) >= 0) return Fehler(TFehlerKind::Duplicate, "Eine Ganglinie mit diesem Namen existiert bereits.");
  return {};
}

template <typename TEntry>
TResult<int> TGanglinien<TEntry>::AddNew(std::string_view name,
                                         const decltype(TEntry::H)& factors) {
  if (auto ok = CheckNew(name, factors); !ok) return tl::unexpected(ok.error());
  // The stored name is computed again here, so the entry gets exactly the name CheckNew compared
  // against.
  items_.push_back(TEntry{StoredName(name), factors});
  // After push_back the new entry is last, so Count() - 1 is its position.
  return Count() - 1;
}

template class TGanglinien<TSWGanglinie>;
template class TGanglinien<TFWGanglinie>;

TSWGanglinien TSWGanglinien::BuiltIn() {
  TSWGanglinien list;
  // All factors are 1.0, giving a sum of 24. Appended first, it sits at position 0.
  TSWGanglinie balanced{"ausgeglichen", {}};
  balanced.H.fill(1.0);
  list.Append(balanced);
  // Append does not run CheckNew, so these rows are not checked here. The village row does sum to
  // 24.
  list.Append({"Dorf,  <=  5.000 E", {0, 0,   0,   0.1, 0.6, 1.6, 1.9, 1.3, 1.1, 0.8, 1, 1.9,
                                      3, 2.5, 1.6, 0.8, 0.7, 1.3, 1.8, 1.5, 0.4, 0.1, 0, 0}});
  list.Append({"Kleinstadt,  5.000 - 10.000 E",
               {0,   0,   0.1, 0.2, 0.4, 1.1, 1.2, 1.1, 0.9, 0.7, 1.1, 1.7,
                2.4, 2.2, 1.7, 1.4, 1.4, 1.6, 1.6, 1.3, 0.9, 0.5, 0.3, 0.2}});
  list.Append({"Mittelstadt,  10.000 - 50.000 E",
               {0.2, 0.2, 0.2, 0.3, 0.6, 0.9, 1.1, 1.3, 1.3, 1.4, 1.6, 1.8,
                2,   1.8, 1.4, 1.2, 1.1, 1.1, 1.1, 1.2, 1,   0.7, 0.3, 0.2}});
  list.Append({"größere Stadt,  50.000 - 250.000 E",
               {0.4, 0.3, 0.3, 0.5, 0.7, 0.9, 1,   1.1, 1.2, 1.3, 1.4, 1.6,
                1.7, 1.6, 1.4, 1.3, 1.2, 1.1, 1.2, 1,   0.9, 0.8, 0.6, 0.5}});
  list.Append(
      {"Großstadt,  > 250.000 E", {0.6, 0.5, 0.6, 0.7, 0.9, 1,   1, 1.1, 1.1, 1.2, 1.3, 1.4,
                                   1.5, 1.4, 1.3, 1.1, 1.1, 1.1, 1, 0.9, 0.9, 0.8, 0.8, 0.7}});
  return list;
}

double TSWGanglinien::Factor(int index, int hour) const {
  if (!IsValidIndex(index)) return 1.0;
  // The double modulo also maps negative hours: -1 becomes 23 and 25 becomes 1.
  const int h = ((hour % 24) + 24) % 24;
  return items_[static_cast<std::size_t>(index)].H[static_cast<std::size_t>(h)];
}

TFWGanglinien TFWGanglinien::BuiltIn() {
  TFWGanglinien list;
  TFWGanglinie balanced{"ausgeglichen", {}};
  balanced.H.fill(1.0);
  list.Append(balanced);
  return list;
}

double TFWGanglinien::Factor(int index, int month) const {
  if (!IsValidIndex(index)) return 1.0;
  // Months are shifted to 0-based before wrapping: month 0 gives index 11 (December) and month 13
  // gives index 0.
  const int m = (((month - 1) % 12) + 12) % 12;
  return items_[static_cast<std::size_t>(index)].H[static_cast<std::size_t>(m)];
}

}  // namespace lomira
