/*
 * Implements the reverse-Polish calculator with all four registers held as text. X is edited as
 * UTF-8 with a selection counted in characters. Each operation reads X and Y through TextToFloat
 * and computes a value. ShowResult then writes it back to X with six decimals, sets liftPending_,
 * refreshes the hex and binary views and marks all of X. StartEntry clears entryClosed_ (set by
 * Enter) and liftPending_ (set by a result) on the next digit, pushing a pending result first so
 * it survives in Y. Errors go through Fail, which only sets the status text, so no register
 * changes.
 */
#include "design/calculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/codec.h"
#include "base/formats.h"

namespace lomira {

namespace {

// German messages that Fail leaves in Status().
constexpr const char* kDivisionByZero = "Division durch Null";
constexpr const char* kInvalidOperation = "Ungültige Gleitkommaoperation";
constexpr const char* kOverflow = "Gleitkommaüberlauf";

// Byte offset of the character with index `chars` in a UTF-8 text (the end when beyond).
std::size_t ByteOffset(std::string_view text, std::size_t chars) {
  // DecodeUtf8 moves pos past one character per step, so an index past the end gives text.size();
  // for "1,5" index 2 gives byte 2.
  std::size_t pos = 0;
  for (std::size_t k = 0; k < chars && pos < text.size(); ++k) DecodeUtf8(text, pos);
  return pos;
}

}  // namespace

TUpnRechner::TUpnRechner() : t_("0"), z_("0"), y_("0"), x_("0") { RefreshHexBin(); }

void TUpnRechner::SetSelection(std::size_t start, std::size_t length) {
  const std::size_t size = Utf8Length(x_);
  selStart_ = std::min(start, size);
  // selStart_ is already clamped to size, so the subtraction cannot wrap; with X "12,5" (4
  // characters), SetSelection(6, 3) gives start 4 and length 0.
  selLength_ = std::min(length, size - selStart_);
}

void TUpnRechner::SelectAll() {
  selStart_ = 0;
  selLength_ = Utf8Length(x_);
}

// Character positions become byte offsets, so multi-byte characters are replaced whole; afterwards
// the caret sits just after the inserted text with nothing marked.
void TUpnRechner::ReplaceSelection(std::string_view text) {
  const std::size_t from = ByteOffset(x_, selStart_);
  const std::size_t to = ByteOffset(x_, selStart_ + selLength_);
  x_.replace(from, to - from, text);
  selStart_ += Utf8Length(text);
  selLength_ = 0;
}

// The old T is lost; X keeps its text, and an empty X enters Y as "0".
void TUpnRechner::Push() {
  t_ = z_;
  z_ = y_;
  y_ = x_.empty() ? "0" : x_;
}

// T is copied down into Z and also stays in T; the old X is overwritten by Y.
void TUpnRechner::Drop() {
  x_ = y_;
  y_ = z_;
  z_ = t_;
}

void TUpnRechner::RefreshHexBin() {
  // trunc cuts toward zero, so -2.7 is shown as -2; a NaN fails both comparisons below and also
  // clears the views.
  const double v = std::trunc(TextToFloat(x_, 0.0));
  // Beyond the 64-bit range there is no whole number to show.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) {
    hex_.clear();
    bin_.clear();
    return;
  }
  const auto n = static_cast<int64_t>(v);
  char buffer[72];
  // A negative value is shown as its 64-bit two's complement: -1 gives FFFFFFFFFFFFFFFF. The
  // 72-byte buffer holds the 64 binary digits as well.
  auto res = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(n), 16);
  hex_.assign(buffer, res.ptr);
  for (char& c : hex_) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  }
  // Padding to 8 digits: 255 gives "000000FF".
  if (hex_.size() < 8) hex_.insert(0, 8 - hex_.size(), '0');
  // Zero and every negative value show "0" in binary.
  if (n < 1) {
    bin_.assign(1, '0');
  } else {
    res = std::to_chars(buffer, buffer + sizeof buffer, n, 2);
    bin_.assign(buffer, res.ptr);
  }
}

void TUpnRechner::ShowResult(double value) {
  x_ = FormatFixed(value, 6);
  status_.clear();
  // liftPending_ makes the next digit push this result into Y before a new entry begins.
  liftPending_ = true;
  RefreshHexBin();
  SelectAll();
}

bool TUpnRechner::Fail(std::string message) {
  status_ = std::move(message);
  return false;
}

void TUpnRechner::StartEntry() {
  // Does nothing during an entry, so digits keep extending X. With result 3 in X, typing 4 pushes
  // 3 into Y and X becomes "4".
  if (entryClosed_ || liftPending_) {
    if (liftPending_) Push();
    entryClosed_ = false;
    liftPending_ = false;
    x_.clear();
    selStart_ = 0;
    selLength_ = 0;
  }
}

void TUpnRechner::DigitButton(char c) {
  StartEntry();
  // A button always appends at the end, while a typed digit replaces the selection.
  x_ += c;
  status_.clear();
  RefreshHexBin();
  selStart_ = Utf8Length(x_);
  selLength_ = 0;
}

bool TUpnRechner::KeyChar(char32_t c) {
  if ((c >= U'0' && c <= U'9') || c == U',') {
    StartEntry();
    // c is ASCII here, so the narrowing to char is exact.
    ReplaceSelection(std::string(1, static_cast<char>(c)));
    return true;
  }
  switch (c) {
    case U'+': return Binary(TBinaryOp::Add);
    case U'-': return Binary(TBinaryOp::Subtract);
    case U'*': return Binary(TBinaryOp::Multiply);
    case U'/': return Binary(TBinaryOp::Divide);
    case U'^': return Binary(TBinaryOp::Power);
    case U'G':
    case U'g':
      ShowConstant(kG);
      return true;
    case U'P':
    case U'p':
      ShowConstant(kPi);
      return true;
    default:
      return false;
  }
}

void TUpnRechner::Enter() {
  // Push copies X into Y but leaves X's text in place, marked so the next digit replaces it.
  Push();
  status_.clear();
  entryClosed_ = true;
  // The entered value now stands in Y as well; the next digit replaces X, it does not push
  // the value a second time.
  liftPending_ = false;
  SelectAll();
}

bool TUpnRechner::Binary(TBinaryOp op) {
  const double x = TextToFloat(x_, 0.0);
  const double y = TextToFloat(y_, 0.0);
  double r = 0.0;
  switch (op) {
    case TBinaryOp::Add: r = y + x; break;
    case TBinaryOp::Subtract: r = y - x; break;
    case TBinaryOp::Multiply: r = y * x; break;
    case TBinaryOp::Divide:
      if (x == 0.0) return Fail(kDivisionByZero);
      r = y / x;
      break;
    case TBinaryOp::Power:
      // Zero raised to a negative power would divide by zero.
      if (y == 0.0 && x < 0.0) return Fail(kDivisionByZero);
      r = std::pow(y, x);
      break;
  }
  // NaN comes, for example, from pow(-8, 0.5).
  if (std::isnan(r)) return Fail(kInvalidOperation);
  if (std::isinf(r)) return Fail(kOverflow);
  // Dropping before ShowResult consumes Y and overwrites X: Y 6, X 2, Divide gives 3 in X, and Z
  // moves into Y.
  Drop();
  ShowResult(r);
  return true;
}

// Converts the argument to radians; Deg 180 gives π and Grad 200 gives π.
double TUpnRechner::Angle(double x) const {
  switch (angleUnit_) {
    case TAngleUnit::Deg: return x * kPi / 180.0;
    case TAngleUnit::Grad: return x * kPi / 200.0;
    case TAngleUnit::Rad: break;
  }
  return x;
}

bool TUpnRechner::Unary(TUnaryOp op) {
  const double x = TextToFloat(x_, 0.0);
  // a feeds the trigonometric, inverse and hyperbolic cases; Exp through Reciprocal use the raw x.
  const double a = Angle(x);
  // Functions that divide: their divisor must not be zero.
  auto divide = [](double divisor, double& out) {
    if (divisor == 0.0) return false;
    out = 1.0 / divisor;
    return true;
  };
  double r = 0.0;
  bool logarithmic = false;  // an infinite result means an invalid argument, not an overflow
  switch (op) {
    case TUnaryOp::Sin: r = std::sin(a); break;
    case TUnaryOp::Cos: r = std::cos(a); break;
    case TUnaryOp::Tan: r = std::tan(a); break;
    case TUnaryOp::Cot:
      // Only a tangent of exactly zero fails here.
      if (!divide(std::tan(a), r)) return Fail(kDivisionByZero);
      break;
    case TUnaryOp::ASin: r = std::asin(a); break;
    case TUnaryOp::ACos: r = std::acos(a); break;
    case TUnaryOp::ATan: r = std::atan(a); break;
    case TUnaryOp::ACot:
      // The arccotangent is computed as atan(1 / a).
      if (!divide(a, r)) return Fail(kDivisionByZero);
      r = std::atan(r);
      break;
    case TUnaryOp::SinH: r = std::sinh(a); break;
    case TUnaryOp::CosH: r = std::cosh(a); break;
    case TUnaryOp::TanH: r = std::tanh(a); break;
    case TUnaryOp::CotH:
      if (!divide(std::tanh(a), r)) return Fail(kDivisionByZero);
      break;
    case TUnaryOp::ASinH: r = std::asinh(a); break;
    case TUnaryOp::ACosH: r = std::acosh(a); break;
    case TUnaryOp::ATanH:
      r = std::atanh(a);
      logarithmic = true;
      break;
    case TUnaryOp::ACotH:
      if (!divide(a, r)) return Fail(kDivisionByZero);
      r = std::atanh(r);
      logarithmic = true;
      break;
    case TUnaryOp::Exp: r = std::exp(x); break;
    case TUnaryOp::Sqrt: r = std::sqrt(x); break;
    case TUnaryOp::Square: r = x * x; break;
    case TUnaryOp::Log:
      r = std::log10(x);
      logarithmic = true;
      break;
    case TUnaryOp::Ln:
      r = std::log(x);
      logarithmic = true;
      break;
    case TUnaryOp::Pow10: r = std::pow(10.0, x); break;
    case TUnaryOp::Reciprocal:
      if (!divide(x, r)) return Fail(kDivisionByZero);
      break;
  }
  // log10(0) gives -inf and atanh(1) gives inf; both count as invalid arguments.
  if (std::isnan(r) || (logarithmic && std::isinf(r))) return Fail(kInvalidOperation);
  // exp(1000) gives inf, which is reported as an overflow.
  if (std::isinf(r)) return Fail(kOverflow);
  ShowResult(r);
  return true;
}

void TUpnRechner::ChangeSign() {
  ShowResult(-TextToFloat(x_, 0.0));
  // Clearing the flag stops the next digit from pushing. If an entry is open, further digits
  // append to the formatted text; after Enter they start a new entry.
  liftPending_ = false;
}

void TUpnRechner::Increment() {
  ShowResult(TextToFloat(x_, 0.0) + 1.0);
  liftPending_ = false;
}

void TUpnRechner::Decrement() {
  ShowResult(TextToFloat(x_, 0.0) - 1.0);
  liftPending_ = false;
}

void TUpnRechner::ShowConstant(double value) { ShowResult(value); }

std::string TUpnRechner::Copy() {
  SelectAll();
  return x_;
}

void TUpnRechner::Paste(std::string_view text) {
  // Paste does not start an entry and leaves both flags as they are.
  ReplaceSelection(text);
  RefreshHexBin();
}

}  // namespace lomira
