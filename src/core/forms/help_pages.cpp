// The manual's page per component kind.
#include "forms/help_pages.h"

#include <array>
#include <utility>

#include "model/element.h"

namespace lomira {

// Looks the code up in a fixed table after mapping "ABS" to "CON"; every other code first goes
// through NormaliseTypeCode, so "ABS" yields "klaeranlage_verbinder_projekt.md".
std::string HelpPageFor(std::string_view typeCode) {
  // Several codes share one page; the 19 in the array type has to match the number of entries
  // whenever a code is added or removed.
  static constexpr std::array<std::pair<std::string_view, const char*>, 19> kPages{{
      {"KEM", "kanalnetz.md"},
      {"KES", "kanalnetz.md"},
      {"KER", "kanalnetz.md"},
      {"RUB", "bauwerke.md"},
      {"RU", "bauwerke.md"},
      {"RKB", "bauwerke.md"},
      {"OMA", "lokale_massnahme.md"},
      {"EST", "einleitungsstelle.md"},
      {"KLG", "klaeranlage_verbinder_projekt.md"},
      {"CON", "klaeranlage_verbinder_projekt.md"},
      {"NET", "klaeranlage_verbinder_projekt.md"},
      {"AEO", "einzugsgebiet.md"},
      {"AEK", "einzugsgebiet.md"},
      {"VFL", "versickerung.md"},
      {"VBE", "versickerung.md"},
      {"VMU", "versickerung.md"},
      {"VRI", "versickerung.md"},
      {"VSC", "versickerung.md"},
      {"REG", "regenschreiber.md"},
  }};
  // The version-1 connector is the connector.
  const std::string code = typeCode == "ABS" ? std::string("CON") : NormaliseTypeCode(typeCode);
  // A linear scan with an exact, case-sensitive comparison; the first matching entry decides.
  for (const auto& [known, page] : kPages) {
    if (known == code) return page;
  }
  // A code found in none of the entries gets the manual's index page.
  return "index.md";
}

}  // namespace lomira
