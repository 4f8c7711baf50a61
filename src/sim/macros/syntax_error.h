// The error of a macro text that is not in the macro language: where it is
// (line and column, both counted from 1, columns in characters) and what was
// expected or refused. Raised by the lexer and the parser before anything runs.
#ifndef K57260_SIM_MACROS_SYNTAX_ERROR_H_
#define K57260_SIM_MACROS_SYNTAX_ERROR_H_

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sim::macros {

struct Position {
  int32_t line = 1;
  int32_t column = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

class SyntaxError : public std::runtime_error {
 public:
  // what() reads "line 3, column 9: expected 'Then'".
  SyntaxError(Position position, const std::string& message)
      : std::runtime_error("line " + std::to_string(position.line) +
                           ", column " + std::to_string(position.column) +
                           ": " + message),
        position_(position),
        message_(message) {}

  Position position() const { return position_; }
  // The message without its position.
  const std::string& message() const { return message_; }

 private:
  Position position_;
  std::string message_;
};

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_SYNTAX_ERROR_H_
