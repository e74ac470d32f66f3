// The street pick list of the tab "Lage": adding a name with "neu..." and writing the list back.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lomira {

class TTable;
struct TAppPaths;

inline constexpr std::size_t kStrasseWidth = 32;  // characters of the field STRASSE

// Adds a street name (trimmed) to the street table (field STRASSE) and sorts the table by name.
// Names compare exactly as stored: letter case matters, so "Hauptstraße" and "HAUPTSTRASSE" are
// two streets; the order is that of the stored (UTF-8) bytes. Returns true when the name was
// added, false when the table already holds it; an empty or over-long name is refused with a
// German message and the table stays as it was.
TResult<bool> InsertStrasse(TTable& cdsStrassen, std::string_view name);

// What "neu..." did: whether the name was added, and a German message for the user ("" when
// all went well).
struct TStrasseNeu {
  bool Added = false;
  std::string Message;
};

// InsertStrasse, then, when the name was added, the street file is written into the user data
// folder (replaced only when the new one is complete). A write failure, or a street file there
// that cannot be read (it is then left as it is), is reported in the message; the table keeps
// the name for this session.
TStrasseNeu AddStrasse(const TAppPaths& paths, TTable& cdsStrassen, std::string_view name);

}  // namespace lomira
