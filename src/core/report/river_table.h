// The table "Abfluß im Gewässer" of the discharge point's sheet: per rain-runoff class the
// discharge, the river below it, its hydraulics and its oxygen and ammonia after the design
// pass.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lomira {

class TEST;

// How a row's values are printed: the class heading ("0.0" for the second class, "##0"
// otherwise), a load ("###,###,##0") or any other value ("###,##0.00").
enum class TRiverValueFormat { Class, Load, Number };

// One row: label (empty on the rows that continue a group), symbol, unit and one value per
// design load case.
struct TRiverClassRow {
  std::string Label;
  std::string Symbol;
  std::string Unit;
  TRiverValueFormat Format = TRiverValueFormat::Number;
  std::array<double, 10> Values{};
};

// The rows in printed order: "Regenabflußspende" qrab; the discharge QE with its loads
// (Discharge); the river water Q, its loads and concentrations, pH and alkalinity (Mixed);
// depth hG, area AG, velocity vG, mean depth hm, reaeration K2 (per hour), critical time
// tkrit (h), critical deficit Dkrit, the lowest oxygen content ckrit along the reach and
// NH3-N (StretchResults).
std::vector<TRiverClassRow> RiverClassRows(const TEST& point);

// A value of a row as printed.
std::string RiverCell(const TRiverClassRow& row, std::size_t k);

}  // namespace lomira
