/*
 * Pins down which exceptions the trap shapes stop and which they let through. ResumeNext and
 * OnError stop automation errors only, so an InternalError or a standard exception travels on
 * until AtBoundary turns it into an Error for the host.
 */
#include "automation/trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace automation {
namespace {

TEST(TrapTest, ResumeNext_StatementRaises_SkippedAndReported) {
  int after = 0;
  EXPECT_FALSE(ResumeNext([&] {
    throw Error::SubscriptOutOfRange();
    // Not reached: the whole lambda counts as one statement, and what follows the raise inside it
    // is not resumed.
    ++after;
  }));
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(ResumeNext([&] { ++after; }));
  EXPECT_EQ(after, 1);
}

TEST(TrapTest, ResumeNext_OwnBug_NotSwallowed) {
  EXPECT_THROW(ResumeNext([] { throw InternalError("broken"); }),
               InternalError);
  EXPECT_THROW(ResumeNext([] { throw std::runtime_error("x"); }),
               std::runtime_error);
}

TEST(TrapTest, OnError_BodySucceeds_BodyResult) {
  int result = OnError([] { return 1; }, [](const Error&) { return 2; });
  EXPECT_EQ(result, 1);
}

TEST(TrapTest, OnError_BodyRaises_HandlerGetsTheError) {
  std::string seen;
  // The return type is spelled out because a lambda that only throws deduces void, and OnError
  // takes its own result type from the body.
  int result = OnError([]() -> int { throw Error::FileNotFound("elsewhere"); },
                       [&](const Error& e) {
                         seen = std::to_string(e.number()) + " " + e.source() +
                                " " + e.description();
                         return 2;
                       });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(seen, "53 elsewhere File not found");
}

TEST(TrapTest, OnError_HandlerRaises_ReachesCaller) {
  try {
    // A throw inside a catch clause is not caught by the same try, so the handler's error gets
    // out, with a new source but the old number and text.
    OnError([] { throw Error::TypeMismatch(); },
            [](const Error& e) { throw e.WithSource("handler"); });
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.source(), "handler");
    EXPECT_EQ(e.description(), "Type mismatch");
  }
}

// What AtBoundary lets out for a call that throws `thrown`.
Error ErrorAtBoundary(const std::function<void()>& thrown) {
  try {
    AtBoundary(thrown);
  } catch (const Error& e) {
    return e;
  }
  // ADD_FAILURE rather than FAIL, which returns without a value and so does not compile in a
  // function that returns an Error.
  ADD_FAILURE() << "no error raised";
  return Error(0, "", "");
}

TEST(TrapTest, AtBoundary_Exceptions_AlwaysAutomationErrors) {
  struct Case {
    const char* what;
    std::function<void()> thrown;
    int32_t number;
    std::string source;
    std::string description;
  };
  // bad_alloc is itself a std::exception, so its number 7 also shows that AtBoundary catches it
  // before the general case, which would give 440.
  const Case cases[] = {
      {"automation error",
       [] {
         throw Error(1004, "Microsoft Office Excel", "Sheet not found",
                     "help.chm", 7);
       },
       1004, "Microsoft Office Excel", "Sheet not found"},
      {"out of memory", [] { throw std::bad_alloc(); }, 7, "K57260",
       "Out of memory"},
      {"runtime_error", [] { throw std::runtime_error("disk on fire"); }, 440,
       "K57260", "disk on fire"},
      {"InternalError", [] { throw InternalError("broken invariant"); }, 440,
       "K57260", "broken invariant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Error e = ErrorAtBoundary(c.thrown);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.source(), c.source);
    EXPECT_EQ(e.description(), c.description);
  }
}

TEST(TrapTest, AtBoundary_AutomationError_HelpKept) {
  Error e =
      ErrorAtBoundary([] { throw Error(1004, "src", "text", "help.chm", 7); });
  EXPECT_EQ(e.help_file(), "help.chm");
  EXPECT_EQ(e.help_context(), 7);
}

TEST(TrapTest, AtBoundary_NoException_Result) {
  EXPECT_EQ(AtBoundary([] { return 42; }), 42);
}

}  // namespace
}  // namespace automation
