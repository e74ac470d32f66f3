// Operator and function codes of the compiled (postfix) script form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lomira::scriptops {

// In the postfix form every operator and built-in function is written as kOpMark followed by
// one byte (kOpBase + code). Operands never contain control characters outside quotes and
// brackets, since the text preparation turns every control character into a blank.
inline constexpr char kOpMark = '\x1F';
inline constexpr unsigned char kOpBase = 0x21;

// Instruction kinds (first character of an instruction); anything else is an assignment.
inline constexpr char kCondJump = '\x01';
inline constexpr char kJump = '\x02';
inline constexpr char kEval = '\x03';

// End (exclusive) of a bracketed name starting at text[p] == '[', in the script text and in
// the postfix form alike; brackets nest, brackets between single or double quotes do not
// count. npos when it is not closed.
inline std::size_t BracketEnd(std::string_view text, std::size_t p) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = p; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

enum class TOp : std::uint8_t {
  Add, Sub, Mul, Div, Pow, And, Or, Mod,
  Eq, Ne, Lt, Gt, Le, Ge,
  Not, Neg, Pos,
  Min, Max, SetArray, GetArray,
  Int, Frac, Round, Ln, Log, Exp, Sin, Cos, Tan, Cot, Sinh, Cosh, Tanh, Coth,
  Asin, Acos, Atan, Acot, Sqrt, Abs, Sign, Grad, Str, Length, Uppercase, Lowercase,
  Ltrim, Rtrim, Trim, StrToDate, StrToTime, StrToDateTime, DayOfWeek, DayOfMonth, DayOfYear,
  HourOf, MinuteOf, MonthOf, YearOf, Show, Fak,
  Inhalt, Volumen, Drossel, Qd, Zufluss, Abfluss,
  Count
};

// Precedence level in the translation: lower binds tighter.
inline int Level(TOp op) {
  switch (op) {
    case TOp::Mul: case TOp::Div: case TOp::Pow: case TOp::And: case TOp::Or:
    case TOp::Mod: case TOp::Not:
      return 1;
    case TOp::Add: case TOp::Sub: case TOp::Neg: case TOp::Pos:
      return 2;
    case TOp::Eq: case TOp::Ne: case TOp::Lt: case TOp::Gt: case TOp::Le: case TOp::Ge:
      return 3;
    default:
      return 0;  // functions
  }
}

// Number of values an operator takes from the stack.
inline int Arity(TOp op) {
  switch (op) {
    case TOp::Not: case TOp::Neg: case TOp::Pos:
      return 1;
    case TOp::SetArray:
      return 3;
    default:
      return op < TOp::Not || op == TOp::Min || op == TOp::Max || op == TOp::GetArray ? 2 : 1;
  }
}

struct TFunctionName {
  std::string_view name;
  TOp op;
};

// Built-in functions by name (upper case). MIN and MAX take two arguments.
inline constexpr TFunctionName kFunctions[] = {
    {"INT", TOp::Int}, {"FRAC", TOp::Frac}, {"ROUND", TOp::Round}, {"LN", TOp::Ln},
    {"LOG", TOp::Log}, {"EXP", TOp::Exp}, {"SIN", TOp::Sin}, {"COS", TOp::Cos},
    {"TAN", TOp::Tan}, {"COT", TOp::Cot}, {"SINH", TOp::Sinh}, {"COSH", TOp::Cosh},
    {"TANH", TOp::Tanh}, {"COTH", TOp::Coth}, {"ASIN", TOp::Asin}, {"ACOS", TOp::Acos},
    {"ATAN", TOp::Atan}, {"ACOT", TOp::Acot}, {"SQRT", TOp::Sqrt}, {"ABS", TOp::Abs},
    {"SIGN", TOp::Sign}, {"GRAD", TOp::Grad}, {"STR", TOp::Str}, {"LENGTH", TOp::Length},
    {"UPPERCASE", TOp::Uppercase}, {"LOWERCASE", TOp::Lowercase}, {"LTRIM", TOp::Ltrim},
    {"RTRIM", TOp::Rtrim}, {"TRIM", TOp::Trim}, {"STRTODATE", TOp::StrToDate},
    {"STRTOTIME", TOp::StrToTime}, {"STRTODATETIME", TOp::StrToDateTime},
    {"DAYOFWEEK", TOp::DayOfWeek}, {"DAYOFMONTH", TOp::DayOfMonth},
    {"DAYOFYEAR", TOp::DayOfYear}, {"HOUROF", TOp::HourOf}, {"MINUTEOF", TOp::MinuteOf},
    {"MONTHOF", TOp::MonthOf}, {"YEAROF", TOp::YearOf}, {"SHOW", TOp::Show},
    {"FAK", TOp::Fak}, {"INHALT", TOp::Inhalt}, {"VOLUMEN", TOp::Volumen},
    {"DROSSEL", TOp::Drossel}, {"QD", TOp::Qd}, {"ZUFLUSS", TOp::Zufluss},
    {"ABFLUSS", TOp::Abfluss}, {"MIN", TOp::Min}, {"MAX", TOp::Max},
};

}  // namespace lomira::scriptops
