// Comparison of texts without regard to letter case, as component and series names are compared.
#pragma once

#include <string_view>

namespace lomira {

// True when two UTF-8 texts are equal without regard to case (ASCII and the letters of
// Windows-1252, umlauts included).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Orders two UTF-8 texts by code point after case folding (as SameTextIgnoringCase folds):
// negative, 0 or positive.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

// The text without leading and trailing blanks (spaces, tabs and line breaks).
std::string_view TrimBlanks(std::string_view s);

}  // namespace lomira
