/*
 * Checks that syntax errors in immediate text come back at positions in the typed text, with the
 * wrapping procedure's extra line and columns taken off.
 */
#include "sim/macros/immediate_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/macros/syntax_error.h"

namespace sim::macros {
namespace {

TEST(ImmediateWindowTest, SyntaxErrors_ToldInTheTextsOwnLinesAndColumns) {
  struct Case {
    std::string text;
    bool expression;
    Position position;
  };
  // For the expression "x +", the wrapper puts "LearnerStep = " (14 columns) in front, so column
  // 18 must come back as 4.
  const std::vector<Case> cases = {
      {"x = ", false, {1, 5}},
      {"x = 1\ny = (", false, {2, 6}},
      {"If x Then", false, {1, 1}},
      {"x +", true, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      CheckImmediate(c.text, c.expression ? ImmediateText::kExpression
                                          : ImmediateText::kStatements);
      ADD_FAILURE() << "accepted";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.position(), c.position) << e.what();
    }
  }
}

}  // namespace
}  // namespace sim::macros
