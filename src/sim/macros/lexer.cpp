/*
 * Turns macro source text into a flat list of tokens, each with its kind, text, value, position
 * and whether blanks came before it. A first pass checks that the whole text is valid UTF-8, and
 * the main loop then picks a reader by looking at the next character. Each reader starts at the
 * shared cursor, moves it past what it consumed and appends at most one token. The cursor, line
 * and column move together, so positions stay right only if steps go through the two movement
 * helpers. Text that cannot be read ends the run with a SyntaxError at the offending position.
 */
#include "sim/macros/lexer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "automation/dispatch.h"

namespace sim::macros {
namespace {

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// Names may hold accented letters: any non-ASCII character counts as a letter.
bool IsNameStart(char c) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and fail the last
  // comparison.
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0x80;
}
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '_'; }

// The length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not
// valid UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t length;
  // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, so
  // they are rejected as overlong.
  uint32_t min;
  uint32_t code;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i + k]);
    if (!IsContinuationByte(next)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Good for one call per Lexer: it leaves the cursor at the end and moves the tokens out.
  std::vector<Token> Run() {
    CheckUtf8();
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);  // a byte-order mark
    bool space = false;
    while (i_ < text_.size()) {
      char c = text_[i_];
      if (IsBlank(c)) {
        Advance(1);
        space = true;
      } else if (IsLineEnd(c)) {
        // Emitted before NewLine() so that the token carries the position of the line end itself.
        // Blank lines produce a token too.
        Emit(TokenKind::kNewline, "", {}, space);
        NewLine();
        space = false;
      } else if (c == '_' && (space || AtLineStart()) &&
                 RestOfLineIsBlank(i_ + 1)) {
        // A line continuation joins the next line to this one.
        Advance(1);
        SkipBlanks();
        // At the end of the text there is no line end to step over, and NewLine() reads text_[i_]
        // without a check.
        if (i_ < text_.size()) NewLine();
        // The join counts as a blank, so the next token is marked as separated from the one
        // before.
        space = true;
      } else if (c == '\'') {
        // The comment stops in front of the line end, which the next round turns into a newline
        // token.
        SkipComment();
      } else if (c == '"') {
        String(space);
        space = false;
      } else if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() &&
                                IsDigit(text_[i_ + 1]))) {
        Number(space);
        space = false;
      } else if (IsNameStart(c)) {
        Name(space);
        space = false;
      } else {
        Symbol(space);
        space = false;
      }
    }
    // The last line gets a newline token even without a line end: "x" gives name, newline, end.
    Emit(TokenKind::kNewline, "", {}, space);
    Emit(TokenKind::kEnd, "", {}, false);
    return std::move(tokens_);
  }

 private:
  Position Here() const { return {line_, column_}; }
  bool AtLineStart() const { return i_ == line_start_; }

  // Columns count code points, not bytes: a two-byte letter adds one. Line ends must go through
  // NewLine() instead, since line_ is not touched here.
  void Advance(size_t bytes) {
    for (size_t k = 0; k < bytes && i_ < text_.size(); ++k, ++i_) {
      if (!IsContinuationByte(static_cast<unsigned char>(text_[i_]))) ++column_;
    }
  }
  // Steps over the line end at i_ ("\r\n", "\n" or "\r").
  void NewLine() {
    if (text_[i_] == '\r' && i_ + 1 < text_.size() && text_[i_ + 1] == '\n')
      ++i_;
    ++i_;
    ++line_;
    column_ = 1;
    line_start_ = i_;
  }
  void SkipBlanks() {
    while (i_ < text_.size() && IsBlank(text_[i_])) Advance(1);
  }
  bool RestOfLineIsBlank(size_t from) const {
    for (size_t k = from; k < text_.size() && !IsLineEnd(text_[k]); ++k) {
      if (!IsBlank(text_[k])) return false;
    }
    return true;
  }
  // The statement separators: a Rem here starts a comment.
  bool AtStatementStart() const {
    if (tokens_.empty()) return true;
    const Token& last = tokens_.back();
    return last.kind == TokenKind::kNewline ||
           (last.kind == TokenKind::kSymbol && last.text == ":");
  }

  void Emit(TokenKind kind, std::string text, automation::Variant value,
            bool space, Position at) {
    tokens_.push_back({kind, std::move(text), std::move(value), at, space});
  }
  // Takes the current position, so it must be called before the cursor moves past the token.
  void Emit(TokenKind kind, std::string text, automation::Variant value,
            bool space) {
    Emit(kind, std::move(text), std::move(value), space, Here());
  }

  [[noreturn]] void Fail(Position at, const std::string& message) const {
    throw SyntaxError(at, message);
  }

  // Runs before any reader because String() and Name() step by Utf8SequenceLength(), and a 0 there
  // would loop forever. It keeps its own line and column, as the cursor has not moved yet.
  void CheckUtf8() const {
    int32_t line = 1;
    int32_t column = 1;
    for (size_t k = 0; k < text_.size();) {
      size_t length = Utf8SequenceLength(text_, k);
      if (length == 0) Fail({line, column}, "the text is not valid UTF-8");
      // In "\r\n" only the "\n" ends the line and the "\r" adds no column, so the pair counts
      // once, as in NewLine().
      if (text_[k] == '\n' || (text_[k] == '\r' && (k + 1 >= text_.size() ||
                                                    text_[k + 1] != '\n'))) {
        ++line;
        column = 1;
      } else if (text_[k] != '\r') {
        ++column;
      }
      k += length;
    }
  }

  // A comment runs to the end of the line; deliberately, as in the language it
  // imitates, a comment line ending with " _" goes on over the next line.
  void SkipComment() {
    while (true) {
      size_t end = i_;
      while (end < text_.size() && !IsLineEnd(text_[end])) ++end;
      size_t last = end;
      while (last > i_ && IsBlank(text_[last - 1])) --last;
      // The underscore needs a blank before it within the part being skipped, and a following line
      // to go on to. Blanks after the underscore are ignored.
      bool continued = last >= i_ + 2 && text_[last - 1] == '_' &&
                       IsBlank(text_[last - 2]) && end < text_.size();
      Advance(end - i_);
      if (!continued) return;
      NewLine();
    }
  }

  void String(bool space) {
    Position start = Here();
    Advance(1);
    std::string value;
    while (true) {
      if (i_ >= text_.size() || IsLineEnd(text_[i_]))
        Fail(start, "unterminated string");
      if (text_[i_] == '"') {
        // A doubled quote stands for one quote inside the string: "a""b" has the value a"b.
        if (i_ + 1 < text_.size() && text_[i_ + 1] == '"') {
          value += '"';
          Advance(2);
          continue;
        }
        Advance(1);
        break;
      }
      size_t length = Utf8SequenceLength(text_, i_);
      value.append(text_.substr(i_, length));
      Advance(length);
    }
    Emit(TokenKind::kString, "", automation::Variant(std::move(value)), space,
         start);
  }

  void Number(bool space) {
    Position start = Here();
    size_t begin = i_;
    bool is_integer = true;
    while (i_ < text_.size() && IsDigit(text_[i_])) Advance(1);
    if (i_ < text_.size() && text_[i_] == '.') {
      is_integer = false;
      Advance(1);
      while (i_ < text_.size() && IsDigit(text_[i_])) Advance(1);
    }
    if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
      // Looks ahead before consuming the exponent: "2e5" is one number, while "2e" followed by no
      // digit leaves the "e" to start a name.
      size_t k = i_ + 1;
      if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
      if (k < text_.size() && IsDigit(text_[k])) {
        is_integer = false;
        Advance(k - i_);
        while (i_ < text_.size() && IsDigit(text_[i_])) Advance(1);
      }
    }
    // Taken before the "#" suffix is consumed, so the conversion sees digits only, while the token
    // text further down includes the suffix.
    std::string_view digits = text_.substr(begin, i_ - begin);
    if (i_ < text_.size() && text_[i_] == '#') {
      is_integer = false;
      Advance(1);
    }
    automation::Variant value;
    int64_t whole = 0;
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    // Whole numbers get the smallest type that holds them: 32767 is 16-bit, 32768 is 32-bit, and
    // 2147483648 becomes a double. Digits that overflow int64_t set the error and also become a
    // double.
    if (is_integer && error == std::errc() &&
        end == digits.data() + digits.size() &&
        whole <= std::numeric_limits<int32_t>::max()) {
      if (whole <= std::numeric_limits<int16_t>::max()) {
        value = automation::Variant(static_cast<int16_t>(whole));
      } else {
        value = automation::Variant(static_cast<int32_t>(whole));
      }
    } else {
      // from_chars does not read a leading '.', so the text is read with a
      // leading zero.
      std::string text = digits.front() == '.' ? "0" + std::string(digits)
                                               : std::string(digits);
      double d = 0;
      auto [dend, derror] =
          std::from_chars(text.data(), text.data() + text.size(), d);
      // A literal such as 1e999 does not fit a double and is refused rather than turned into
      // infinity.
      if (derror != std::errc() || !std::isfinite(d))
        Fail(start, "number out of range");
      value = automation::Variant(d);
    }
    Emit(TokenKind::kNumber, std::string(text_.substr(begin, i_ - begin)),
         std::move(value), space, start);
  }

  void Name(bool space) {
    Position start = Here();
    size_t begin = i_;
    while (i_ < text_.size() && IsNamePart(text_[i_]))
      Advance(Utf8SequenceLength(text_, i_));
    std::string name(text_.substr(begin, i_ - begin));
    // The suffix is consumed but left out of the token, so Left$ and Left give the same name.
    if (i_ < text_.size() && text_[i_] == '$')
      Advance(1);  // String type suffix
    // The whole name is read first, so "Remark" is no comment, and neither is the Rem in "x.Rem",
    // where the last token is ".".
    if (automation::AsciiEqualsIgnoreCase(name, "Rem") && AtStatementStart() &&
        (i_ >= text_.size() || IsBlank(text_[i_]) || IsLineEnd(text_[i_]))) {
      SkipComment();
      return;
    }
    Emit(TokenKind::kName, std::move(name), {}, space, start);
  }

  void Symbol(bool space) {
    Position start = Here();
    static constexpr std::string_view kTwoCharacter[] = {":=", "<>",
                                                         "<=", ">="};
    // Tried before single characters, otherwise ":=" would split and its ":" would pass for a
    // statement separator.
    for (std::string_view symbol : kTwoCharacter) {
      if (text_.substr(i_, 2) == symbol) {
        Advance(2);
        Emit(TokenKind::kSymbol, std::string(symbol), {}, space, start);
        return;
      }
    }
    char c = text_[i_];
    static constexpr std::string_view kOneCharacter = "(),.:=<>&+-*/\\^";
    if (kOneCharacter.find(c) != std::string_view::npos) {
      Advance(1);
      Emit(TokenKind::kSymbol, std::string(1, c), {}, space, start);
      return;
    }
    switch (c) {
      case '#':
        Fail(start, "date literals and file numbers ('#') are not supported");
      case '[':
        Fail(start, "bracketed names ('[') are not supported");
      case '!':
        Fail(start, "'!' is not supported");
      default:
        break;
    }
    // Control characters are shown by code, the two hex digits coming from the high and low half
    // of the byte: 0x07 gives U+0007. Bytes from 0x80 up never get here, because Run() sends them
    // to Name().
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      Fail(start, std::string("unexpected character U+00") + kHex[u >> 4] +
                      kHex[u & 0xF]);
    }
    Fail(start,
         std::string("unexpected character '") +
             std::string(text_.substr(i_, Utf8SequenceLength(text_, i_))) +
             "'");
  }

  // A view, not a copy: the caller's text must stay alive until Run() returns.
  std::string_view text_;
  size_t i_ = 0;
  // Byte index of the current line's first character, which lets an underscore there continue the
  // line without a blank before it.
  size_t line_start_ = 0;
  int32_t line_ = 1;
  int32_t column_ = 1;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) { return Lexer(text).Run(); }

}  // namespace sim::macros
