// The input fields whose value is one of a few fixed codes, with the German words shown for
// each code: the forms offer them as a choice, and every list or sheet that names a code in
// words takes the word from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lomira {

// One choice: the value stored in the field and the words shown for it.
struct TFieldChoice {
  std::string Value;
  std::string Text;
};

// The fixed choices of one field of a project table.
struct TChoiceList {
  std::string Table;  // "CDSEst"
  std::string Field;  // "LAGE"
  std::vector<TFieldChoice> Choices;
};

// Every field with fixed choices.
const std::vector<TChoiceList>& FieldChoiceLists();

// The choices of a field (table and field compared without regard to case), or nullptr for a
// field that takes any value of its type.
const TChoiceList* FieldChoices(std::string_view table, std::string_view field);

// The position of a stored value among the choices (blanks around the value ignored), or -1
// when the value is none of them.
int ChoiceIndex(const TChoiceList& list, std::string_view value);

// The words for a stored value; the value itself when it is none of the choices.
std::string ChoiceText(std::string_view table, std::string_view field, std::string_view value);

}  // namespace lomira
