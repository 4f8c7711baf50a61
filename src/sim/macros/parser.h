// The parser of the macro language: a module's text becomes its syntax tree, or
// a SyntaxError telling where and what was expected. Everything outside the
// language (loops, jumps, error traps, declarations of outside code …) is
// refused here, before it can run.
#ifndef K57260_SIM_MACROS_PARSER_H_
#define K57260_SIM_MACROS_PARSER_H_

#include <string_view>

#include "sim/macros/ast.h"
#include "sim/macros/syntax_error.h"

namespace sim::macros {

// The module named `module_name` whose code is `text`. Raises SyntaxError.
Module ParseModule(std::string_view text, std::string_view module_name);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_PARSER_H_
