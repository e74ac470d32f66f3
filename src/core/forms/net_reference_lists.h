// The two reference lists of the net form: the mean runoff coefficients fD of surface types
// after DWA-A 138 ("Abminderungswerte fD") and the area categories of DWA-A 102-2 with their
// pollution class ("Kategorien"). Fixed data, shown read-only beside the area list.
#pragma once

#include <cstddef>

#include "forms/form_lists.h"

namespace lomira {

// Longest description line of the category list; longer descriptions go on on further lines
// whose code and class cells are empty.
inline constexpr std::size_t kKategorieZeilenLaenge = 56;

// "Flächenart", "Befestigung", "fD": one row per surface type, fD with decimal comma.
TFormTable AbminderungswerteFD();

// "Kategorie", "Belastung", "Flächen": the code and its class ("I (gering)", "II (mäßig)",
// "III (stark)") on the first line of each category, the description wrapped at word
// boundaries into lines of at most kKategorieZeilenLaenge characters.
TFormTable Flaechenkategorien();

}  // namespace lomira
