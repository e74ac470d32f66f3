// Display texts of table values and the clipboard form of a table.
#include "report/table_text.h"

#include "base/formats.h"
#include "simulation/results.h"

namespace lomira {

// Tries the value's alternatives in turn; a double in a date-time field gets the date-time format
// before any number format, and an invalid date or any other alternative gives "".
std::string DisplayText(const TFieldDef& field, const TValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    if (IsDateTimeField(field)) return FormatDateTime("dd.mm.yy hh:nn:ss", *d);
    return FormatFloat(field.displayFormat.empty() ? "###,##0.00" : field.displayFormat, *d);
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "ja" : "nein";
  if (const auto* date = std::get_if<TDatum>(&value)) {
    return date->IsValid() ? DateToStr(date->ToDateTime()) : std::string();
  }
  return {};
}

namespace {

// Turns tabs and line breaks into blanks so that one value cannot add a column or a row to the
// tab-separated text.
std::string Cell(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

bool IsNumberColumn(const TFieldDef& field) {
  return (field.type == TFieldType::Integer || field.type == TFieldType::Float) && !IsDateTimeField(field);
}

// A record with fewer values than fields still gets every tab: three fields and one value give
// "x", two tabs and a line break, so later columns stay aligned.
std::string ClipboardText(const TTable& table) {
  std::string out;
  for (int c = 0; c < table.FieldCount(); ++c) {
    if (c > 0) out += '\t';
    out += Cell(table.Field(c).Label());
  }
  out += '\n';
  for (const TRecord& record : table.Rows()) {
    for (int c = 0; c < table.FieldCount(); ++c) {
      if (c > 0) out += '\t';
      if (c < static_cast<int>(record.values.size())) {
        out += Cell(DisplayText(table.Field(c), record.values[static_cast<std::size_t>(c)]));
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace lomira
