// The hydrograph editor "Ganglinien-Editor" without its window.
#include "design/ganglinien_editor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/formats.h"
#include "base/numeric.h"

namespace lomira {

TGanglinienEditor::TGanglinienEditor(TSWGanglinien& list)
    : art_(TGanglinienArt::Tagesgang),
      sw_(&list),
      factors_(TSWGanglinien::kFactorCount, 1.0) {
  // If the list has no entry 0, every factor stays 1.0.
  ChooseBase(0);
}

TGanglinienEditor::TGanglinienEditor(TFWGanglinien& list)
    : art_(TGanglinienArt::Jahresgang),
      fw_(&list),
      factors_(TFWGanglinien::kFactorCount, 1.0) {
  ChooseBase(0);
}

const char* TGanglinienEditor::Seite() const {
  return art_ == TGanglinienArt::Tagesgang ? "Schmutzwasser-Tagesgang" : "Fremdwasser-Jahresgang";
}

// Each constructor sets only one of the two lists, so only its names appear.
std::vector<std::string> TGanglinienEditor::BaseNames() const {
  std::vector<std::string> names;
  if (sw_)
    for (const auto& entry : sw_->Items()) names.push_back(entry.Name);
  if (fw_)
    for (const auto& entry : fw_->Items()) names.push_back(entry.Name);
  return names;
}

// An invalid index leaves both the factors and baseIndex_ unchanged.
void TGanglinienEditor::ChooseBase(int index) {
  if (sw_ && sw_->IsValidIndex(index)) {
    const auto& h = sw_->Item(index).H;
    factors_.assign(h.begin(), h.end());
    baseIndex_ = index;
  } else if (fw_ && fw_->IsValidIndex(index)) {
    const auto& h = fw_->Item(index).H;
    factors_.assign(h.begin(), h.end());
    baseIndex_ = index;
  }
}

double TGanglinienEditor::Sum() const {
  return std::accumulate(factors_.begin(), factors_.end(), 0.0);
}

int TGanglinienEditor::Position(int i) const {
  if (i < 0 || i >= Count()) return 0;
  // Position counts in tenths: 1.25 gives 12.5, which lround turns into 13. An index out of range
  // gives 0.
  return static_cast<int>(std::lround(factors_[static_cast<std::size_t>(i)] * 10.0));
}

bool TGanglinienEditor::Click(int i, int delta) {
  if (i < 0 || i >= Count()) return false;
  double& factor = factors_[static_cast<std::size_t>(i)];
  // A step of 0.1 from the bar's own value; the rounding to 1e-9 keeps 1.3 + 0.1 at 1.4
  // instead of 1.4000000000000001 without touching a base factor's own decimals.
  const double moved = std::clamp(factor + delta / 10.0, 0.0, MaxPosition() / 10.0);
  factor = std::round(moved * 1e9) / 1e9;
  return true;
}

bool TGanglinienEditor::Up(int i) { return Click(i, +1); }
bool TGanglinienEditor::Down(int i) { return Click(i, -1); }

// Each row holds a label, the factor and Count() times its reciprocal, followed by an empty row
// and the sum row. For example, 24 factors of 1.0 give 24.000 in each row and Summe 24.0 with
// 1.000.
std::vector<TGanglinienTabellenZeile> TGanglinienEditor::Tabelle() const {
  const double count = Count();
  std::vector<TGanglinienTabellenZeile> lines;
  lines.reserve(factors_.size() + 2);
  for (int i = 0; i < Count(); ++i) {
    const double f = factors_[static_cast<std::size_t>(i)];
    lines.push_back({std::to_string(FirstLabel() + i), FormatFloat("0.0", f),
                     FormatFloat("0.000", count * SafeReciprocal(f))});
  }
  lines.push_back({});
  const double sum = Sum();
  lines.push_back(
      {"Summe", FormatFloat("0.0", sum), FormatFloat("0.000", count * SafeReciprocal(sum))});
  return lines;
}

// The factors are copied into a fixed array of kFactorCount values, and the list's AddNew result
// is returned unchanged.
TResult<int> TGanglinienEditor::Ok(std::string_view name) {
  if (sw_) {
    std::array<double, TSWGanglinien::kFactorCount> h{};
    std::copy(factors_.begin(), factors_.end(), h.begin());
    return sw_->AddNew(name, h);
  }
  std::array<double, TFWGanglinien::kFactorCount> h{};
  std::copy(factors_.begin(), factors_.end(), h.begin());
  return fw_->AddNew(name, h);
}

}  // namespace lomira
