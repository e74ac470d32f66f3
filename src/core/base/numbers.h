// Locale-independent reading and writing of numbers in files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomira {

// Reads a whole text as a number, independent of the process locale. Leading and trailing
// blanks are ignored; decimalSeparator is '.' or ','. A leading '+' is allowed. Returns
// nothing when the text is empty, has other characters, or is out of the double range.
std::optional<double> ParseNumber(std::string_view text, char decimalSeparator = '.');

// Like ParseNumber, but for whole numbers only (no separator, no exponent).
std::optional<long long> ParseInteger(std::string_view text);

// Shortest text that reads back to exactly the same double, with '.' as decimal point
// ("0.1", "1e-20", "3"). NaN and infinities are written as "NAN", "INF", "-INF".
std::string FormatRoundTrip(double value);

// FormatRoundTrip with the decimal comma ("0,5"), as default expressions are stored.
std::string FormatRoundTripComma(double value);

}  // namespace lomira
