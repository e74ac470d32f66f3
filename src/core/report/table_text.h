// Tables as text for people: a field value as the lists show it, and the tab-separated text
// a table puts on the clipboard.
#pragma once

#include <string>

#include "data/table.h"

namespace lomira {

// A value as the lists and reports show it: numbers by the field's display format (else
// "###,##0.00"; integers plain), date-time columns "dd.mm.yy hh:nn:ss", dates "dd.mm.yyyy",
// booleans "ja"/"nein", the empty value "".
std::string DisplayText(const TFieldDef& field, const TValue& value);

// Whether a column prints its values right-aligned: numbers, but not date-times.
bool IsNumberColumn(const TFieldDef& field);

// The clipboard text of a table: a line of the display names, then one line per row of the
// table (result tables have no master, so every row), cells separated by tabs and every line
// ended by a line break; tabs and line breaks inside a value become blanks. The table's
// cursor is not moved.
std::string ClipboardText(const TTable& table);

}  // namespace lomira
