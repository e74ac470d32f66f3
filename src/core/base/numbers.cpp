/*
 * Reads and writes numbers independently of the process locale through std::from_chars and
 * std::to_chars. ParseNumber and ParseInteger both trim blanks and drop one leading '+', which
 * from_chars would reject, before requiring the whole text to be consumed. FormatRoundTripComma
 * reuses FormatRoundTrip and swaps the point for a comma.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>

namespace lomira {

namespace {

std::string_view Trim(std::string_view s) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text, char decimalSeparator) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The 400-character cap bounds the copy into buffer below.
  if (text.empty() || text.size() > 400) return std::nullopt;
  std::string buffer(text);
  for (char& c : buffer) {
    // With ',' as separator, "1,5" becomes "1.5" while "1.5" is rejected; with '.', the text
    // passes unchanged.
    if (c == decimalSeparator) {
      c = '.';
    } else if (c == '.' && decimalSeparator != '.') {
      return std::nullopt;  // the other separator is not a decimal point here
    }
  }
  double value = 0.0;
  const char* first = buffer.data();
  const char* last = first + buffer.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // The isfinite test rejects texts such as "inf" or "nan", which from_chars reads as non-finite
  // values.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FormatRoundTrip(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Without a precision, to_chars writes the shortest text that reads back to the same double.
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string FormatRoundTripComma(double value) {
  std::string s = FormatRoundTrip(value);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

}  // namespace lomira
