// The tokens of the macro language: names, string and number literals, symbols
// and line ends. Comments (' and Rem) and line continuations (" _") are dropped
// here, so the parser sees only what the statements are made of.
#ifndef K57260_SIM_MACROS_LEXER_H_
#define K57260_SIM_MACROS_LEXER_H_

#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"
#include "sim/macros/syntax_error.h"

namespace sim::macros {

enum class TokenKind {
  kName,     // a name or keyword as written, without a trailing '$'
  kString,   // value: the String, "" unescaped
  kNumber,   // value: Integer, Long or Double
  kSymbol,   // text: ( ) , . : := = <> < <= > >= & + - * / \ ^
  kNewline,  // the end of a line
  kEnd,      // the end of the text
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  automation::Variant value;
  Position position;
  bool space_before =
      false;  // white space (or a continuation) right before the token
};

// The tokens of `text`, always ending with kNewline then kEnd. Raises
// SyntaxError for text that is not UTF-8, an unterminated string, a number out
// of range or a character the language does not use.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_LEXER_H_
