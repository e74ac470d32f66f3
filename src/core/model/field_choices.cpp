// The fixed choices of the project tables' input fields.
#include "model/field_choices.h"

#include <cctype>
#include <initializer_list>

namespace lomira {

namespace {

// Compares ASCII letters without regard to case, with a length check first. For example, "cdsest"
// matches "CDSEst".
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Only spaces and tabs are removed; other whitespace such as CR or LF stays.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Classes written as they are stored: "?" (not assessed), then the classes.
std::vector<TFieldChoice> Classes(std::initializer_list<const char*> values) {
  // Each stored value is also its displayed text, so ChoiceText returns the value itself.
  std::vector<TFieldChoice> list;
  for (const char* v : values) list.push_back({v, v});
  return list;
}

// The codes are "0" to "3", so a code's index in this list equals its number.
std::vector<TFieldChoice> Barriers() {
  return {{"0", "keine"}, {"1", "geringe Intensität"}, {"2", "mittlere Intensität"}, {"3", "hohe Intensität"}};
}

std::vector<TChoiceList> Build() {
  // One class list serves three fields: STRUKTUR, WBP1StrukturO and WBP1StrukturU.
  const auto structure = Classes({"?", "1", "2", "3", "4", "5", "6", "7"});
  return {
      // Project node: how the nets' rain runoff is found.
      {"CDSNet", "ZEBEV", {{"0", "Fließzeitverfahren anwenden"}, {"1", "Direkteingabe Niederschlagsabfluss"}}},
      // Discharge point: position, quality classes, eutrophication and recolonisation.
      {"CDSEst", "LAGE", {{"0", "Tiefland"}, {"1", "Mittelgebirge"}}},
      {"CDSEst", "GUETE", Classes({"?", "I", "I-II", "II", "II-III", "III", "III-IV", "IV"})},
      {"CDSEst", "STRUKTUR", structure},
      {"CDSEst",
       "EUTROPH",
       {{"0", "keine"},
        {"1", "zu vermuten (pH + 0,5)"},
        {"2", "in Abschnitten (pH + 0,5)"},
        {"3", "deutlich erkennbar (pH + 1,0)"}}},
      {"CDSEst", "WBP_ERHOBEN", {{"0", "nicht erhoben"}, {"1", "Verfahren 1"}, {"2", "Verfahren 2"}}},
      {"CDSEst", "WBP1StrukturO", structure},
      {"CDSEst", "WBP1StrukturU", structure},
      {"CDSEst", "WBP1Aufwander", Barriers()},
      {"CDSEst", "WBP1AufUndAb", Barriers()},
      // Sub-areas of a net or a single area: the pollution category of the area.
      {"CDSAEK",
       "Kategorie",
       {{"1", "I (gering belastet)"}, {"2", "II (mäßig belastet)"}, {"3", "III (stark belastet)"}}},
  };
}

}  // namespace

const std::vector<TChoiceList>& FieldChoiceLists() {
  // Built on the first call only. The initialisation of a function-local static runs once, even
  // when several threads call at the same time.
  static const std::vector<TChoiceList> lists = Build();
  return lists;
}

const TChoiceList* FieldChoices(std::string_view table, std::string_view field) {
  // Linear search. The first list whose table and field both match is returned.
  for (const TChoiceList& l : FieldChoiceLists()) {
    if (SameName(l.Table, table) && SameName(l.Field, field)) return &l;
  }
  return nullptr;
}

// The stored value is trimmed, but the choice values are compared exactly and with regard to case.
// For example, " 2 " matches "2" in the barrier list and gives index 2.
int ChoiceIndex(const TChoiceList& list, std::string_view value) {
  const std::string_view v = Trimmed(value);
  for (std::size_t i = 0; i < list.Choices.size(); ++i) {
    if (list.Choices[i].Value == v) return static_cast<int>(i);
  }
  return -1;
}

std::string ChoiceText(std::string_view table, std::string_view field, std::string_view value) {
  if (const TChoiceList* l = FieldChoices(table, field)) {
    const int i = ChoiceIndex(*l, value);
    if (i >= 0) return l->Choices[static_cast<std::size_t>(i)].Text;
  }
  // When the code is not found, the value is returned as given, untrimmed; this also applies to a
  // field with no choice list.
  return std::string(value);
}

}  // namespace lomira
