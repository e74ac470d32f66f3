// Dynamically typed values of the control scripts, their conversions and the run-time error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/formats.h"

namespace lomira {

// Number and date conventions that script values use when they turn into text and back.
// The default is the German desktop: decimal comma, "dd.mm.yyyy hh:nn:ss".
struct TScriptLocale {
  char decimalSeparator = ',';
  char thousandSeparator = '.';
  char dateSeparator = '.';
  char timeSeparator = ':';
};

// The locale as settings of the program's formatting and reading functions (base/formats.h),
// with the scripts' fixed rule for two-digit years: 00-49 are 20xx, 50-99 are 19xx.
TFormatSettings ScriptFormatSettings(const TScriptLocale& loc);

// Bounds that keep a script from hanging or exhausting memory.
struct TScriptLimits {
  std::int64_t maxSteps = 2'000'000;  // per DoScript: instructions + operands and operators
  std::size_t maxTextLength = 65'536;        // bytes of one text value
  std::size_t maxVariables = 100'000;        // entries per variable store
  std::size_t maxSourceLength = 1'000'000;   // characters of a script text
  int maxNesting = 200;                      // nesting depth of statements and expressions
  int maxArrayIndex = 65'535;                // indexed variables: 0 .. maxArrayIndex
};

enum class TbbKind : std::uint8_t {
  Empty,     // no value (an empty expression)
  Integer,   // whole number
  Real,      // 64-bit floating point
  Fixed,     // fixed point with four decimals (only G2)
  Text,      // UTF-8 text
  DateTime,  // days since 30.12.1899, time of day as fraction
};

// One script value. Numbers of every kind live in num; text only for Text.
struct TbbValue {
  TbbKind kind = TbbKind::Empty;
  double num = 0.0;
  std::string text;

  static TbbValue Integer(double v) { return {TbbKind::Integer, v, {}}; }
  static TbbValue Real(double v) { return {TbbKind::Real, v, {}}; }
  static TbbValue Fixed(double v) { return {TbbKind::Fixed, v, {}}; }
  static TbbValue Date(double v) { return {TbbKind::DateTime, v, {}}; }
  static TbbValue Text(std::string v) { return {TbbKind::Text, 0.0, std::move(v)}; }

  bool IsText() const { return kind == TbbKind::Text; }
  bool IsEmpty() const { return kind == TbbKind::Empty; }
};

// A run-time or compile-time failure of a script; caught at the interpreter's boundary and
// handed on as a TFehler. Never leaves the script code.
// What kind of failure ended a script: the callers word their report after it.
enum class TScriptFault : std::uint8_t {
  Function,  // a function name or argument (conversion, stack, operator)
  Budget,    // the program took more steps than its limit allows
  Value,     // a value assigned to a field of the component lies outside its range
};

struct TScriptAbbruch : std::runtime_error {
  using std::runtime_error::runtime_error;
  TScriptAbbruch(TScriptFault kind, const std::string& message)
      : std::runtime_error(message), fault(kind) {}
  TScriptFault fault = TScriptFault::Function;
};

// Value as number; a text that is no number under the locale raises TScriptAbbruch.
double ScriptToNumber(const TbbValue& v, const TScriptLocale& loc);

// Value as text: numbers with the locale's decimal separator and up to 15 significant digits,
// date-times as "dd.mm.yyyy" or "dd.mm.yyyy hh:nn:ss", empty as "".
std::string ScriptToText(const TbbValue& v, const TScriptLocale& loc);

// A real number as text, 15 significant digits, the way number values print.
std::string ScriptFloatToText(double v, const TScriptLocale& loc);

// Value as date-time: numbers as they are, texts read as date and/or time (or as a number).
// Values outside the years 1 to 9999 raise TScriptAbbruch.
double ScriptToDateTime(const TbbValue& v, const TScriptLocale& loc);

}  // namespace lomira
