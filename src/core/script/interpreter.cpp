/*
 * Runs the compiled scripts of components against a TScriptHost. PrepareScript applies the
 * variable limits, clears the component's own variables and jump labels, and compiles the source.
 * DoScript then walks the code: each entry is a jump, a conditional jump, an evaluation or an
 * assignment, and each expression is a postfix string evaluated on a fixed stack. Names resolve to
 * built-in constants and clock values, to globals (a leading "_") or to own variables, which keep
 * their values between DoScript calls until the next PrepareScript; assigning QD, DKL, DKI or DKZ
 * sets the host's throttle outflow instead. Every instruction and token counts toward a step
 * budget, and any fault throws TScriptAbbruch, which DoScript returns as an error naming the
 * component.
 */
#include "script/interpreter.h"

#include <cmath>
#include <fmt/format.h>

#include "base/codec.h"
#include "base/datetime.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "base/numeric.h"

namespace lomira {

using scriptops::TOp;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Guards every real result: NaN aborts as an invalid operation and infinity as an overflow, so no
// non-finite number passes through it.
double Finite(double v) {
  if (std::isnan(v)) throw TScriptAbbruch("Ungültige Gleitkommaoperation");
  if (std::isinf(v)) throw TScriptAbbruch("Gleitkommaüberlauf");
  return v;
}

// Kind of the result of + - * on two numbers.
TbbKind ArithmeticKind(const TbbValue& a, const TbbValue& b, TOp op, double result) {
  // A sum with exactly one date-time operand is a date-time, a difference only when the date-time
  // is on the left: date - 2 is a date, while 2 - date and date - date are numbers.
  const bool ad = a.kind == TbbKind::DateTime, bd = b.kind == TbbKind::DateTime;
  if ((op == TOp::Add || op == TOp::Sub || op == TOp::Or) && ad != bd && (ad || op != TOp::Sub))
    return TbbKind::DateTime;
  const bool ai = a.kind == TbbKind::Integer || a.kind == TbbKind::Empty;
  const bool bi = b.kind == TbbKind::Integer || b.kind == TbbKind::Empty;
  // Stays Integer only within 2^53, the range where a double holds every whole number: 3 + 4 is
  // Integer 7, 3 + 4.5 is Real.
  if (ai && bi && std::fabs(result) <= 9007199254740992.0) return TbbKind::Integer;
  return TbbKind::Real;
}

// Only ASCII letters change; umlauts and other multibyte characters pass through unchanged.
std::string UpperLower(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

}  // namespace

TbbInterpreter::TbbInterpreter() : parser_(*this) {}

// ---------------------------------------------------------------------------------------------

TResult<void> TbbInterpreter::PrepareScript(const std::vector<std::string>& source,
                                            TScriptCode& code, std::vector<std::string>& errors) {
  // Limits are applied before the stores are cleared and the code compiled; steps_ is reset here
  // as well as in DoScript.
  own_.SetMaxEntries(limits_.maxVariables);
  globals_->SetMaxEntries(limits_.maxVariables);
  own_.Clear();
  parser_.ClearLabels();
  steps_ = 0;
  return parser_.Compile(source, code, errors);
}

TResult<void> TbbInterpreter::DoScript(std::string_view component, const TScriptCode& code) {
  // current_ names the component for SELF, the host calls and error texts; lastFault_ stays
  // Function unless the thrown TScriptAbbruch carries its own fault.
  current_.assign(component);
  lastFault_ = TScriptFault::Function;
  own_.SetMaxEntries(limits_.maxVariables);
  globals_->SetMaxEntries(limits_.maxVariables);
  try {
    std::size_t ip = 0;
    steps_ = 0;
    while (ip < code.size()) {
      // Empty entries and jumps count too, so a loop made only of jumps still hits the budget.
      CountStep();
      const std::string& in = code[ip];
      if (in.empty()) {
        ++ip;
        continue;
      }
      const char kind = in[0];
      if (kind == scriptops::kCondJump || kind == scriptops::kJump) {
        if (in.size() < 3) throw TScriptAbbruch("Beschädigte Sprunganweisung");
        // Two bytes, low byte first: 44 and 1 give 300. A target at or beyond the end of the code
        // ends the script.
        const std::size_t target = static_cast<unsigned char>(in[1]) |
                                   (static_cast<std::size_t>(static_cast<unsigned char>(in[2])) << 8);
        if (kind == scriptops::kJump) {
          ip = target;
        } else {
          const TbbValue v = Evaluate(std::string_view(in).substr(3));
          // A conditional jump is taken when its condition is zero and falls through otherwise.
          ip = IsZero(v) ? target : ip + 1;
        }
      } else if (kind == scriptops::kEval) {
        Evaluate(std::string_view(in).substr(1));
        ++ip;
      } else {
        // An assignment is "name expression"; without a blank the expression is empty and yields
        // the empty value.
        const std::size_t blank = in.find(' ');
        const std::string_view name = std::string_view(in).substr(0, blank);
        const std::string_view expr =
            blank == std::string::npos ? std::string_view{} : std::string_view(in).substr(blank + 1);
        const TbbValue v = Evaluate(expr);
        SetVariable(name, v);
        ++ip;
      }
    }
  } catch (const TScriptAbbruch& e) {
    lastFault_ = e.fault;
    TFehler f{e.what(), {}, 0, 0, std::string(component)};
    return tl::unexpected(std::move(f));
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Names and component queries

TbbValue TbbInterpreter::GetVariable(std::string_view name) {
  // Built-in names are matched by length, then without regard to case, and take precedence over
  // own variables: an own variable assigned as "PI" is stored, but reads still return pi. Without
  // a host the clock names read 0.
  if (name.empty()) return TbbValue::Integer(0);
  if (name[0] == '_') return globals_->Get(name);
  switch (name.size()) {
    case 2:
      if (EqualsNoCase(name, "DT")) return TbbValue::Real(host_ ? host_->StepMinutes() : 0.0);
      if (EqualsNoCase(name, "PI")) return TbbValue::Real(kPi);
      if (EqualsNoCase(name, "G2")) return TbbValue::Fixed(19.62);
      break;
    case 3:
      if (EqualsNoCase(name, "NOW")) return TbbValue::Date(host_ ? host_->Now() : 0.0);
      break;
    case 4:
      if (EqualsNoCase(name, "ZEIT")) return TbbValue::Date(host_ ? host_->CurrentTime() : 0.0);
      if (EqualsNoCase(name, "SELF")) return TbbValue::Text(current_);
      break;
    case 10:
      if (EqualsNoCase(name, "BILANZENDE"))
        return TbbValue::Date(host_ ? host_->BalanceEnd() : 0.0);
      break;
    case 11:
      if (EqualsNoCase(name, "BILANZSTART"))
        return TbbValue::Date(host_ ? host_->BalanceStart() : 0.0);
      break;
    default:
      break;
  }
  return own_.Get(name);
}

void TbbInterpreter::SetVariable(std::string_view name, const TbbValue& value) {
  // QD is range-checked and handed to the host for the current component, never stored as a
  // variable.
  if (EqualsNoCase(name, "QD")) {
    const double qd = ScriptToNumber(value, locale_);
    CheckQD(name, qd);
    if (host_) host_->SetQD(current_, qd);
    return;
  }
  if (!name.empty() && name[0] == '_') {
    globals_->Set(name, value);
    return;
  }
  // The value is a text of x,y pairs; x is the storage content for DKL and DKI, the inflow in l/s
  // for DKZ (0.3 m³ in a 60 s step gives 5 l/s). When the host knows no such component, nothing is
  // set or stored.
  const bool dkl = EqualsNoCase(name, "DKL") || EqualsNoCase(name, "DKI");
  if (dkl || EqualsNoCase(name, "DKZ")) {
    TScriptElementValues ev;
    if (host_ && host_->GetElementValues(current_, ev)) {
      const double x =
          dkl ? ev.inhalt : SafeDivide(ev.zufluss * 1000.0, host_->StepSeconds());
      ThrottleCurve(name, ScriptToText(value, locale_), x);
    }
    return;
  }
  own_.Set(name, value);
}

// A finite QD passes when the host sets no range or it lies within low..high inclusive; otherwise
// a Value fault is thrown whose message gives the value and, for a finite one, the allowed range.
void TbbInterpreter::CheckQD(std::string_view variable, double qd) const {
  double low = 0, high = 0;
  const bool ranged = host_ && host_->QDRange(current_, low, high);
  if (std::isfinite(qd) && (!ranged || (qd >= low && qd <= high))) return;
  // Only a failing script gets here: the message is put together now.
  const auto text = [&](double v) {
    if (std::isnan(v)) return std::string("keine Zahl");
    if (std::isinf(v)) return std::string(v > 0 ? "unendlich" : "minus unendlich");
    return ScriptFloatToText(v, locale_);
  };
  // Short enough for a row of the error table, which names the component itself.
  if (!std::isfinite(qd)) {
    throw TScriptAbbruch(TScriptFault::Value,
                         fmt::format("{} = {}: kein endlicher Wert", variable, text(qd)));
  }
  throw TScriptAbbruch(TScriptFault::Value,
                       fmt::format("{} = {} l/s, zulässig {} bis {} l/s", variable, text(qd),
                                   text(low), text(high)));
}

// Linear interpolation in the pairs, read with "." as decimal point whatever the locale. For
// "0,0,10,5,20,8" and x = 15, (10,5) lies below and (20,8) above, so QD = 5 + 3 * 5 / 10 = 6.5. An
// x at or below the first x gives the first y, one beyond the last x the last y. A number that
// fails to parse or a missing y among the pairs read ends the call without setting QD.
void TbbInterpreter::ThrottleCurve(std::string_view name, std::string_view list, double x) {
  // Pairs x1,y1,x2,y2,... with "." as decimal point, read from the front as far as needed.
  std::size_t pos = 0;
  bool ok = true;
  auto next = [&]() -> double {
    if (pos > list.size()) {
      ok = false;
      return 0.0;
    }
    std::size_t comma = list.find(',', pos);
    if (comma == std::string_view::npos) comma = list.size();
    const auto n = ParseNumber(list.substr(pos, comma - pos), '.');
    pos = comma + 1;
    if (!n) ok = false;
    return n ? *n : 0.0;
  };
  double xPrev = next(), yPrev = next();
  if (!ok) return;
  double qd = yPrev;
  if (x > xPrev) {
    double xk = xPrev, yk = yPrev;
    while (x > xk && pos <= list.size()) {
      xPrev = xk;
      yPrev = yk;
      xk = next();
      yk = next();
      if (!ok) return;
    }
    if (x > xk) {
      qd = yk;
    } else {
      qd = yPrev + (yk - yPrev) * (x - xPrev) * SafeReciprocal(xk - xPrev);
    }
  }
  CheckQD(name, qd);
  if (host_) host_->SetQD(current_, qd);
}

// The argument names a component or SELF; without a host or for an unknown component the result is
// the text "NULL". Volumes per step become l/s as volume * 1000 / step seconds: 1.2 m³ in 300 s
// gives 4 l/s.
TbbValue TbbInterpreter::ElementFunction(TOp op, std::string_view argument) {
  const std::string_view name = EqualsNoCase(argument, "SELF") ? std::string_view(current_) : argument;
  TScriptElementValues ev;
  if (!host_ || !host_->GetElementValues(name, ev)) return TbbValue::Text("NULL");
  TScriptElementValues self;
  const bool haveSelf = host_->GetElementValues(current_, self);
  // A component later in the computation order has not computed this step yet.
  const bool later = haveSelf && ev.order > self.order;
  const double seconds = host_->StepSeconds();
  auto flow = [&](double volume) { return TbbValue::Real(SafeDivide(volume * 1000.0, seconds)); };
  const bool bauwerk = ev.klasse == TScriptElementClass::Bauwerk;
  const bool netz = ev.klasse == TScriptElementClass::Netz;
  // For a component later in the order, inflow and own runoff come from the last completed step.
  const double zufluss = later ? ev.zuflussVorher : ev.zufluss;
  const double eigen = later ? ev.eigenabflussVorher : ev.eigenabfluss;
  // Structure queries give 0 for anything but a structure; a net's inflow excludes its own runoff,
  // a structure's outflow is its throttled outflow, and any other component's outflow equals its
  // inflow.
  switch (op) {
    case TOp::Volumen:
      return bauwerk ? TbbValue::Integer(static_cast<double>(Round(ev.volumen))) : TbbValue::Integer(0);
    case TOp::Inhalt:
      return bauwerk ? TbbValue::Real(ev.inhalt) : TbbValue::Integer(0);
    case TOp::Drossel:
      return bauwerk ? TbbValue::Real(ev.drossel) : TbbValue::Integer(0);
    case TOp::Qd:
      return bauwerk ? TbbValue::Real(ev.qd) : TbbValue::Integer(0);
    case TOp::Zufluss:
      return flow(netz ? zufluss - eigen : zufluss);
    case TOp::Abfluss:
      if (bauwerk) return flow(ev.drosselabfluss);
      return flow(zufluss);
    default:
      throw TScriptAbbruch("Ungültige Typumwandlung");
  }
}

// For an existing component (SELF meaning the current one) the call aborts with a type-conversion
// error naming the function; an empty or unknown name gives "NULL".
std::string TbbInterpreter::CompileTimeFunction(std::string_view name, std::string_view arg1) {
  TScriptElementValues ev;
  const std::string_view element = EqualsNoCase(arg1, "SELF") ? std::string_view(current_) : arg1;
  if (host_ && !element.empty() && host_->GetElementValues(element, ev))
    throw TScriptAbbruch(fmt::format("Ungültige Typumwandlung: Funktion {}", name));
  return "NULL";
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void TbbInterpreter::Push(TbbValue v) {
  // stack_ has a fixed capacity; an expression needing more open values aborts instead of growing
  // it.
  if (sp_ >= static_cast<int>(stack_.size()))
    throw TScriptAbbruch("Stapelüberlauf: mehr als 8 offene Werte");
  stack_[sp_++] = std::move(v);
}

// The limit counts bytes, so a text of umlauts reaches it before its character count would.
void TbbInterpreter::CheckText(const std::string& s) const {
  if (s.size() > limits_.maxTextLength)
    throw TScriptAbbruch(fmt::format("Text zu lang (höchstens {} Zeichen)", limits_.maxTextLength));
}

bool TbbInterpreter::IsZero(const TbbValue& v) const {
  return ScriptToNumber(v, locale_) == 0.0;
}

// Texts compare bytewise, also against the empty value; the empty value equals only an empty text
// and is smaller than any other; every other pair compares as numbers.
int TbbInterpreter::Compare(const TbbValue& a, const TbbValue& b) const {
  if (a.IsText() && (b.IsText() || b.IsEmpty())) return a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
  if (a.IsEmpty() && b.IsText()) return b.text.empty() ? 0 : -1;
  const double x = ScriptToNumber(a, locale_), y = ScriptToNumber(b, locale_);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The index is rounded to the nearest whole number and must lie in 0..maxArrayIndex, NaN failing
// the negated test too; 2.6 on A names "A[3]". An element is an ordinary variable of that name, so
// an array named with a leading "_" is global.
std::string TbbInterpreter::ArrayName(const TbbValue& name, const TbbValue& index) const {
  const double i = ScriptToNumber(index, locale_);
  const double r = std::nearbyint(i);
  if (!(r >= 0 && r <= limits_.maxArrayIndex))
    throw TScriptAbbruch(fmt::format("Feldindex {} außerhalb von 0 bis {}",
                                     ScriptFloatToText(i, locale_), limits_.maxArrayIndex));
  return fmt::format("{}[{}]", ScriptToText(name, locale_), static_cast<long long>(r));
}

// One budget for the whole DoScript run, shared by instructions and expression tokens.
void TbbInterpreter::CountStep() {
  if (++steps_ > limits_.maxSteps)
    throw TScriptAbbruch(TScriptFault::Budget,
                         fmt::format("Script von \"{}\": Rechenzeit des Scripts überschritten "
                                     "(nach {} Rechenschritten abgebrochen, Endlosschleife?)",
                                     current_, limits_.maxSteps));
}

// Postfix: literals and names push, operators replace their operands with the result. The stack is
// emptied at the start; the result is the bottom value, and an empty expression gives the empty
// value.
TbbValue TbbInterpreter::Evaluate(std::string_view s) {
  sp_ = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    CountStep();
    if (false) {
    } else if (c == '\'') {
      std::string text;
      std::size_t j = i + 1;
      while (j < s.size()) {
        if (s[j] == '\'') {
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            text += '\'';
            j += 2;
            continue;
          }
          break;
        }
        text += s[j++];
      }
      CheckText(text);
      Push(TbbValue::Text(std::move(text)));
      i = j + 1;
    } else if (c == '[') {
      // An unclosed name runs to the end of the expression.
      const std::size_t close = scriptops::BracketEnd(s, i);
      const std::size_t end = close == std::string_view::npos ? s.size() : close - 1;
      Push(GetVariable(s.substr(i + 1, end - i - 1)));
      i = end + 1;
    } else if (c == scriptops::kOpMark) {
      if (i + 1 >= s.size()) throw TScriptAbbruch("Beschädigter Operator");
      const unsigned code = static_cast<unsigned char>(s[i + 1]) - scriptops::kOpBase;
      if (code >= static_cast<unsigned>(TOp::Count)) throw TScriptAbbruch("Beschädigter Operator");
      Apply(static_cast<TOp>(code));
      i += 2;
    } else {
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != scriptops::kOpMark) ++j;
      const std::string_view token = s.substr(i, j - i);
      // Every "." in a number literal becomes the locale's separator before parsing, so a point is
      // always accepted as the decimal point.
      if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
        std::string number(token);
        for (char& d : number)
          if (d == '.') d = locale_.decimalSeparator;
        const auto n = ParseNumber(number, locale_.decimalSeparator);
        if (!n) throw TScriptAbbruch("'" + number + "' ist kein gültiger Gleitkommawert");
        Push(TbbValue::Real(*n));
      } else {
        Push(GetVariable(token));
      }
      i = j;
    }
  }
  if (sp_ == 0) return {};
  return std::move(stack_[0]);
}

// Unary functions work on the top value in place; binary operators leave their result in the left
// operand's slot, one value fewer.
void TbbInterpreter::Apply(TOp op) {
  const int arity = scriptops::Arity(op);
  if (sp_ < arity) throw TScriptAbbruch("Operand fehlt (Stapelunterlauf)");
  if (arity == 1) {
    ApplyFunction(op, stack_[sp_ - 1]);
    return;
  }
  // Takes name, index and value, assigns, and leaves the value in the name's slot, two values
  // fewer, so the assignment can be used as a value.
  if (op == TOp::SetArray) {
    const std::string name = ArrayName(stack_[sp_ - 3], stack_[sp_ - 2]);
    SetVariable(name, stack_[sp_ - 1]);
    stack_[sp_ - 3] = std::move(stack_[sp_ - 1]);
    sp_ -= 2;
    return;
  }
  TbbValue& a = stack_[sp_ - 2];
  TbbValue& b = stack_[sp_ - 1];
  TbbValue r;
  switch (op) {
    case TOp::Add:
    case TOp::Or:
      // Text plus text, also with OR, concatenates; the length check runs only when the sum
      // exceeds the limit, and then throws. A text with a number is added as numbers.
      if (a.IsText() && b.IsText()) {
        if (a.text.size() + b.text.size() > limits_.maxTextLength) CheckText(a.text + b.text);
        r = TbbValue::Text(a.text + b.text);
        break;
      }
      [[fallthrough]];
    case TOp::Sub:
    case TOp::Mul:
    // ADD and OR sum, SUB subtracts, MUL and AND multiply.
    case TOp::And: {
      const double x = ScriptToNumber(a, locale_), y = ScriptToNumber(b, locale_);
      const double v = Finite(op == TOp::Add || op == TOp::Or ? x + y
                              : op == TOp::Sub                ? x - y
                                                              : x * y);
      r.kind = ArithmeticKind(a, b, op, v);
      r.num = v;
      break;
    }
    case TOp::Div: {
      const double x = ScriptToNumber(a, locale_), y = ScriptToNumber(b, locale_);
      // Division by zero gives 0 rather than an error; the quotient is always Real, so 6 / 3 is
      // Real 2.
      r = TbbValue::Real(y == 0.0 ? 0.0 : Finite(x / y));
      break;
    }
    case TOp::Pow:
      r = TbbValue::Real(Finite(std::pow(ScriptToNumber(a, locale_), ScriptToNumber(b, locale_))));
      break;
    case TOp::Mod: {
      // whole numbers by rounding, halves to even
      const double x = std::nearbyint(ScriptToNumber(a, locale_));
      const double y = std::nearbyint(ScriptToNumber(b, locale_));
      // The bound keeps both within long long; a divisor of -1 gives 0 directly, skipping the one
      // quotient that overflows. The remainder takes the dividend's sign: -7 MOD 3 is -1.
      if (!(std::fabs(x) < 9.2e18) || !(std::fabs(y) < 9.2e18))
        throw TScriptAbbruch("MOD: Wert außerhalb des ganzzahligen Bereichs");
      if (y == 0.0) throw TScriptAbbruch("Division durch Null (MOD)");
      const auto xi = static_cast<long long>(x), yi = static_cast<long long>(y);
      r = TbbValue::Integer(yi == -1 ? 0.0 : static_cast<double>(xi % yi));
      break;
    }
    // Comparisons give Integer 1 or 0.
    case TOp::Eq: r = TbbValue::Integer(Compare(a, b) == 0); break;
    case TOp::Ne: r = TbbValue::Integer(Compare(a, b) != 0); break;
    case TOp::Lt: r = TbbValue::Integer(Compare(a, b) < 0); break;
    case TOp::Gt: r = TbbValue::Integer(Compare(a, b) > 0); break;
    case TOp::Le: r = TbbValue::Integer(Compare(a, b) <= 0); break;
    case TOp::Ge: r = TbbValue::Integer(Compare(a, b) >= 0); break;
    // Equal values keep the left operand; the result keeps its kind, text or number.
    case TOp::Min:
      r = Compare(b, a) < 0 ? std::move(b) : std::move(a);
      break;
    case TOp::Max:
      r = Compare(b, a) > 0 ? std::move(b) : std::move(a);
      break;
    case TOp::GetArray: {
      const std::string name = ArrayName(a, b);
      r = GetVariable(name);
      break;
    }
    default:
      throw TScriptAbbruch("Beschädigter Operator");
  }
  a = std::move(r);
  --sp_;
}

void TbbInterpreter::ApplyFunction(TOp op, TbbValue& v) {
  auto num = [&]() { return ScriptToNumber(v, locale_); };
  auto real = [&](double x) { v = TbbValue::Real(Finite(x)); };
  auto whole = [&](double x) { v = TbbValue::Integer(x); };
  // The value as date-time; ScriptToDateTime refuses values without a calendar date.
  auto date = [&]() { return ScriptToDateTime(v, locale_); };
  auto currentYear = [&]() {
    const int year = host_ ? YearOf(host_->Now()) : 0;
    return year != 0 ? year : 2000;
  };
  auto text = [&]() { return ScriptToText(v, locale_); };
  switch (op) {
    case TOp::Not: whole(IsZero(v) ? 1 : 0); break;
    // Keeps Integer and Fixed, makes anything else, dates included, Real, and turns -0 into 0.
    case TOp::Neg: {
      const double x = -num();
      const TbbKind k = v.kind == TbbKind::Integer || v.kind == TbbKind::Fixed ? v.kind : TbbKind::Real;
      v = TbbValue{k, x == 0.0 ? 0.0 : x, {}};
      break;
    }
    case TOp::Pos: break;
    // Truncates toward zero: INT(-2.7) is -2 and FRAC(-2.7) is -0.7, both Real.
    case TOp::Int: real(std::trunc(num())); break;
    case TOp::Frac: { const double x = num(); real(x - std::trunc(x)); break; }
    case TOp::Round: {
      // Under the default rounding mode halves go to the even neighbour: ROUND(2.5) is 2; results
      // outside 32-bit integers abort.
      const double r = std::nearbyint(num());
      if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw TScriptAbbruch("ROUND: Wert außerhalb des ganzzahligen Bereichs");
      whole(r);
      break;
    }
    // Arguments outside a function's domain give NaN or infinity, which real() turns into an
    // abort: LN(0) as overflow, SQRT(-1) as invalid operation.
    case TOp::Ln: real(std::log(num())); break;
    case TOp::Log: real(std::log10(num())); break;
    case TOp::Exp: real(std::exp(num())); break;
    case TOp::Sin: real(std::sin(num())); break;
    case TOp::Cos: real(std::cos(num())); break;
    case TOp::Tan: real(std::tan(num())); break;
    // A zero tangent maps to infinity, so COT(0) aborts as an overflow.
    case TOp::Cot: { const double t = std::tan(num()); real(t == 0.0 ? INFINITY : 1.0 / t); break; }
    case TOp::Sinh: real(std::sinh(num())); break;
    case TOp::Cosh: real(std::cosh(num())); break;
    case TOp::Tanh: real(std::tanh(num())); break;
    case TOp::Coth: { const double t = std::tanh(num()); real(t == 0.0 ? INFINITY : 1.0 / t); break; }
    case TOp::Asin: real(std::asin(num())); break;
    case TOp::Acos: real(std::acos(num())); break;
    case TOp::Atan: real(std::atan(num())); break;
    case TOp::Acot: real(kPi / 2 - std::atan(num())); break;
    case TOp::Sqrt: real(std::sqrt(num())); break;
    case TOp::Abs: real(std::fabs(num())); break;
    case TOp::Sign: {
      // Rounding comes first, so SIGN(0.4) is 0 and SIGN(-0.6) is -1.
      const double r = std::nearbyint(Finite(num()));
      whole(r > 0 ? 1 : r < 0 ? -1 : 0);
      break;
    }
    // Degrees to radians: 180 gives pi.
    case TOp::Grad: real(num() * kPi / 180.0); break;
    case TOp::Str: v = TbbValue::Text(text()); break;
    // Counts UTF-8 characters, not bytes.
    case TOp::Length: whole(static_cast<double>(Utf8Length(text()))); break;
    case TOp::Uppercase: v = TbbValue::Text(UpperLower(text(), true)); break;
    case TOp::Lowercase: v = TbbValue::Text(UpperLower(text(), false)); break;
    case TOp::Ltrim:
    case TOp::Rtrim:
    case TOp::Trim: {
      std::string s = text();
      std::size_t b = 0, e = s.size();
      // Bytes up to 32, the blank and control characters, are trimmed.
      if (op != TOp::Rtrim)
        while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
      if (op != TOp::Ltrim)
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
      v = TbbValue::Text(s.substr(b, e - b));
      break;
    }
    case TOp::StrToDate:
    case TOp::StrToTime:
    case TOp::StrToDateTime: {
      const std::string s = text();
      const TFormatSettings fs = ScriptFormatSettings(locale_);
      // The year passed in is the host's current year, or 2000 without a host or when YearOf gives
      // 0.
      const auto d = op == TOp::StrToDate   ? StrToDate(s, currentYear(), fs)
                     : op == TOp::StrToTime ? StrToTime(s, fs)
                                            : StrToDateTime(s, currentYear(), fs);
      if (!d)
        throw TScriptAbbruch("'" + s.substr(0, 60) + "' ist kein gültiges Datum / keine gültige Zeit");
      v = TbbValue::Date(*d);
      break;
    }
    case TOp::DayOfWeek: whole(DayOfTheWeek(date())); break;
    case TOp::DayOfMonth: whole(DayOf(date())); break;
    case TOp::DayOfYear: whole(DayOfYear(date())); break;
    case TOp::HourOf: whole(HourOf(date())); break;
    case TOp::MinuteOf: whole(MinuteOf(date())); break;
    case TOp::MonthOf: whole(MonthOf(date())); break;
    case TOp::YearOf: whole(YearOf(date())); break;
    // SHOW leaves its value on the stack unchanged.
    case TOp::Show: {
      if (host_) host_->Show(text());
      break;
    }
    case TOp::Fak: {
      // factorial of the rounded value, 0 to 170
      const double n = std::nearbyint(num());
      // 170! is the largest factorial a double holds; the result is Real.
      if (!(n >= 0 && n <= 170)) throw TScriptAbbruch("FAK: Argument außerhalb von 0 bis 170");
      double f = 1.0;
      for (int k = 2; k <= static_cast<int>(n); ++k) f *= k;
      real(f);
      break;
    }
    case TOp::Inhalt:
    case TOp::Volumen:
    case TOp::Drossel:
    case TOp::Qd:
    case TOp::Zufluss:
    case TOp::Abfluss:
      // The top value's text names the component queried.
      v = ElementFunction(op, text());
      break;
    default:
      throw TScriptAbbruch("Beschädigter Operator");
  }
}

}  // namespace lomira
