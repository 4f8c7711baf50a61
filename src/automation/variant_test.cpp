/*
 * Table-driven tests pin down the conversions, comparisons, logic and concatenation of Variants,
 * down to the type of each result. A conversion row goes through RunConversions, which hands the
 * input and a target to Convert. A row for a two-operand logic or text operator goes through
 * RunBinary, and a comparison row is run against six operators in turn. In these tables a non-zero
 * error number means the call must raise that number; otherwise the result is compared with
 * Variant's own ==, so an Integer 4 does not pass for a Long 4. The tests share no mutable state
 * and can run in any order.
 */
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "automation/object.h"
#include "automation/variant_testing.h"

namespace automation {
namespace {

// Adds nothing to Object. It gives the tables a live object, for which the conversions raise a
// type mismatch.
class Thing : public Object {};

// Each call makes a new object, so two results are never equal by identity.
Variant AnObject() { return Variant(std::make_shared<Thing>()); }
// The Variant's type is still kObject, but its pointer is null. This is neither Empty nor Null,
// and the tables expect kNotSet for it where a live object gives kMismatch.
Variant Nothing() { return Variant(std::shared_ptr<Object>()); }

// Rows rely on Variant's implicit constructors, so the spelling of a literal picks the type:
// int16_t{5} is an Integer, int32_t{5} a Long, 0.5f a Single, 0.5 a Double and "5" a String.
// Changing a suffix or a cast changes what the row tests.
struct ConversionCase {
  Variant input;
  Target target;
  // Rows that expect an error write {} here, which is an Empty Variant and is never looked at.
  Variant expected;   // ignored when `error` is set
  int32_t error = 0;  // the number raised, 0 when the conversion succeeds
};

// A failed expectation does not stop the loop, so one run reports every bad row.
void RunConversions(const std::vector<ConversionCase>& cases) {
  for (const ConversionCase& c : cases) {
    // All rows share the same two expectation lines; this trace is what tells which row failed,
    // for example by showing the target's name around the input's DebugString.
    SCOPED_TRACE(std::string(TargetName(c.target)) + "(" +
                 DebugString(c.input) + ")");
    if (c.error) {
      ExpectRaises([&] { Convert(c.target, c.input); }, c.error);
    } else {
      EXPECT_EQ(Convert(c.target, c.input), c.expected);
    }
  }
}

// Short names for the raised error numbers. kNull is the number raised for a misuse of Null, not
// the Null value itself, which the tables write as Variant::Null() or a local null.
constexpr int32_t kOverflow = errors::kOverflow;
constexpr int32_t kMismatch = errors::kTypeMismatch;
constexpr int32_t kNull = errors::kInvalidUseOfNull;
constexpr int32_t kNotSet = errors::kObjectNotSet;

TEST(VariantTest, CStr_EveryType_VbaText) {
  RunConversions({
      {Variant(), Target::kCStr, ""},
      {Variant::Null(), Target::kCStr, {}, kNull},
      {true, Target::kCStr, "True"},
      {false, Target::kCStr, "False"},
      {int16_t{-5}, Target::kCStr, "-5"},
      {int32_t{2147483647}, Target::kCStr, "2147483647"},
      {5100047195.0, Target::kCStr, "5100047195"},
      {0.5, Target::kCStr, "0.5"},
      {-0.0, Target::kCStr, "0"},
      {1E+20, Target::kCStr, "1E+20"},
      {-1.5E-7, Target::kCStr, "-1.5E-07"},
      {1E+15, Target::kCStr, "1E+15"},
      {123456789012345.0, Target::kCStr, "123456789012345"},
      {0.0001, Target::kCStr, "0.0001"},
      {0.00001, Target::kCStr, "1E-05"},
      {0.1 + 0.2, Target::kCStr, "0.3"},
      {2.0 / 3, Target::kCStr, "0.666666666666667"},
      {1E+100, Target::kCStr, "1E+100"},
      // An exact half of the last digit kept rounds away from zero.
      {1000000000000005.0, Target::kCStr, "1.00000000000001E+15"},
      {-100000000000000.5, Target::kCStr, "-100000000000001"},
      {999999999999998.5, Target::kCStr, "999999999999999"},
      {10000005.0f, Target::kCStr, "1.000001E+07"},
      // Just below a half rounds down; the carry moves the exponent.
      {1.0000000000000049, Target::kCStr, "1"},
      {0.99999999999999989, Target::kCStr, "1"},
      {9.9999999999999995E+22, Target::kCStr, "1E+23"},
      {0.1f, Target::kCStr, "0.1"},
      {1.0f / 3, Target::kCStr, "0.3333333"},
      {1234567.0f, Target::kCStr, "1234567"},
      {16777216.0f, Target::kCStr, "1.677722E+07"},
      {1.5E+10f, Target::kCStr, "1.5E+10"},
      {"réponses", Target::kCStr, "réponses"},
      {ErrorValue{2007}, Target::kCStr, "Error 2007"},
      {AnObject(), Target::kCStr, {}, kMismatch},
      {Nothing(), Target::kCStr, {}, kNotSet},
  });
}

// Rounding comes before the range check, and ties go to the even neighbour. So 2147483647.4 rounds
// down and fits, 2147483647.5 rounds to 2147483648 and overflows, while -2147483648.5 rounds to
// the lowest Long and fits. Text follows the same path once read as a number: "-2.5" gives -2.
// Spaces around the number are accepted, but a tab, an inner space or an unfinished exponent is a
// mismatch. Text too small for a Double, such as "1e-400", becomes 0, whereas "1e400" overflows.
// Empty converts to 0 but the empty string does not convert.
TEST(VariantTest, CLng_NumbersAndTexts_RoundedHalfToEvenOrError) {
  RunConversions({
      {Variant(), Target::kCLng, int32_t{0}},
      {Variant::Null(), Target::kCLng, {}, kNull},
      {true, Target::kCLng, int32_t{-1}},
      {false, Target::kCLng, int32_t{0}},
      {int16_t{-7}, Target::kCLng, int32_t{-7}},
      {2.5, Target::kCLng, int32_t{2}},
      {3.5, Target::kCLng, int32_t{4}},
      {-2.5, Target::kCLng, int32_t{-2}},
      {-3.5, Target::kCLng, int32_t{-4}},
      {2.4999, Target::kCLng, int32_t{2}},
      {2.5000001, Target::kCLng, int32_t{3}},
      {2.5f, Target::kCLng, int32_t{2}},
      {2147483647.4, Target::kCLng, int32_t{2147483647}},
      {2147483647.5, Target::kCLng, {}, kOverflow},
      {2147483648.0, Target::kCLng, {}, kOverflow},
      {-2147483648.5, Target::kCLng, int32_t{-2147483647 - 1}},
      {-2147483649.0, Target::kCLng, {}, kOverflow},
      {" 42 ", Target::kCLng, int32_t{42}},
      {"1e3", Target::kCLng, int32_t{1000}},
      {"-2.5", Target::kCLng, int32_t{-2}},
      {"+7", Target::kCLng, int32_t{7}},
      {".5", Target::kCLng, int32_t{0}},
      {"5.", Target::kCLng, int32_t{5}},
      {"1e-400", Target::kCLng, int32_t{0}},
      {"1e400", Target::kCLng, {}, kOverflow},
      {"3000000000", Target::kCLng, {}, kOverflow},
      {"abc", Target::kCLng, {}, kMismatch},
      {"", Target::kCLng, {}, kMismatch},
      {"   ", Target::kCLng, {}, kMismatch},
      {"12abc", Target::kCLng, {}, kMismatch},
      {"1 2", Target::kCLng, {}, kMismatch},
      {"1e", Target::kCLng, {}, kMismatch},
      {"-", Target::kCLng, {}, kMismatch},
      {"\t5", Target::kCLng, {}, kMismatch},
      {"True", Target::kCLng, {}, kMismatch},
      {ErrorValue{2042}, Target::kCLng, {}, kMismatch},
      {AnObject(), Target::kCLng, {}, kMismatch},
      {Nothing(), Target::kCLng, {}, kNotSet},
  });
}

TEST(VariantTest, CInt_HalvesAndLimits_RoundedOrOverflow) {
  RunConversions({
      {Variant(), Target::kCInt, int16_t{0}},
      {Variant::Null(), Target::kCInt, {}, kNull},
      {true, Target::kCInt, int16_t{-1}},
      {0.5, Target::kCInt, int16_t{0}},
      {1.5, Target::kCInt, int16_t{2}},
      {2.5, Target::kCInt, int16_t{2}},
      {3.5, Target::kCInt, int16_t{4}},
      {-2.5, Target::kCInt, int16_t{-2}},
      {2345.5678, Target::kCInt, int16_t{2346}},
      {32766.5, Target::kCInt, int16_t{32766}},
      {32767.5, Target::kCInt, {}, kOverflow},
      {-32768.5, Target::kCInt, int16_t{-32768}},
      {-32769.0, Target::kCInt, {}, kOverflow},
      {int32_t{40000}, Target::kCInt, {}, kOverflow},
      {int32_t{-32768}, Target::kCInt, int16_t{-32768}},
      {"12345.67", Target::kCInt, int16_t{12346}},
      {"32768", Target::kCInt, {}, kOverflow},
      {"x", Target::kCInt, {}, kMismatch},
  });
}

// The Single limit is decided after rounding, not by comparing with the largest Single.
// 3.40282356779733E+38 is above that value yet still rounds down to it, while
// 3.4028235677973366E+38, the halfway point to 2^128, already overflows. In text the decimal mark
// is a point, so "1,5" is a mismatch.
TEST(VariantTest, CSngCDbl_NumbersAndTexts_ValueOrError) {
  RunConversions({
      {Variant(), Target::kCSng, 0.0f},
      {true, Target::kCSng, -1.0f},
      {1.5, Target::kCSng, 1.5f},
      {"0.25", Target::kCSng, 0.25f},
      {1E+39, Target::kCSng, {}, kOverflow},
      // Nearer the largest Single than halfway to 2^128: that Single.
      {3.40282346638529E+38, Target::kCSng, 3.4028234663852886E+38f},
      {-3.40282356779733E+38, Target::kCSng, -3.4028234663852886E+38f},
      {3.4028235677973366E+38, Target::kCSng, {}, kOverflow},
      {-1E+39, Target::kCSng, {}, kOverflow},
      {Variant::Null(), Target::kCSng, {}, kNull},
      {"abc", Target::kCSng, {}, kMismatch},
      {Variant(), Target::kCDbl, 0.0},
      {true, Target::kCDbl, -1.0},
      {int16_t{7}, Target::kCDbl, 7.0},
      {int32_t{-70000}, Target::kCDbl, -70000.0},
      {0.5f, Target::kCDbl, 0.5},
      {"  1.5E+3 ", Target::kCDbl, 1500.0},
      {"-1.5e-7", Target::kCDbl, -1.5E-7},
      {"1,5", Target::kCDbl, {}, kMismatch},
      {"1e400", Target::kCDbl, {}, kOverflow},
      {Variant::Null(), Target::kCDbl, {}, kNull},
      {ErrorValue{2007}, Target::kCDbl, {}, kMismatch},
      {AnObject(), Target::kCDbl, {}, kMismatch},
  });
}

// A number is tested against zero without rounding first, so 0.1 is True although CLng would make
// it 0. Text may be the word True or False in any of the letter cases shown, with spaces around
// it, or a number; other text, the empty string included, is a mismatch, while Empty is False.
TEST(VariantTest, CBool_NumbersAndTexts_TruthOrError) {
  RunConversions({
      {Variant(), Target::kCBool, false},
      {int16_t{0}, Target::kCBool, false},
      {int32_t{2}, Target::kCBool, true},
      {0.1, Target::kCBool, true},
      {-1.0f, Target::kCBool, true},
      {"True", Target::kCBool, true},
      {"false", Target::kCBool, false},
      {" TRUE ", Target::kCBool, true},
      {"1", Target::kCBool, true},
      {"0", Target::kCBool, false},
      {"yes", Target::kCBool, {}, kMismatch},
      {"", Target::kCBool, {}, kMismatch},
      {Variant::Null(), Target::kCBool, {}, kNull},
      {ErrorValue{2007}, Target::kCBool, {}, kMismatch},
      {Nothing(), Target::kCBool, {}, kNotSet},
  });
}

// Accessors never convert, even where the value would fit: an Integer 1 has no long_value() and a
// Double 1.5 has no single(). The failure is a C++ InternalError and not a numbered VBA error,
// hence EXPECT_THROW where other tests use ExpectRaises.
TEST(VariantTest, Accessor_WrongType_InternalError) {
  Variant d = 1.5;
  EXPECT_EQ(d.double_value(), 1.5);
  EXPECT_THROW(d.integer(), InternalError);
  EXPECT_THROW(d.single(), InternalError);
  EXPECT_THROW(Variant().string(), InternalError);
  EXPECT_THROW(Variant("x").object(), InternalError);
  EXPECT_THROW(Variant(int16_t{1}).long_value(), InternalError);
  EXPECT_THROW(Variant::Null().boolean(), InternalError);
  EXPECT_THROW(Variant(true).error(), InternalError);
  EXPECT_EQ(Variant(ErrorValue{2007}).error(), ErrorValue{2007});
}

// The answer depends on the type held, not on whether a conversion would work: "1" and Empty both
// convert with CLng, yet neither is numeric.
TEST(VariantTest, IsNumeric_EachType_OnlyNumbersAndBooleans) {
  struct Case {
    Variant v;
    bool numeric;
  };
  for (const Case& c : std::vector<Case>{{Variant(), false},
                                         {Variant::Null(), false},
                                         {true, true},
                                         {int16_t{1}, true},
                                         {int32_t{1}, true},
                                         {1.0f, true},
                                         {1.0, true},
                                         {"1", false},
                                         {ErrorValue{2007}, false},
                                         {AnObject(), false}}) {
    SCOPED_TRACE(DebugString(c.v));
    EXPECT_EQ(c.v.IsNumeric(), c.numeric);
  }
}

// The type name is part of the text, so Single 0.5 and Double 0.5 can be told apart in a failure
// trace. Strings are quoted, and a null object pointer reads "Object Nothing".
TEST(VariantTest, DebugString_EachType_TypeAndValue) {
  struct Case {
    Variant v;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{Variant(), "Empty"},
                                         {Variant::Null(), "Null"},
                                         {true, "Boolean True"},
                                         {int16_t{3}, "Integer 3"},
                                         {int32_t{3}, "Long 3"},
                                         {0.5f, "Single 0.5"},
                                         {0.5, "Double 0.5"},
                                         {"a b", "String \"a b\""},
                                         {ErrorValue{2007}, "Error 2007"},
                                         {AnObject(), "Object"},
                                         {Nothing(), "Object Nothing"}}) {
    EXPECT_EQ(DebugString(c.v), c.text);
  }
}

// One comparison: the order of `a` against `b`, or Null, or the error raised.
struct ComparisonCase {
  Variant a;
  Variant b;
  // Both a Null result and an error leave this without a value, so `error` must be consulted
  // first.
  std::optional<int> order;  // -1, 0, 1; nullopt for a Null result or an error
  int32_t error = 0;
};

// Marks a row whose comparison gives Null for all six operators.
constexpr std::optional<int> kIsNull = std::nullopt;

// Several rows look alike but take different rules. "10" against "9" compares as text and is less,
// while Long 10 against "9" compares as numbers and is greater. True counts as -1, so it sorts
// below both 0 and False. Empty equals both "" and 0, yet "" against 0 is a mismatch. "True" is
// accepted beside a Boolean but not beside a Long. Null wins over an error value. U+1F600 starts
// with the unit D83D, which is below FF21, although its first UTF-8 byte is the higher one; a
// plain byte comparison would fail that row.
TEST(VariantTest, Compare_TableOfPairs_EveryOperatorAgrees) {
  const std::vector<ComparisonCase> cases = {
      {int32_t{1}, int32_t{2}, -1},
      {int16_t{2}, 2.0, 0},
      {int32_t{3}, 2.5f, 1},
      {0.1f, 0.1,
       1},  // a Single is not widened to the nearest Double of its text
      {true, int16_t{0}, -1},
      {true, int32_t{-1}, 0},
      {false, true, 1},
      {"a", "b", -1},
      {"a", "A", 1},
      {"é", "z", 1},
      // By UTF-16 units: U+1F600 (a surrogate pair) before U+FF21.
      {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", -1},
      {"\xF0\x9F\x98\x80", "\xED\x9F\xBF", 1},  // U+D7FF
      {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x81", -1},
      {"abc", "abd", -1},
      {"abc", "ab", 1},
      {"", "", 0},
      {"10", "9", -1},
      {Variant(), Variant(), 0},
      {Variant(), "", 0},
      {Variant(), "a", -1},
      {Variant(), int32_t{0}, 0},
      {Variant(), int32_t{-1}, 1},
      {false, Variant(), 0},
      {"a", Variant(), 1},
      {int32_t{5}, "5", 0},
      {int32_t{5}, " 5.0 ", 0},
      {int32_t{10}, "9", 1},
      {"9", 10.0, -1},
      {true, "True", 0},
      {false, "True", 1},
      {true, "-1", 0},
      {int32_t{5}, "abc", {}, kMismatch},
      {"abc", 5.0, {}, kMismatch},
      {int32_t{1}, "True", {}, kMismatch},
      {"", int32_t{0}, {}, kMismatch},
      {Variant::Null(), int32_t{1}, kIsNull},
      {"a", Variant::Null(), kIsNull},
      {Variant::Null(), Variant::Null(), kIsNull},
      {Variant::Null(), ErrorValue{2007}, kIsNull},
      {ErrorValue{2007}, int32_t{2007}, {}, kMismatch},
      {ErrorValue{2007}, ErrorValue{2007}, {}, kMismatch},
      {"x", ErrorValue{2007}, {}, kMismatch},
      {AnObject(), AnObject(), {}, kMismatch},
      {Variant(), AnObject(), {}, kMismatch},
      {Nothing(), int32_t{1}, {}, kNotSet},
  };
  using Operator = Variant (*)(const Variant&, const Variant&);
  struct Named {
    const char* name;
    Operator op;
    // Turns the row's order into the operator's expected answer, so one row checks six results.
    // With order -1, the operators <>, < and <= must give True and the other three False.
    bool (*holds)(int order);
  };
  const Named operators[] = {
      {"=", Equal, [](int o) { return o == 0; }},
      {"<>", NotEqual, [](int o) { return o != 0; }},
      {"<", Less, [](int o) { return o < 0; }},
      {"<=", LessEqual, [](int o) { return o <= 0; }},
      {">", Greater, [](int o) { return o > 0; }},
      {">=", GreaterEqual, [](int o) { return o >= 0; }},
  };
  for (const ComparisonCase& c : cases) {
    for (const Named& op : operators) {
      SCOPED_TRACE(DebugString(c.a) + " " + op.name + " " + DebugString(c.b));
      // The error test has to come before the test for a missing order, because error rows have no
      // order either and would otherwise be taken for Null results.
      if (c.error) {
        ExpectRaises([&] { op.op(c.a, c.b); }, c.error);
      } else if (!c.order) {
        EXPECT_EQ(op.op(c.a, c.b), Variant::Null());
      } else {
        // The order has a value here, since both cases without one were handled above. The result
        // must be a Boolean Variant, not a number.
        EXPECT_EQ(op.op(c.a, c.b), Variant(op.holds(*c.order)));
      }
    }
  }
}

// As in ConversionCase, `expected` counts only when `error` is 0.
struct BinaryCase {
  Variant a;
  Variant b;
  Variant expected;
  int32_t error = 0;
};

// `name` is used only in the trace, where it stands between the two operands; `op` is the function
// under test.
void RunBinary(const char* name, Variant (*op)(const Variant&, const Variant&),
               const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(DebugString(c.a) + " " + name + " " + DebugString(c.b));
    if (c.error) {
      ExpectRaises([&] { op(c.a, c.b); }, c.error);
    } else {
      EXPECT_EQ(op(c.a, c.b), c.expected);
    }
  }
}

// The result type follows the operands: two Booleans give a Boolean, Boolean with Integer an
// Integer, and a Long, Double or String operand a Long. True is -1, all bits set, so True And 5 is
// 5. 6.5 rounds to 6 first, and 6 And 3 is 2. A zero operand settles the result even beside Null
// and keeps its own type, with Empty acting as Integer 0; a non-zero one beside Null gives Null.
// An error value raises even beside Null, and 3E+10 overflows because it does not fit a Long.
TEST(VariantTest, And_TruthTableAndNumbers_ThreeValuedBitwise) {
  const Variant null = Variant::Null();
  RunBinary("And", And,
            {
                {true, true, true},
                {true, false, false},
                {true, null, null},
                {false, true, false},
                {false, false, false},
                {false, null, false},
                {null, true, null},
                {null, false, false},
                {null, null, null},
                {int16_t{10}, int16_t{8}, int16_t{8}},
                {true, int16_t{5}, int16_t{5}},
                {int32_t{12}, int16_t{6}, int32_t{4}},
                {6.5, int16_t{3}, int32_t{2}},
                {"12", int16_t{4}, int32_t{4}},
                {Variant(), int16_t{7}, int16_t{0}},
                {null, int16_t{0}, int16_t{0}},
                {null, int32_t{0}, int32_t{0}},
                {int16_t{5}, null, null},
                {null, Variant(), int16_t{0}},
                {"abc", true, {}, kMismatch},
                {ErrorValue{2007}, true, {}, kMismatch},
                {null, ErrorValue{2007}, {}, kMismatch},
                {AnObject(), true, {}, kMismatch},
                {3E+10, true, {}, kOverflow},
            });
}

// The mirror image of And: beside Null, only an operand with all bits set settles the result, so
// Null Or -1 is -1 but Null Or 5 is Null. Empty acts as Integer 0 and so leaves Null as the
// result.
TEST(VariantTest, Or_TruthTableAndNumbers_ThreeValuedBitwise) {
  const Variant null = Variant::Null();
  RunBinary("Or", Or,
            {
                {true, true, true},
                {true, false, true},
                {true, null, true},
                {false, true, true},
                {false, false, false},
                {false, null, null},
                {null, true, true},
                {null, false, null},
                {null, null, null},
                {int16_t{10}, int16_t{5}, int16_t{15}},
                {int32_t{12}, int16_t{3}, int32_t{15}},
                {false, int16_t{4}, int16_t{4}},
                {Variant(), int16_t{3}, int16_t{3}},
                {null, int16_t{-1}, int16_t{-1}},
                {null, int16_t{5}, null},
                {null, Variant(), null},
                {ErrorValue{2007}, false, {}, kMismatch},
            });
}

// For numbers this is the bitwise complement, -x - 1: Long 5 gives -6. A Double is rounded to a
// Long first, so 2.5 becomes 2 and then -3, and the text "1" gives Long -2. A Boolean stays a
// Boolean, and Empty is complemented as Integer 0.
TEST(VariantTest, Not_EachType_ComplementOrNull) {
  struct Case {
    Variant v;
    Variant expected;
  };
  for (const Case& c : std::vector<Case>{{true, false},
                                         {false, true},
                                         {Variant::Null(), Variant::Null()},
                                         {int16_t{0}, int16_t{-1}},
                                         {int32_t{5}, int32_t{-6}},
                                         {Variant(), int16_t{-1}},
                                         {2.5, int32_t{-3}},
                                         {"1", int32_t{-2}}}) {
    SCOPED_TRACE(DebugString(c.v));
    EXPECT_EQ(Not(c.v), c.expected);
  }
  // The local Case has no error column, so the raising inputs are checked apart from the table.
  ExpectRaises([] { Not(ErrorValue{2007}); }, kMismatch);
  ExpectRaises([] { Not("x"); }, kMismatch);
}

// Null is the one input here that CBool would refuse. Other values keep CBool's rules, so 0.5 is
// True, and the text "0" is False although it is not empty. Text that is neither a truth word nor
// a number still raises.
TEST(VariantTest, IsTrue_Conditions_NullIsFalse) {
  struct Case {
    Variant v;
    bool expected;
  };
  for (const Case& c : std::vector<Case>{{Variant::Null(), false},
                                         {Variant(), false},
                                         {true, true},
                                         {false, false},
                                         {int32_t{0}, false},
                                         {0.5, true},
                                         {"True", true},
                                         {"0", false}}) {
    SCOPED_TRACE(DebugString(c.v));
    EXPECT_EQ(IsTrue(c.v), c.expected);
  }
  ExpectRaises([] { IsTrue(ErrorValue{2007}); }, kMismatch);
  ExpectRaises([] { IsTrue("maybe"); }, kMismatch);
}

// Numbers are joined as text, not added: 5 & 6 is "56". Two Empty operands give the String "", not
// Empty, and only Null on both sides gives Null. The last two rows hold the same pair of operands
// in swapped order, which is how they show which side is converted first.
TEST(VariantTest, Concat_MixedOperands_TextOrNull) {
  const Variant null = Variant::Null();
  RunBinary("&", Concat,
            {
                {null, "x", "x"},
                {"x", null, "x"},
                {null, null, null},
                {Variant(), Variant(), ""},
                {1.5, "x", "1.5x"},
                {true, "", "True"},
                {int16_t{5}, int32_t{6}, "56"},
                {"Case à cocher ", int32_t{1}, "Case à cocher 1"},
                {ErrorValue{2007}, "x", {}, kMismatch},
                {"x", AnObject(), {}, kMismatch},
                // The left operand's error comes first.
                {AnObject(), Nothing(), {}, kMismatch},
                {Nothing(), AnObject(), {}, kNotSet},
            });
}

}  // namespace
}  // namespace automation
