/*
 * Tests drive a four-register stack calculator through its button, key and clipboard entry points
 * and read every register back as shown text. X is an editable text with a selection, while T, Z
 * and Y hold results; numbers use a decimal comma and results are written with six decimals. After
 * a result a pending lift makes the next digit push it, but Enter leaves X to be replaced. A
 * failed operation only sets a status line. Hex and Bin views of the integer part are refreshed by
 * buttons and pastes, not by typed keys.
 */
#include "design/calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace lomira {
namespace {

// Replaces the whole of X, as pasting over a marked field does.
void SetX(TUpnRechner& calc, const std::string& text) {
  // A selection length past the end of X marks all of it, so the paste replaces the whole
  // register.
  calc.SetSelection(0, 1000);
  calc.Paste(text);
}

// Goes through DigitButton, not KeyChar, so each digit also refreshes the Hex and Bin views.
void Type(TUpnRechner& calc, const std::string& digits) {
  for (char c : digits) calc.DigitButton(c);
}

// Registers are given top to bottom, T first and X last.
void ExpectStack(const TUpnRechner& calc, const char* t, const char* z, const char* y,
                 const char* x) {
  EXPECT_EQ(calc.T(), t);
  EXPECT_EQ(calc.Z(), z);
  EXPECT_EQ(calc.Y(), y);
  EXPECT_EQ(calc.X(), x);
}

TEST(TUpnRechner, StartsWithZerosAndAClosedEntry) {
  TUpnRechner calc;
  ExpectStack(calc, "0", "0", "0", "0");
  EXPECT_TRUE(calc.EntryClosed());
  EXPECT_FALSE(calc.LiftPending());
  EXPECT_EQ(calc.AngleUnit(), TAngleUnit::Deg);
  // Hex is padded to at least eight digits, Bin is not padded at all.
  EXPECT_EQ(calc.Hex(), "00000000");
  EXPECT_EQ(calc.Bin(), "0");
  calc.DigitButton('7');  // the first digit replaces the shown "0"
  EXPECT_EQ(calc.X(), "7");
  EXPECT_EQ(calc.Y(), "0");
}

TEST(TUpnRechner, BinaryOperationsDropTheStackAndKeepT) {
  TUpnRechner calc;
  Type(calc, "1");
  calc.Enter();
  Type(calc, "2");
  calc.Enter();
  Type(calc, "3");
  calc.Enter();
  Type(calc, "4");  // after Enter a digit replaces X without a further push
  ExpectStack(calc, "1", "2", "3", "4");
  ASSERT_TRUE(calc.Binary(TBinaryOp::Add));  // 3 + 4; Y is the former Z
  // After the drop T keeps its value and is also copied into Z, so the top refills with 1.
  ExpectStack(calc, "1", "1", "2", "7,000000");
  ASSERT_TRUE(calc.Binary(TBinaryOp::Add));  // 2 + 7; T is copied downwards
  ExpectStack(calc, "1", "1", "1", "9,000000");
  // Subtraction is Y minus X: 1 minus 9 gives -8.
  ASSERT_TRUE(calc.Binary(TBinaryOp::Subtract));
  ExpectStack(calc, "1", "1", "1", "-8,000000");
  EXPECT_TRUE(calc.LiftPending());
  EXPECT_EQ(calc.SelStart(), 0u);
  // "-8,000000" is nine characters, so the whole result text is marked.
  EXPECT_EQ(calc.SelLength(), 9u);  // the result is marked
}

TEST(TUpnRechner, OperationsOfAllFiveKinds) {
  const struct {
    const char* y;
    const char* x;
    TBinaryOp op;
    const char* expected;
  } cases[] = {
      {"1,5", "2", TBinaryOp::Add, "3,500000"},       {"1", "0,25", TBinaryOp::Subtract, "0,750000"},
      {"-3", "4", TBinaryOp::Multiply, "-12,000000"}, {"1", "3", TBinaryOp::Divide, "0,333333"},
      {"2", "10", TBinaryOp::Power, "1024,000000"},   {"abc", "2", TBinaryOp::Add, "2,000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << static_cast<int>(c.op) << " " << c.x);
    TUpnRechner calc;
    SetX(calc, c.y);
    calc.Enter();
    SetX(calc, c.x);
    ASSERT_TRUE(calc.Binary(c.op));
    EXPECT_EQ(calc.X(), c.expected);
  }
}

TEST(TUpnRechner, ResultIsPushedByTheNextDigitButNotAfterEnter) {
  TUpnRechner calc;
  Type(calc, "2");
  calc.Enter();
  Type(calc, "3");
  calc.Binary(TBinaryOp::Multiply);
  ExpectStack(calc, "0", "0", "0", "6,000000");
  Type(calc, "5");  // pushes the result
  ExpectStack(calc, "0", "0", "6,000000", "5");
  EXPECT_FALSE(calc.LiftPending());

  calc.Binary(TBinaryOp::Add);  // 11
  calc.Enter();                 // the result goes up once
  Type(calc, "1");
  // After Enter the typed 1 overwrites the copy of 11 in X, so only one 11 ends up in Y.
  ExpectStack(calc, "0", "0", "11,000000", "1");
}

TEST(TUpnRechner, FunctionsWithAngleUnits) {
  const struct {
    TAngleUnit unit;
    const char* x;
    TUnaryOp op;
    const char* expected;
  } cases[] = {
      {TAngleUnit::Deg, "30", TUnaryOp::Sin, "0,500000"},
      {TAngleUnit::Grad, "100", TUnaryOp::Cos, "0,000000"},
      {TAngleUnit::Rad, "1", TUnaryOp::Tan, "1,557408"},
      {TAngleUnit::Deg, "45", TUnaryOp::Cot, "1,000000"},
      {TAngleUnit::Deg, "1", TUnaryOp::ASin, "0,017454"},  // arcsin(π/180): argument converted
      {TAngleUnit::Rad, "1", TUnaryOp::ACos, "0,000000"},
      {TAngleUnit::Rad, "1", TUnaryOp::ATan, "0,785398"},
      {TAngleUnit::Rad, "1", TUnaryOp::ACot, "0,785398"},
      {TAngleUnit::Deg, "180", TUnaryOp::SinH, "11,548739"},  // sinh(π)
      {TAngleUnit::Rad, "0", TUnaryOp::CosH, "1,000000"},
      {TAngleUnit::Rad, "1", TUnaryOp::TanH, "0,761594"},
      {TAngleUnit::Rad, "1", TUnaryOp::CotH, "1,313035"},
      {TAngleUnit::Rad, "1", TUnaryOp::ASinH, "0,881374"},
      {TAngleUnit::Rad, "2", TUnaryOp::ACosH, "1,316958"},
      {TAngleUnit::Rad, "0,5", TUnaryOp::ATanH, "0,549306"},
      {TAngleUnit::Rad, "2", TUnaryOp::ACotH, "0,549306"},
      {TAngleUnit::Deg, "1", TUnaryOp::Exp, "2,718282"},  // no angle conversion
      {TAngleUnit::Deg, "2", TUnaryOp::Sqrt, "1,414214"},
      {TAngleUnit::Deg, "-3", TUnaryOp::Square, "9,000000"},
      {TAngleUnit::Deg, "1000", TUnaryOp::Log, "3,000000"},
      {TAngleUnit::Deg, "8", TUnaryOp::Ln, "2,079442"},  // natural: 3 · ln 2 = 3 · 0.693147
      {TAngleUnit::Deg, "3", TUnaryOp::Pow10, "1000,000000"},
      {TAngleUnit::Deg, "4", TUnaryOp::Reciprocal, "0,250000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << " x " << c.x);
    TUpnRechner calc;
    calc.SetAngleUnit(c.unit);
    SetX(calc, c.x);
    calc.Enter();
    SetX(calc, c.x);
    ASSERT_TRUE(calc.Unary(c.op));
    EXPECT_EQ(calc.X(), c.expected);
    EXPECT_EQ(calc.Y(), c.x);  // no stack movement
  }
}

TEST(TUpnRechner, FailuresChangeNoRegister) {
  const struct {
    const char* y;
    const char* x;
    bool binary;
    TBinaryOp bop;
    TUnaryOp uop;
    const char* message;
  } cases[] = {
      {"5", "0", true, TBinaryOp::Divide, {}, "Division durch Null"},
      {"0", "-1", true, TBinaryOp::Power, {}, "Division durch Null"},
      {"-8", "0,5", true, TBinaryOp::Power, {}, "Ungültige Gleitkommaoperation"},
      {"10", "400", true, TBinaryOp::Power, {}, "Gleitkommaüberlauf"},
      {"1E300", "1E300", true, TBinaryOp::Multiply, {}, "Gleitkommaüberlauf"},
      {"1", "0", false, {}, TUnaryOp::Reciprocal, "Division durch Null"},
      {"1", "0", false, {}, TUnaryOp::Cot, "Division durch Null"},
      {"1", "0", false, {}, TUnaryOp::ACot, "Division durch Null"},
      {"1", "0", false, {}, TUnaryOp::CotH, "Division durch Null"},
      {"1", "-1", false, {}, TUnaryOp::Sqrt, "Ungültige Gleitkommaoperation"},
      {"1", "0", false, {}, TUnaryOp::Log, "Ungültige Gleitkommaoperation"},
      {"1", "-1", false, {}, TUnaryOp::Ln, "Ungültige Gleitkommaoperation"},
      {"1", "0,5", false, {}, TUnaryOp::ACosH, "Ungültige Gleitkommaoperation"},
      {"1", "1000", false, {}, TUnaryOp::Exp, "Gleitkommaüberlauf"},
      {"1", "1E200", false, {}, TUnaryOp::Square, "Gleitkommaüberlauf"},
      {"1", "400", false, {}, TUnaryOp::Pow10, "Gleitkommaüberlauf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " / " << c.x << " " << c.message);
    TUpnRechner calc;
    // The stack is filled as T 0, Z 9, Y y, X x, and all four are saved so any change by the
    // failing call shows.
    SetX(calc, "9");
    calc.Enter();
    SetX(calc, c.y);
    calc.Enter();
    SetX(calc, c.x);
    const std::string t = calc.T(), z = calc.Z(), y = calc.Y(), x = calc.X();
    const bool ok = c.binary ? calc.Binary(c.bop) : calc.Unary(c.uop);
    EXPECT_FALSE(ok);
    EXPECT_EQ(calc.Status(), c.message);
    ExpectStack(calc, t.c_str(), z.c_str(), y.c_str(), x.c_str());
    calc.DigitButton('1');  // the next digit button clears the status line
    EXPECT_EQ(calc.Status(), "");
  }
  // A radian argument of 1 is the edge of artanh; in degrees it is well inside.
  TUpnRechner calc;
  calc.SetAngleUnit(TAngleUnit::Rad);
  SetX(calc, "1");
  EXPECT_FALSE(calc.Unary(TUnaryOp::ATanH));
  calc.SetAngleUnit(TAngleUnit::Deg);
  // X is still "1" because the failed call changed nothing; 1 degree is about 0.01745 radians,
  // well inside the range of artanh.
  EXPECT_TRUE(calc.Unary(TUnaryOp::ATanH));
}

TEST(TUpnRechner, HexAndBinOfTheIntegerPart) {
  const struct {
    const char* x;
    const char* hex;
    const char* bin;
  } cases[] = {
      {"5", "00000005", "101"},
      {"255,9", "000000FF", "11111111"},
      {"-3", "FFFFFFFFFFFFFFFD", "0"},
      {"0,7", "00000000", "0"},
      {"4294967296", "100000000", "100000000000000000000000000000000"},
      {"1E30", "", ""},  // no 64-bit whole number
      {"Text", "00000000", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    TUpnRechner calc;
    SetX(calc, c.x);
    EXPECT_EQ(calc.Hex(), c.hex);
    EXPECT_EQ(calc.Bin(), c.bin);
  }
  // Typed digits leave Hex/Bin as they were; buttons refresh them.
  TUpnRechner calc;
  Type(calc, "5");
  // A typed key appends at the caret without refreshing Hex.
  EXPECT_TRUE(calc.KeyChar(U'7'));
  EXPECT_EQ(calc.X(), "57");
  EXPECT_EQ(calc.Hex(), "00000005");
  calc.DigitButton('1');
  // The button refreshes Hex from the whole text: 571 is 2·256 + 3·16 + 11.
  EXPECT_EQ(calc.Hex(), "0000023B");  // 571
}

TEST(TUpnRechner, TypedKeys) {
  TUpnRechner calc;
  Type(calc, "123");
  // Point, backspace, letters other than the constant keys, umlauts and blanks are all refused and
  // leave X unchanged.
  for (char32_t refused : {U'.', U'\b', U'a', U'e', U'ä', U' '}) {
    EXPECT_FALSE(calc.KeyChar(refused));
  }
  EXPECT_EQ(calc.X(), "123");
  calc.SetSelection(1, 0);  // caret after "1"
  EXPECT_TRUE(calc.KeyChar(U'9'));
  EXPECT_EQ(calc.X(), "1923");
  calc.SetSelection(0, 2);  // "19" marked
  // The comma replaces the marked "19", leaving ",23", which later parses as 0,23.
  EXPECT_TRUE(calc.KeyChar(U','));
  EXPECT_EQ(calc.X(), ",23");

  calc.Enter();
  Type(calc, "4");
  EXPECT_TRUE(calc.KeyChar(U'*'));
  // The '*' key multiplies Y by X: 0,23 · 4 = 0,92.
  EXPECT_EQ(calc.X(), "0,920000");
  EXPECT_TRUE(calc.KeyChar(U'g'));  // the constant replaces X without a push
  EXPECT_EQ(calc.X(), "9,810000");
  // Y is 0 because the multiplication dropped the stack and the constant key pushed nothing.
  EXPECT_EQ(calc.Y(), "0");
  EXPECT_TRUE(calc.KeyChar(U'P'));
  EXPECT_EQ(calc.X(), "3,141593");
  EXPECT_TRUE(calc.LiftPending());
  EXPECT_TRUE(calc.KeyChar(U'2'));  // a typed digit after a result pushes it as well
  EXPECT_EQ(calc.Y(), "3,141593");
  EXPECT_EQ(calc.X(), "2");
  // '^' raises Y to X and drops the stack, as Binary with Power does.
  EXPECT_TRUE(calc.KeyChar(U'^'));
  EXPECT_EQ(calc.X(), "9,869607");  // the shown text 3,141593 squared
  EXPECT_TRUE(calc.KeyChar(U'/'));   // Y is now the former Z: 0 / 9,87
  EXPECT_EQ(calc.X(), "0,000000");
}

TEST(TUpnRechner, SignAndArrowsLetDigitsExtendTheShownText) {
  TUpnRechner calc;
  Type(calc, "3");
  // ChangeSign rewrites X with six decimals but sets no pending lift, so the next digit extends
  // that text instead of pushing it.
  calc.ChangeSign();
  EXPECT_EQ(calc.X(), "-3,000000");
  EXPECT_FALSE(calc.LiftPending());
  calc.DigitButton('5');
  EXPECT_EQ(calc.X(), "-3,0000005");
  EXPECT_EQ(calc.Y(), "0");

  SetX(calc, "-3");
  // Increment and Decrement add or take away 1 and likewise leave the result open for further
  // digits.
  calc.Increment();
  EXPECT_EQ(calc.X(), "-2,000000");
  calc.Decrement();
  calc.Decrement();
  EXPECT_EQ(calc.X(), "-4,000000");
  EXPECT_FALSE(calc.LiftPending());
  calc.DigitButton('1');
  EXPECT_EQ(calc.X(), "-4,0000001");
  EXPECT_EQ(calc.Y(), "0");
}

TEST(TUpnRechner, ClipboardAndEmptyX) {
  TUpnRechner calc;
  Type(calc, "42");
  calc.SetSelection(1, 0);
  // Copy returns all of X and marks it, whatever the caret was before.
  EXPECT_EQ(calc.Copy(), "42");
  EXPECT_EQ(calc.SelLength(), 2u);  // all of X marked
  calc.Paste("1,5");                // replaces the marked text
  EXPECT_EQ(calc.X(), "1,5");
  // A paste refreshes Hex from the new X: the integer part of 1,5 is 1.
  EXPECT_EQ(calc.Hex(), "00000001");
  calc.Paste("Größe");  // a caret after the pasted text, counted in characters
  EXPECT_EQ(calc.X(), "1,5Größe");
  // "1,5Größe" has eight characters but more bytes, so the caret position is a character count.
  EXPECT_EQ(calc.SelStart(), 8u);
  // Marks the five characters after "1,5", which the empty paste then deletes.
  calc.SetSelection(3, 5);
  calc.Paste("");
  EXPECT_EQ(calc.X(), "1,5");
  SetX(calc, "");
  calc.Enter();  // an empty X pushes a "0"
  EXPECT_EQ(calc.Y(), "0");
  // The pushed value is the text "0", while X keeps its empty text.
  EXPECT_EQ(calc.X(), "");
}

}  // namespace
}  // namespace lomira
