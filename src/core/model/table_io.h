// Small helpers with which the elements write their fields into the project tables and
// their lines of the system summary.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/numeric.h"
#include "data/table.h"

namespace lomira::table_io {

// Values are stored without the entry range check: the table receives what the element holds
// (the editors check ranges on entry). A field the table lacks is a programming error.
inline void PutFloat(TTable& t, std::string_view field, double v) {
  t.SetUnchecked(t.FieldIndex(field), TValue(v));
}
inline void PutInt(TTable& t, std::string_view field, int32_t v) {
  t.SetUnchecked(t.FieldIndex(field), TValue(v));
}
inline void PutBool(TTable& t, std::string_view field, bool v) {
  t.SetUnchecked(t.FieldIndex(field), TValue(v));
}
// Texts are cut to the field width.
inline void PutString(TTable& t, std::string_view field, std::string_view v) {
  (void)t.SetString(field, v);
}
// Appends a row to an unlinked table keyed by the master ID.
inline void AppendKeyed(TTable& t, const TTable& master) {
  t.Append();
  t.SetUnchecked(t.FieldIndex("ID"), master.Value("ID"));
}
// Makes the row of an unlinked table with the master's ID current; false when there is none.
inline bool LocateKeyed(TTable& t, const TTable& master) {
  return master.HasCurrent() && t.Locate("ID", master.Value("ID"));
}
// An integer held in a float field (volumes), rounded halves to even.
inline int32_t RoundToInt(double v) { return static_cast<int32_t>(Round(v)); }

// Export lines of the system summary: items joined by sep, and a header line "ELEMENT" followed
// by the column names.
inline std::string Join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += sep;
    out += items[i];
  }
  return out;
}

inline std::string Header(std::initializer_list<const char*> columns, std::string_view sep) {
  std::string out = "ELEMENT";
  for (const char* c : columns) {
    out += sep;
    out += c;
  }
  return out;
}

}  // namespace lomira::table_io
