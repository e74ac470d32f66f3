// The rows of the discharge point's river table.
#include "report/river_table.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "base/formats.h"
#include "model/discharge_point.h"

namespace lomira {

namespace {

using TValueOf = double (*)(const TEST&, std::size_t);

// A fixed description of one printed row; Value reads that row's number for class k from the
// discharge point.
struct TRowDefinition {
  const char* Label;
  const char* Symbol;
  const char* Unit;
  TRiverValueFormat Format;
  TValueOf Value;
};

// These pick class k's item from the discharge, the mixed river water or the reach results; k is
// not checked against their sizes.
const TParameter& Discharged(const TEST& p, std::size_t k) { return p.Discharge.Items[k]; }
const TParameter& River(const TEST& p, std::size_t k) { return p.Mixed.Items[k]; }
const TAbflussParameter& Reach(const TEST& p, std::size_t k) { return p.StretchResults[k]; }

// Short names for the two formats most rows use in kRows.
constexpr auto kLoad = TRiverValueFormat::Load;
constexpr auto kNumber = TRiverValueFormat::Number;

// Times and rates of the stretch are per day; the sheet shows hours.
const TRowDefinition kRows[] = {
    {"Regenabflußspende", "qrab", "l/(s*ha)", TRiverValueFormat::Class,
     [](const TEST&, std::size_t k) { return TParameterArray::RainRate(static_cast<int>(k)); }},
    {"Einleitungsabfluß", "QE", "l/s", kNumber,
     [](const TEST& p, std::size_t k) { return Discharged(p, k).Q; }},
    {"Einleitungsfrachten", "BSB5", "mg/s", kLoad,
     [](const TEST& p, std::size_t k) { return Discharged(p, k).BSB; }},
    {"", "NH4-N", "mg/s", kLoad, [](const TEST& p, std::size_t k) { return Discharged(p, k).NH4; }},
    {"", "AFS", "mg/s", kLoad, [](const TEST& p, std::size_t k) { return Discharged(p, k).AFS; }},
    {"Gewässerabfluß", "Q", "l/s", kNumber,
     [](const TEST& p, std::size_t k) { return River(p, k).Q; }},
    {"Gewässerfracht", "BSB5", "mg/s", kLoad,
     [](const TEST& p, std::size_t k) { return River(p, k).BSB; }},
    {"", "NH4-N", "mg/s", kLoad, [](const TEST& p, std::size_t k) { return River(p, k).NH4; }},
    {"", "AFS63", "mg/s", kLoad, [](const TEST& p, std::size_t k) { return River(p, k).AFS; }},
    {"Gewässerkonzentr.", "BSB5", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return River(p, k).ConcBSB(); }},
    {"", "NH4-N", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return River(p, k).ConcNH4(); }},
    {"", "AFS", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return River(p, k).ConcAFS(); }},
    {"", "pH-Wert", "-", kNumber, [](const TEST& p, std::size_t k) { return River(p, k).PH(); }},
    {"", "Alkalinität", "mmol/l", kNumber,
     [](const TEST& p, std::size_t k) { return River(p, k).ConcALK(); }},
    {"Fließtiefe", "hG", "m", kNumber, [](const TEST& p, std::size_t k) { return Reach(p, k).H; }},
    {"Durchflußquerschnitt", "AG", "m^2", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).A; }},
    {"Fließgeschwindigkeit", "vG", "m/s", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).V; }},
    {"mittlere Fließtiefe", "hm", "m", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).HM; }},
    {"Wiederbelüftungsrate", "K2", "h^-1", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).K2 / 24.0; }},
    {"kritische Fließzeit", "tkrit", "h", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).TKrit * 24.0; }},
    {"kritisches Defizit", "Dkrit", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).DKrit; }},
    {"min. Sauerstoffgehalt", "ckrit", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).O2Min; }},
    {"NH3-N-Konzentration", "cNH3-N", "mg/l", kNumber,
     [](const TEST& p, std::size_t k) { return Reach(p, k).NH3; }},
};

}  // namespace

// One row per kRows entry in kRows order, each filled for classes 0 … 9 through its Value
// function, so the point's arrays need at least ten items. Unit changes happen in kRows: a K2 of
// 4.8 per day prints as 0.2 per hour, a tkrit of 0.5 days as 12 h.
std::vector<TRiverClassRow> RiverClassRows(const TEST& point) {
  std::vector<TRiverClassRow> rows;
  rows.reserve(std::size(kRows));
  for (const TRowDefinition& d : kRows) {
    // Values starts at zero and every element is overwritten in the loop below.
    TRiverClassRow row{d.Label, d.Symbol, d.Unit, d.Format, {}};
    for (std::size_t k = 0; k < row.Values.size(); ++k) row.Values[k] = d.Value(point, k);
    rows.push_back(std::move(row));
  }
  return rows;
}

// k indexes Values and must be below its size of ten.
std::string RiverCell(const TRiverClassRow& row, std::size_t k) {
  const double v = row.Values[k];
  switch (row.Format) {
    // Class 1 keeps one decimal (a rate of 2.5 prints "2.5"); every other class prints as a whole
    // number.
    case TRiverValueFormat::Class: return FormatFloat(k == 1 ? "0.0" : "##0", v);
    case TRiverValueFormat::Load: return FormatFloat("###,###,##0", v);
    // Number falls out of the switch to the shared two-decimal format below, as does any value
    // outside the enum.
    case TRiverValueFormat::Number: break;
  }
  return FormatFloat("###,##0.00", v);
}

}  // namespace lomira
