// The hydrograph editor "Ganglinien-Editor" without its window: a new sewage daily or
// infiltration-water annual hydrograph derived from an existing one by arrow clicks, its table,
// and the checked append to the program-wide list.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/hydrographs.h"

namespace lomira {

enum class TGanglinienArt {
  Tagesgang,   // "Schmutzwasser-Tagesgang": 24 hourly factors summing to 24
  Jahresgang,  // "Fremdwasser-Jahresgang": 12 monthly factors summing to 12
};

// One line of the editor's table: "Zeit"/"Monat", "Wert" ("0.0"), "x" ("0.000").
struct TGanglinienTabellenZeile {
  std::string Zeit;
  std::string Wert;
  std::string X;
};

class TGanglinienEditor {
 public:
  // Opens on the list of that kind with its first entry as the base (an empty list gives
  // balanced factors of 1). The list must outlive the editor.
  explicit TGanglinienEditor(TSWGanglinien& list);
  explicit TGanglinienEditor(TFWGanglinien& list);

  TGanglinienArt Art() const { return art_; }
  // Page caption: "Schmutzwasser-Tagesgang" or "Fremdwasser-Jahresgang".
  const char* Seite() const;
  int Count() const { return static_cast<int>(factors_.size()); }               // 24 or 12
  int FirstLabel() const { return art_ == TGanglinienArt::Tagesgang ? 0 : 1; }  // hour 0, month 1
  int MaxPosition() const { return art_ == TGanglinienArt::Tagesgang ? 30 : 100; }

  // Names for "ausgehend von Ganglinie", in list order.
  std::vector<std::string> BaseNames() const;
  int BaseIndex() const { return baseIndex_; }  // shown beside the choice (0-based)
  // Takes the factors of entry index as the chart's factors.
  void ChooseBase(int index);

  const std::vector<double>& Factors() const { return factors_; }
  double Sum() const;
  // Arrow pair i (0-based: hour i or month i + 1): ten times the bar's factor, rounded.
  int Position(int i) const;
  // One click up or down: the factor of that hour or month moves by 0.1 from the value its
  // bar shows, within 0 … MaxPosition / 10. False when i names no pair.
  bool Up(int i);
  bool Down(int i);

  // The table: one line per hour "0" … "23" or month "1" … "12", an empty line, "Summe".
  // "x" is count / factor (0 for a factor of 0), on the sum line count / sum.
  std::vector<TGanglinienTabellenZeile> Tabelle() const;

  // "&OK": CheckNew of the list with the chart's factors at full precision (sum, name,
  // unique name, in that order, with their messages), then appends the new hydrograph and
  // returns its position. Nothing is added on a refusal; the editor may stay open.
  TResult<int> Ok(std::string_view name);

 private:
  bool Click(int i, int delta);

  TGanglinienArt art_;
  TSWGanglinien* sw_ = nullptr;
  TFWGanglinien* fw_ = nullptr;
  int baseIndex_ = 0;
  std::vector<double> factors_;
};

}  // namespace lomira
