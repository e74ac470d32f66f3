// The lists of the main window's result bar: the design summary of the selected component
// as rows of caption, formatted value and unit (dry weather, rain water, net, project node,
// discharge point).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/element.h"

namespace lomira {

class TEST;
class TKEZ;
class TNET;

// One row of a result list. Text is the value as shown ("%.2n" and the like, German
// separators); Value the number behind it (0 for a text such as "hoch" or "--", which sets
// IsText).
struct TResultBarRow {
  std::string Caption;
  std::string Text;
  std::string Unit;
  double Value = 0;
  bool IsText = false;
};

using TResultList = std::vector<TResultBarRow>;

// Heights of the lists in the result bar, pixels (a list not shown has height 0).
inline constexpr int kDryWeatherListHeight = 160;
inline constexpr int kRainWaterListHeight = 218;
inline constexpr int kNetListHeight = 48;
inline constexpr int kProjectListHeight = 35;

// "E" and the dry-weather flows "Q_H" … "Q_R,Tr" of a design sum.
TResultList DryWeatherRows(const TSUM& sum);
// Rain water of a design sum: "uQ_R" … "f_D". r is QR/AU from a flow time of 15 minutes on,
// else the 15-minute intensity of the design rain row rain (0 without a row).
TResultList RainWaterRows(const TSUM& sum, const TSpenden* rain);
// A net's "f_R", "aa" and "PSI-s". hna (mm) and psia are the project node's mean annual
// rainfall and annual runoff coefficient.
TResultList NetRows(const TKEZ& net, double hna, double psia);
// The project node's "T_m" (min) from its slope group and sealed share.
TResultList ProjectRows(const TNET& node);
// The receiving-water proof of a discharge point (after its Calculate).
TResultList DischargePointRows(const TEST& point);

// The discharge point's tab "Hydraulik": one row per quantity of the river stretch, one value
// per design load case (the mixed case's flow and its stretch result; times in hours, the
// reaeration rate per hour). Shown as "%.2n".
struct THydraulikZeile {
  std::string Caption;
  std::string Unit;
  std::array<double, 10> Values{};
};
std::vector<THydraulikZeile> HydraulikRows(const TEST& point);

// Values behind the lists.
// f_R = 800·0.7/(hNa·PSIa), 0 when the product is 0.
double FactorFR(double hna, double psia);
// aa = max(0, 2^(QTx/QT24)·(2 − 0.43·(2·NG_m − 1)·0.45^(QT24/fD sum))/10); 0 when that is
// no finite number.
double FactorAA(const TSUM& sum);
// T_m in minutes: 15 for NG_m <= 1 with at most half the area sealed, 10 for NG_m <= 3 or at
// most half sealed, else 5.
int FlowTimeTm(const TSUM& sum);

// What the result bar shows for a component. Overflow structures add the rows of their
// emission proof to Own themselves; their entries here only say which lists go with it.
struct TResultBar {
  bool ShowDryWeather = false;
  bool ShowRainWater = false;
  TResultList DryWeather;
  TResultList RainWater;
  TResultList Net;      // nets only
  TResultList Project;  // the project node only
  TResultList Own;      // discharge point (here); overflow structures (their proof)
};

// The result bar for an element (a component or the design collector). The discharge point,
// the storage tank and the settling tank show only their own list; the overflow shows the
// dry-weather and rain-water lists beside its own; nets add the net list, the project node
// the project list; every other element shows the dry-weather and rain-water lists.
TResultBar ResultBarFor(const TElement& element);

}  // namespace lomira
