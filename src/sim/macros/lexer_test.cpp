/*
 * Runs Tokenize over tables of short texts and compares the outcome with an expected line of text,
 * value, position or error. Show flattens a token list into one string, so a whole sequence is
 * checked in one comparison. Separate tests look at the token sequence, the type a number takes
 * from its form, the positions, and the SyntaxError raised for bad text. The cases run in loops
 * under SCOPED_TRACE, so a failure names the input it came from.
 */
#include "sim/macros/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::macros {
namespace {

using automation::Variant;

// The tokens as one line of text: names bare, strings quoted, numbers with
// their type, symbols as written, line ends as '|'.
std::string Show(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::kName:
        out += t.text;
        break;
      // The value is shown unescaped between plain quotes: the source "a""b" appears as "a"b",
      // which proves that the doubled quote became one.
      case TokenKind::kString:
        out += "\"" + t.value.string() + "\"";
        break;
      // The expected strings call DebugString too, so the cases do not depend on how it spells a
      // type.
      case TokenKind::kNumber:
        out += automation::DebugString(t.value);
        break;
      case TokenKind::kSymbol:
        out += t.text;
        break;
      case TokenKind::kNewline:
        out += '|';
        break;
      case TokenKind::kEnd:
        out += "END";
        break;
    }
  }
  return out;
}

class MacroLexerTest : public ::testing::Test {};

TEST_F(MacroLexerTest, Tokenize_ValidText_TokensAsWritten) {
  struct Case {
    std::string text;
    std::string tokens;
  };
  // The Rem cases fix where the word starts a comment: at the start of a statement, also after
  // ':', but not after '=' and not as the beginning of Remark. A dropped comment still leaves its
  // line end, hence the leading '|'. In "1&" the '&' stays a symbol of its own and the 1 an
  // Integer.
  const Case cases[] = {
      {"x = 1",
       "x = " + automation::DebugString(Variant(int16_t{1})) + " | END"},
      {"s = \"a\"\"b\"", "s = \"a\"b\" | END"},
      {"s = \"\"", "s = \"\" | END"},
      {"s = \"Case à cocher 1\"", "s = \"Case à cocher 1\" | END"},
      {"été = 1&",
       "été = " + automation::DebugString(Variant(int16_t{1})) + " & | END"},
      {"CurDir$()", "CurDir ( ) | END"},
      {"a:=b", "a := b | END"},
      {"a <> b <= c >= d < e > f", "a <> b <= c >= d < e > f | END"},
      {"a \\ b Mod c ^ d", "a \\ b Mod c ^ d | END"},
      {"x = 1 ' a comment",
       "x = " + automation::DebugString(Variant(int16_t{1})) + " | END"},
      {"Rem a comment\nx", "| x | END"},
      {"x: Rem a comment", "x : | END"},
      {"Remark = 1",
       "Remark = " + automation::DebugString(Variant(int16_t{1})) + " | END"},
      {"x = Rem", "x = Rem | END"},
      {"a _\n  b", "a b | END"},
      {"a _  \r\n b", "a b | END"},
      {"a_b", "a_b | END"},
      {"' comment _\ncontinued\nx", "| x | END"},
      {"a\r\nb\rc\n", "a | b | c | | END"},
      {"\xEF\xBB\xBFx", "x | END"},
      {"Range(\"A1\").Select", "Range ( \"A1\" ) . Select | END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Show(Tokenize(c.text)), c.tokens);
  }
}

TEST_F(MacroLexerTest, Tokenize_Numbers_TypeFromForm) {
  struct Case {
    std::string text;
    Variant value;
  };
  // Whole numbers take the narrowest type that holds them, so the cases sit on both sides of each
  // limit: 32767 is an Integer and 32768 a Long, 2147483647 a Long and 2147483648 a Double. A
  // point, an exponent or a trailing '#' gives a Double even when the value is whole, as in 2# or
  // 1E3.
  const Case cases[] = {
      {"0", Variant(int16_t{0})},
      {"32767", Variant(int16_t{32767})},
      {"32768", Variant(int32_t{32768})},
      {"2147483647", Variant(int32_t{2147483647})},
      {"2147483648", Variant(2147483648.0)},
      {"1.5", Variant(1.5)},
      {".25", Variant(0.25)},
      {"2#", Variant(2.0)},
      {"1E3", Variant(1000.0)},
      {"2.5e-1", Variant(0.25)},
      {"1E+2", Variant(100.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<Token> tokens = Tokenize(c.text);
    ASSERT_EQ(tokens[0].kind, TokenKind::kNumber);
    EXPECT_EQ(tokens[0].value, c.value)
        << automation::DebugString(tokens[0].value);
    EXPECT_EQ(tokens[1].kind, TokenKind::kNewline);
  }
}

TEST_F(MacroLexerTest, Tokenize_Positions_LinesAndCharacterColumns) {
  std::vector<Token> tokens = Tokenize("ab  \"é\" c\n\tx _\n y");
  struct Expected {
    std::string shown;
    Position position;
    bool space_before;
  };
  const Expected expected[] = {
      {"ab", {1, 1}, false}, {"\"é\"", {1, 5}, true}, {"c", {1, 9}, true},
      {"|", {1, 10}, false}, {"x", {2, 2}, true},     {"y", {3, 2}, true},
  };
  // Fatal on purpose, since the loop indexes tokens by the length of the table. The closing line
  // end and end tokens are left out of the comparison.
  ASSERT_GE(tokens.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].shown);
    EXPECT_EQ(Show({tokens[i]}), expected[i].shown);
    EXPECT_EQ(tokens[i].position, expected[i].position)
        << tokens[i].position.line << ":" << tokens[i].position.column;
    EXPECT_EQ(tokens[i].space_before, expected[i].space_before);
  }
}

TEST_F(MacroLexerTest, Tokenize_BadText_ErrorWithPosition) {
  struct Case {
    std::string text;
    Position position;
    std::string message;
  };
  // An unterminated string or an out of range number is reported where it starts, an invalid byte
  // at the byte itself: in the second line of "ok\nx = \"\xC3\"" the quote is at column 5 and the
  // error at 6.
  const Case cases[] = {
      {"x = \"abc", {1, 5}, "unterminated string"},
      {"x = \"abc\ny\"", {1, 5}, "unterminated string"},
      {"x = #1/1/2000#",
       {1, 5},
       "date literals and file numbers ('#') are not supported"},
      {"x = [A1]", {1, 5}, "bracketed names ('[') are not supported"},
      {"x = Sheets!Feuil1", {1, 11}, "'!' is not supported"},
      {"x = 1 ; 2", {1, 7}, "unexpected character ';'"},
      {"é = 1 @", {1, 7}, "unexpected character '@'"},
      {"x = \x01", {1, 5}, "unexpected character U+0001"},
      {"x = 1E999", {1, 5}, "number out of range"},
      {"ok\nx = \"\xC3\"", {2, 6}, "the text is not valid UTF-8"},
      {"x = \"\xC0\xAF\"", {1, 6}, "the text is not valid UTF-8"},
      {"x = _y", {1, 5}, "unexpected character '_'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Tokenize(c.text);
      // Reached when Tokenize returns normally; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.position(), c.position)
          << e.position().line << ":" << e.position().column;
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST_F(MacroLexerTest, SyntaxError_What_LineColumnAndMessage) {
  EXPECT_STREQ(SyntaxError({3, 9}, "expected 'Then'").what(),
               "line 3, column 9: expected 'Then'");
}

}  // namespace
}  // namespace sim::macros
