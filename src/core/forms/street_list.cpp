#include "forms/street_list.h"

#include <algorithm>
#include <vector>

#include "base/codec.h"
#include "base/text.h"
#include "data/table.h"
#include "data/xml_packet.h"
#include "project/user_address.h"

namespace lomira {

TResult<bool> InsertStrasse(TTable& cdsStrassen, std::string_view name) {
  const std::string street(TrimBlanks(name));
  if (street.empty()) return Fehler(TFehlerKind::Range, "Bitte einen Straßennamen eingeben.");
  if (Utf8Length(street) > kStrasseWidth) {
    return Fehler(TFehlerKind::Range, "Der Straßenname \"" + street + "\" ist zu lang (höchstens " +
                                          std::to_string(kStrasseWidth) + " Zeichen).");
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(cdsStrassen.TotalCount()) + 1);
  cdsStrassen.First();
  while (!cdsStrassen.Eof()) {
    names.push_back(cdsStrassen.AsString("STRASSE"));
    cdsStrassen.Next();
  }
  if (std::find(names.begin(), names.end(), street) != names.end()) return false;
  names.push_back(street);
  std::sort(names.begin(), names.end());
  // The table is rebuilt in name order (it has the one field STRASSE).
  cdsStrassen.Clear();
  for (const std::string& n : names) {
    cdsStrassen.Append();
    (void)cdsStrassen.SetString("STRASSE", n);
    cdsStrassen.Post();
  }
  (void)cdsStrassen.Locate("STRASSE", TValue{street});
  return true;
}

TStrasseNeu AddStrasse(const TAppPaths& paths, TTable& cdsStrassen, std::string_view name) {
  const auto added = InsertStrasse(cdsStrassen, name);
  if (!added) return {false, added.error().message};
  if (!*added) return {false, {}};
  // A street file of the user's that cannot be read was not loaded: writing the table over it
  // would lose its names. It stays as it is; the new name holds for this session.
  if (paths.UserFileExists(kStrassenFile)) {
    if (const auto old = ReadPacketFile(paths.WritePath(kStrassenFile)); !old) {
      return {true, "Die Straße ist für diese Sitzung aufgenommen; die Straßenliste wird nicht "
                    "überschrieben, weil sie sich nicht lesen lässt: " + old.error().message};
    }
  }
  if (const auto saved = SaveStrassen(paths, cdsStrassen); !saved) {
    return {true, "Die Straße ist für diese Sitzung aufgenommen, die Straßenliste konnte aber nicht "
                  "gespeichert werden: " + saved.error().message};
  }
  return {true, {}};
}

}  // namespace lomira
