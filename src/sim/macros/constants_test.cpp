/*
 * Checks the lookup from two sides: against the definitions read out of the object model's header
 * as text, and against a short table of hand-written names, including ones that must be absent.
 */
#include "sim/macros/constants.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace sim::macros {
namespace {

using automation::Variant;

class MacroConstantsTest : public ::testing::Test {};

// Every constant the object model's header defines is known by name, with the
// same value, so that adding one there and forgetting it here is caught.
TEST_F(MacroConstantsTest, ConstantValue_EveryObjectModelConstant_SameValue) {
  // The header is read from the source tree when the test runs, so that tree must still be there,
  // not just the built program.
  std::ifstream header(std::string(K57260_SOURCE_DIR) + "/src/excel/fwd.h");
  ASSERT_TRUE(header) << "cannot read excel/fwd.h";
  std::stringstream text;
  text << header.rdbuf();
  std::string source = text.str();
  // Only one-line definitions with a decimal value, spaced exactly like this, are matched; keep
  // new constants in that form so they are checked.
  std::regex definition(R"(inline constexpr int32_t (\w+) = (-?\d+);)");
  int found = 0;
  for (std::sregex_iterator it(source.begin(), source.end(), definition), end;
       it != end; ++it) {
    std::string name = (*it)[1];
    SCOPED_TRACE(name);
    ++found;
    // A forgotten constant gives nullopt, which never equals a variant, so it fails here under its
    // traced name.
    EXPECT_EQ(ConstantValue(name),
              Variant(static_cast<int32_t>(std::stol((*it)[2]))));
  }
  // Without this, a pattern that matched nothing would let the test pass with no constant
  // compared.
  EXPECT_GT(found, 0);
}

TEST_F(MacroConstantsTest, ConstantValue_Names_CaseIgnoredUnknownAbsent) {
  struct Case {
    const char* name;
    std::optional<Variant> value;
  };
  const Case cases[] = {
      {"xlOn", Variant(int32_t{1})},
      {"XLOFF", Variant(int32_t{-4146})},
      {"msoPropertyTypeString", Variant(int32_t{4})},
      {"vbCrLf", Variant("\r\n")},
      {"vbTab", Variant("\t")},
      {"vbNullString", Variant("")},
      {"xlNotAConstant", std::nullopt},
      {"xlOn ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConstantValue(c.name), c.value);
  }
}

}  // namespace
}  // namespace sim::macros
