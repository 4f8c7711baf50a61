// The macro editor's immediate window: what the learner types there, either
// statements or an expression whose value is shown, runs as the body of a
// procedure of its own, outside every workbook's modules. Syntax errors are
// told at their positions in the text typed, not in the procedure around it.
#ifndef K57260_SIM_MACROS_IMMEDIATE_WINDOW_H_
#define K57260_SIM_MACROS_IMMEDIATE_WINDOW_H_

#include <string>

#include "automation/object.h"
#include "automation/variant.h"
#include "sim/macros/interpreter.h"

namespace sim::macros {

// What the immediate window is given.
enum class ImmediateText {
  kStatements,  // one or more lines, the body of a procedure
  kExpression,  // its value is the result
};

// Whether `text` is in the macro language, without running anything. Raises
// SyntaxError, positions counted in `text`.
void CheckImmediate(const std::string& text, ImmediateText kind);

// Runs `text` with `host` for the current folder and `root` (the application)
// for the names it does not define. Returns the expression's value (an object
// stands for its default value), Empty for statements. Raises SyntaxError as
// CheckImmediate does, and what the text raises when it runs.
automation::Variant RunImmediate(
    const std::string& text, ImmediateText kind, MacroHost& host,
    const automation::Ref<automation::Object>& root);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_IMMEDIATE_WINDOW_H_
