// The input-data tables of a run: what each element of the run was computed with (system
// links, areas, nets, structures, discharge points, treatment, scripts), written into the
// result store at the run set-up for the run report.
#pragma once

#include <string>
#include <string_view>

#include "simulation/results.h"

namespace lomira {

class TElement;

// Writes the input-data rows of one element: a CDSBilSystem row for every element, the rows
// of its kind (CDSBilFlaechen, CDSKEZTW, CDSKEZRW, CDSKEZC for nets; CDSBilFlaechen,
// CDSBilBauwerke and CDSOMAETA for structures and local measures; CDSBilFlaechen,
// CDSBilBauwerke, CDSESTHydaulik, CDSESTHydrologie, CDSWBP1 and cdsEstGuete for discharge
// points; CDSBilAEO and CDSBilHRU for natural catchments; CDSKLGETA for treatment plants)
// and a CDSScripts row when it has a script. collector holds the element's upstream sums
// (the design pass's SystemSum for it). Only reads the element, after its run preparation.
void WriteInputData(TDataModule2& store, const TElement& element, const TElement& collector);

// The text of a migration-barrier code "0" … "3" ("keine" … "hohe Intensität"); "" for
// any other text.
std::string_view MigrationBarrierText(std::string_view code);
// The text of an eutrophication digit "0" … "3" ("keine" … "deutlich erkennbar"); "" for
// any other text.
std::string_view EutrophText(std::string_view code);

}  // namespace lomira
