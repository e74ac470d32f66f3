// The printed component sheets of the simplified proof: the print list of a project, the
// pages of each component (one or two by kind) and the whole set of sheets as a page model.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report/page.h"

namespace lomira {

class TElement;
class TK7Model;

// What the header and the overflow sheets take from outside the project.
struct TSheetOptions {
  bool HideA128 = false;     // "&A128-Ergebnisse ausblenden": overflows print forwarding only
  std::string Organisation;  // the user organisation's name in the header's first row
  std::string Designer;      // the designer's name on the project sheet
};

// The sheet frame: the program lays sheets out on 8.5 × 11 inches and stretches that frame over
// the printable page, here an A4 page.
inline constexpr double kSheetWidthMm = 210;
inline constexpr double kSheetHeightMm = 297;
double SheetX(double inches);  // mm
double SheetY(double inches);  // mm

// Components that can be printed, in drawing order: every component except rain gauges (the
// project node included).
std::vector<std::string> PrintableComponents(const TK7Model& model);
// The stored print list without names that no longer exist or that name rain gauges.
std::vector<std::string> CleanPrintList(const TK7Model& model,
                                        const std::vector<std::string>& names);

// Pages of a component's sheet: 2 for discharge points, storage and settling tanks, nets and
// the project node (its load table), else 1 (preview and print agree).
int SheetPageCount(const TElement& element);

// The statistics of the project sheet after the design pass. Counted are the project node and
// the nets, overflow structures, plants, local measures, discharge points and connectors.
struct TSystemStatistik {
  std::map<std::string, int> Count;  // every element by type code (rain gauges too)
  int Total = 0;                     // the counted kinds
  // Counted components other than the project node whose summed flow is zero, and discharge
  // points whose only note is "nicht konfiguriert".
  int NichtKonfiguriert = 0;
  int RegenentlastungenVerletzt = 0;   // overflow structures with at least one note
  int EinleitungsstellenVerletzt = 0;  // configured discharge points with notes
};
TSystemStatistik SystemStatistik(const TK7Model& model);

// One page of a component's sheet after the design pass: variant 1 or 2, listIndex (1-based)
// and listCount for the footer's "Element i von n". The model is needed for the inflow
// collector (its scratch collector is replaced).
TPage BuildSheetPage(TK7Model& model, const TElement& element, int variant, int listIndex,
                     int listCount, const TSheetOptions& options);

// The sheets of the named components (names that are not printable are skipped), for the
// list positions from..to (1-based, inclusive; 0 = up to the end), every page of each.
TPageDocument BuildSheets(TK7Model& model, const std::vector<std::string>& names,
                          const TSheetOptions& options, int from = 1, int to = 0);

}  // namespace lomira
