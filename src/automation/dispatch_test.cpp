/*
 * Checks late-bound calls end to end through a small class whose members sit in a dispatch table,
 * then the table, the argument reader and the name comparison on their own. A call runs from the
 * fixture's helper into the class's Invoke, on to the static table, and from there to a lambda
 * that reads its arguments and works on the counter. The table is shared by all instances, while
 * the number lives in each object, so the tests do not disturb one another.
 */
#include "automation/dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error_testing.h"

namespace automation {
namespace {

// A small late-bound class: a read/write property, a read-only one, a method
// with a required and an optional parameter, and one taking any number of
// values.
class Counter : public Object {
 public:
  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    return Table().Invoke(*this, name, kind, args);
  }

  int32_t value = 0;

 private:
  // Built on the first call only. Release moves the entries from the temporary builder into a heap
  // object, so the reference returned here stays valid after the builder is gone.
  static const DispatchTable<Counter>& Table() {
    static const auto* table =
        DispatchTable<Counter>()
            .Get("Value", [](Counter& c, Args&) { return Variant(c.value); })
            .Put("Value",
                 [](Counter& c, Args& a) { c.value = CLng(a.Value()); })
            .Get("Name", [](Counter&, Args&) { return Variant("counter"); })
            .Method("Add",
                    [](Counter& c, Args& a) {
                      int32_t amount = CLng(a.Required(0, "Amount"));
                      // Without Times the factor is 1. CLng converts both parameters, so Amount
                      // "2" and Times 3.0 add 2 * 3 = 6.
                      int32_t times =
                          CLng(a.Optional(1, "Times").value_or(int32_t{1}));
                      c.value += amount * times;
                      return Variant(c.value);
                    })
            .Method("Sum",
                    [](Counter&, Args& a) {
                      int32_t sum = 0;
                      // Rest also marks the values as read; otherwise the check after the call
                      // would raise 450. With no arguments the loop does not run and the sum is 0.
                      for (const Variant& v : a.Rest(0)) sum += CLng(v);
                      return Variant(sum);
                    })
            .Release();
    return *table;
  }
};

// The empty name is what makes an argument positional.
Argument Pos(Variant v) { return {"", std::move(v)}; }
Argument Named(std::string name, Variant v) {
  return {std::move(name), std::move(v)};
}

class DispatchTest : public ::testing::Test {
 protected:
  // The vector is a by-value parameter, so it outlives the call; Args keeps pointers to arguments
  // rather than copies.
  Variant Call(std::string_view name, CallKind kind,
               std::vector<Argument> args = {}) {
    return counter_.Invoke(name, kind, args);
  }
  Counter counter_;
};

TEST_F(DispatchTest, Invoke_PutThenGet_RoundTrip) {
  // A setter returns nothing, so the table supplies an empty Variant as the result of a put.
  EXPECT_EQ(Call("Value", CallKind::kPut, {Pos(int32_t{5})}), Variant());
  EXPECT_EQ(counter_.value, 5);
  EXPECT_EQ(Call("VALUE", CallKind::kGet), Variant(int32_t{5}));
  // A property get is also reachable as a method call.
  EXPECT_EQ(Call("value", CallKind::kMethod), Variant(int32_t{5}));
}

TEST_F(DispatchTest, Invoke_MethodArguments_ByPositionOrName) {
  struct Case {
    const char* what;
    std::vector<Argument> args;
    int32_t added;
  };
  const std::vector<Case> cases = {
      {"required only", {Pos(int32_t{2})}, 2},
      {"both positional", {Pos(int32_t{2}), Pos(int32_t{3})}, 6},
      {"both named, any order and case",
       {Named("times", 3.0), Named("AMOUNT", "2")},
       6},
      {"positional then named",
       {Pos(int32_t{2}), Named("Times", int16_t{4})},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter lives through all the cases; without the reset the second one would return 2 + 6
    // = 8 instead of 6.
    counter_.value = 0;
    EXPECT_EQ(Call("Add", CallKind::kMethod, c.args), Variant(c.added));
    EXPECT_EQ(counter_.value, c.added);
  }
}

TEST_F(DispatchTest, Invoke_ParamArray_TakesEveryPositional) {
  EXPECT_EQ(Call("Sum", CallKind::kMethod), Variant(int32_t{0}));
  EXPECT_EQ(
      Call("Sum", CallKind::kMethod, {Pos(int32_t{1}), Pos(2.0), Pos("3")}),
      Variant(int32_t{6}));
}

TEST_F(DispatchTest, Invoke_BadCalls_RaiseTheRunTimeError) {
  struct Case {
    const char* what;
    std::string name;
    CallKind kind;
    std::vector<Argument> args;
    int32_t error;
  };
  // The 438 cases fail in the lookup, before a member runs. A put never falls back to another
  // kind, so "Name" fails although it has a getter. The 450 cases concern the arguments, and
  // surplus ones are noticed only after the member has returned: Add with 1, 2, 3 has already
  // added 1 * 2 = 2 when the error is raised.
  const std::vector<Case> cases = {
      {"unknown member", "Colour", CallKind::kGet, {}, 438},
      {"unknown method", "Reset", CallKind::kMethod, {}, 438},
      {"put on a read-only property", "Name", CallKind::kPut, {Pos("x")}, 438},
      {"put without a value", "Value", CallKind::kPut, {}, 450},
      {"extra argument to a get",
       "Value",
       CallKind::kGet,
       {Pos(int32_t{1})},
       450},
      {"extra argument to a put",
       "Value",
       CallKind::kPut,
       {Pos(int32_t{1}), Pos(2)},
       450},
      {"extra argument to a method",
       "Add",
       CallKind::kMethod,
       {Pos(int32_t{1}), Pos(int32_t{2}), Pos(int32_t{3})},
       450},
      {"unknown named argument",
       "Add",
       CallKind::kMethod,
       {Pos(int32_t{1}), Named("Step", int32_t{2})},
       450},
      {"named and positional for one parameter",
       "Add",
       CallKind::kMethod,
       {Pos(int32_t{1}), Named("Amount", int32_t{2})},
       450},
      {"required argument missing", "Add", CallKind::kMethod, {}, 450},
      {"required argument given only by a wrong name",
       "Add",
       CallKind::kMethod,
       {Named("Times", int32_t{2})},
       450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRaises([&] { Call(c.name, c.kind, c.args); }, c.error);
  }
}

TEST(DispatchTableTest, Has_NameInAnyCase_Found) {
  const auto* table =
      DispatchTable<Counter>()
          .Get("Value", [](Counter&, Args&) { return Variant(); })
          .Release();
  EXPECT_TRUE(table->Has("value"));
  EXPECT_FALSE(table->Has("Valu"));
  // Release hands out a plain heap object, so a caller that does not keep the table for the whole
  // run has to delete it.
  delete table;
}

TEST(ArgsTest, PutCall_LastPositionalIsTheValue_NotAParameter) {
  std::vector<Argument> args = {Pos(int32_t{3}), Named("Kind", "a"),
                                Pos("assigned")};
  Args a(args, CallKind::kPut);
  // The value is taken out of the positional arguments, which leaves only the 3 at position 0.
  // Position 1 is therefore absent, and Rest(1) is empty.
  EXPECT_EQ(a.Value(), Variant("assigned"));
  EXPECT_EQ(a.Required(0, "Index"), Variant(int32_t{3}));
  EXPECT_FALSE(a.Optional(1, "Other").has_value());
  EXPECT_TRUE(a.Rest(1).empty());
  ExpectRaises([&] { a.Done(); }, 450);  // "Kind" was not read
  // There is no position 5, so the name alone finds the argument. Reading it marks it used, and
  // the next Done passes.
  EXPECT_EQ(a.Optional(5, "kind"), Variant("a"));
  a.Done();
}

TEST(ArgsTest, MethodCall_NoValue_WrongArguments) {
  std::vector<Argument> args = {Pos(int32_t{1})};
  Args a(args, CallKind::kMethod);
  ExpectRaises([&] { a.Value(); }, 450);
  EXPECT_EQ(a.Rest(0), std::vector<Variant>{Variant(int32_t{1})});
  a.Done();
}

TEST(AsciiEqualsIgnoreCaseTest, Pairs_AsciiLettersOnly) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  // "@" (0x40) and "`" (0x60) differ by 0x20, just as "A" and "a" do, so a comparison that merely
  // ignored that bit would wrongly match them. The accented pair checks that letters outside ASCII
  // are not folded.
  for (const Case& c : std::vector<Case>{{"Value", "VALUE", true},
                                         {"Value", "Valu", false},
                                         {"Valu", "Value", false},
                                         {"", "", true},
                                         {"a1_[", "A1_[", true},
                                         {"@", "`", false},
                                         {"é", "É", false}}) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(AsciiEqualsIgnoreCase(c.a, c.b), c.equal);
  }
}

}  // namespace
}  // namespace automation
