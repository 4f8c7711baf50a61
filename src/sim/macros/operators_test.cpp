/*
 * Checks the arithmetic operators against tables of operands, covering the value, the type of the
 * result and the error numbers raised. Short helpers build the operands, and each table row is run
 * in a loop under its own trace. The binary operators share one function pointer type, so a single
 * loop serves them all, while negation has a table of its own. The last test passes operands that
 * must be refused and compares the number of the error.
 */
#include "sim/macros/operators.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "automation/error_testing.h"
#include "automation/object.h"

namespace sim::macros {
namespace {

using automation::Variant;

Variant I(int16_t v) { return Variant(v); }
Variant L(int32_t v) { return Variant(v); }
Variant S(float v) { return Variant(v); }
Variant D(double v) { return Variant(v); }
Variant T(const char* v) { return Variant(v); }

using Operator = Variant (*)(const Variant&, const Variant&);

class MacroOperatorsTest : public ::testing::Test {};

TEST_F(MacroOperatorsTest, Arithmetic_Operands_ValueAndResultType) {
  struct Case {
    const char* name;
    Operator op;
    Variant a;
    Variant b;
    Variant expected;
  };
  const Case cases[] = {
      {"Integer + Integer", &Add, I(2), I(3), I(5)},
      {"Integer + Integer beyond Integer", &Add, I(32767), I(1), L(32768)},
      {"Long + Long beyond Long", &Add, L(2147483647), L(1), D(2147483648.0)},
      {"Integer + Long", &Add, I(1), L(1), L(2)},
      {"Single + Integer", &Add, S(1.5f), I(1), S(2.5f)},
      {"Single + Long", &Add, S(1.5f), L(1), D(2.5)},
      {"Double + Integer", &Add, D(0.5), I(1), D(1.5)},
      {"Boolean + Boolean", &Add, Variant(true), Variant(true), I(-2)},
      {"Empty + Empty", &Add, Variant(), Variant(), I(0)},
      {"Empty + Integer", &Add, Variant(), I(4), I(4)},
      {"String + String joins", &Add, T("ab"), T("cd"), T("abcd")},
      {"String + Empty", &Add, T("ab"), Variant(), T("ab")},
      {"Empty + String", &Add, Variant(), T("ab"), T("ab")},
      {"numeric String + Integer", &Add, T("2"), I(3), D(5)},
      {"Null + Integer", &Add, Variant::Null(), I(3), Variant::Null()},
      {"String + Null", &Add, T("a"), Variant::Null(), Variant::Null()},
      {"Integer - Integer", &Subtract, I(2), I(5), I(-3)},
      {"Integer - Integer below Integer", &Subtract, I(-32768), I(1),
       L(-32769)},
      {"String - Integer", &Subtract, T("10"), I(4), D(6)},
      {"Integer * Integer beyond Integer", &Multiply, I(300), I(300), L(90000)},
      {"Long * Long beyond Long", &Multiply, L(100000), L(100000), D(1e10)},
      {"Double * Double", &Multiply, D(1.5), D(2), D(3)},
      {"Integer / Integer", &Divide, I(10), I(4), D(2.5)},
      {"Single / Single", &Divide, S(1), S(4), S(0.25f)},
      {"Single / Integer", &Divide, S(1), I(4), D(0.25)},
      {"Null / Integer", &Divide, Variant::Null(), I(4), Variant::Null()},
      {"Integer \\ Integer", &IntDivide, I(7), I(2), I(3)},
      {"negative \\", &IntDivide, I(-7), I(2), I(-3)},
      {"Double \\ Integer rounds halves to even", &IntDivide, D(2.5), I(1),
       L(2)},
      {"Double \\ Double", &IntDivide, D(7.6), D(2.4), L(4)},
      {"String \\ Integer", &IntDivide, T("9"), I(2), L(4)},
      {"Integer Mod Integer", &Modulo, I(7), I(3), I(1)},
      {"Mod takes the dividend's sign", &Modulo, I(-7), I(3), I(-1)},
      {"Long Mod Integer", &Modulo, L(100000), I(7), L(100000 % 7)},
      {"Double Mod Integer", &Modulo, D(5.5), I(4), L(2)},
      {"Null Mod Integer", &Modulo, Variant::Null(), I(3), Variant::Null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant result = c.op(c.a, c.b);
    EXPECT_EQ(result, c.expected) << automation::DebugString(result);
  }
}

TEST_F(MacroOperatorsTest, Negate_Operand_ValueAndResultType) {
  struct Case {
    Variant a;
    Variant expected;
  };
  // The lowest value of a type has no positive counterpart in it, so negating -32768 moves to Long
  // and the lowest Long moves to Double. That Long is written as -2147483647 - 1 because
  // 2147483648 on its own does not fit an int.
  const Case cases[] = {
      {I(5), I(-5)},
      {I(-32768), L(32768)},
      {L(-2147483647 - 1), D(2147483648.0)},
      {S(1.5f), S(-1.5f)},
      {D(2), D(-2)},
      {Variant(true), I(1)},
      {Variant(), I(0)},
      {T("3"), D(-3)},
      {Variant::Null(), Variant::Null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::DebugString(c.a));
    Variant result = Negate(c.a);
    EXPECT_EQ(result, c.expected) << automation::DebugString(result);
  }
}

TEST_F(MacroOperatorsTest, Arithmetic_BadOperands_Raise) {
  struct Case {
    const char* name;
    // A std::function rather than a function pointer, because the row that uses the shared object
    // needs a capturing lambda.
    std::function<void()> call;
    int32_t number;
  };
  Variant object(std::make_shared<automation::Object>());
  const Case cases[] = {
      {"text that is no number", [] { Add(T("abc"), I(1)); }, 13},
      {"text that is no number, negated", [] { Negate(T("abc")); }, 13},
      {"an object", [&] { Multiply(object, I(2)); }, 13},
      {"an error value",
       [] { Subtract(Variant(automation::ErrorValue{2007}), I(1)); }, 13},
      {"division by zero", [] { Divide(I(1), I(0)); }, 11},
      {"zero by zero", [] { Divide(I(0), I(0)); }, 6},
      {"integer division by zero", [] { IntDivide(I(1), I(0)); }, 11},
      {"integer division by a half rounded to zero",
       [] { IntDivide(I(1), D(0.5)); }, 11},
      {"Mod by zero", [] { Modulo(I(1), Variant()); }, 11},
      {"beyond Double", [] { Multiply(D(1e308), D(10)); }, 6},
      {"\\ beyond Long", [] { IntDivide(L(-2147483647 - 1), I(-1)); }, 6},
      {"\\ of a Double beyond Long", [] { IntDivide(D(1e10), I(1)); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    automation::ExpectRaises(c.call, c.number);
  }
}

}  // namespace
}  // namespace sim::macros
