// The reverse-Polish pocket calculator ("UPN-Rechner"): four-register stack, entry rules,
// operations and the Hex/Bin display, without any window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lomira {

enum class TAngleUnit { Deg, Rad, Grad };

enum class TBinaryOp { Add, Subtract, Multiply, Divide, Power };

// The function buttons. Trigonometric, inverse and hyperbolic ones take the angle argument.
enum class TUnaryOp {
  Sin, Cos, Tan, Cot,
  ASin, ACos, ATan, ACot,
  SinH, CosH, TanH, CotH,
  ASinH, ACosH, ATanH, ACotH,
  Exp,         // e^X
  Sqrt,        // "W"
  Square,      // "x ²"
  Log,         // decimal logarithm
  Ln,          // natural logarithm
  Pow10,       // "10 ^ X"
  Reciprocal,  // "1 / x"
};

// Registers T, Z, Y and X hold texts; operations read X and Y as numbers with the decimal
// comma (a text that is no number counts as 0) and show results with six decimals. X is
// editable: its selection (in characters) stands for the edit field's caret and marked text,
// which the window keeps in step. Every operation that fails changes no register and leaves
// its message in Status(); the window beeps when an operation returns false.
class TUpnRechner {
 public:
  TUpnRechner();

  const std::string& T() const { return t_; }
  const std::string& Z() const { return z_; }
  const std::string& Y() const { return y_; }
  const std::string& X() const { return x_; }
  const std::string& Status() const { return status_; }
  const std::string& Hex() const { return hex_; }  // integer part of X, at least 8 digits
  const std::string& Bin() const { return bin_; }  // "0" for values below 1

  TAngleUnit AngleUnit() const { return angleUnit_; }
  void SetAngleUnit(TAngleUnit unit) { angleUnit_ = unit; }

  bool EntryClosed() const { return entryClosed_; }
  bool LiftPending() const { return liftPending_; }

  // Caret and marked text of X, in characters; clamped to the text.
  std::size_t SelStart() const { return selStart_; }
  std::size_t SelLength() const { return selLength_; }
  void SetSelection(std::size_t start, std::size_t length);

  // A digit or "," button: starts a new entry after Enter or a result (pushing a result
  // first), then appends to X.
  void DigitButton(char c);
  // A character typed into X. Digits and "," start an entry like the buttons and are
  // inserted at the caret; "+", "-", "*", "/", "^" run the operation; "G"/"g" and "P"/"p"
  // show 9.81 and π. Returns false for every other character (refused with a beep) and for
  // a failed operation.
  bool KeyChar(char32_t c);
  // Enter: push X, close the entry, mark all of X.
  void Enter();
  // Y op X; the stack drops and the result stands in X.
  bool Binary(TBinaryOp op);
  // f(X) in place.
  bool Unary(TUnaryOp op);
  // "±", arrow up, arrow down: X := -X, X + 1, X - 1; further digits extend the shown text.
  void ChangeSign();
  void Increment();
  void Decrement();
  // "G" and "P": the constant replaces X as a result, without a push.
  void ShowConstant(double value);

  // "&Kopieren": marks all of X and returns it for the clipboard.
  std::string Copy();
  // "&Einfügen": the text replaces the marked part of X (or goes in at the caret).
  void Paste(std::string_view text);

  static constexpr double kG = 9.81;
  static constexpr double kPi = 3.141592653589793;

 private:
  void Push();
  void Drop();
  void ShowResult(double value);
  void RefreshHexBin();
  void StartEntry();
  void ReplaceSelection(std::string_view text);
  void SelectAll();
  double Angle(double x) const;
  bool Fail(std::string message);

  std::string t_, z_, y_, x_;
  std::string status_, hex_, bin_;
  TAngleUnit angleUnit_ = TAngleUnit::Deg;
  bool entryClosed_ = true;
  bool liftPending_ = false;
  std::size_t selStart_ = 0;
  std::size_t selLength_ = 0;
};

}  // namespace lomira
