// What the macro recorder writes for the statements it records: the statements
// as they were run, except that no password reaches the module in clear. The
// argument that gives a password (to Protect, Unprotect, Open, SaveAs, or the
// value assigned to Password or WritePassword) is written as the empty text "",
// so the statement stays and the macro still runs: it protects without a
// password, opens or saves without one.
#ifndef K57260_SIM_MACROS_RECORDED_TEXT_H_
#define K57260_SIM_MACROS_RECORDED_TEXT_H_

#include <string>
#include <string_view>

namespace sim::macros {

// `statements` (the body of a procedure, one or more lines) with the text of
// every password argument replaced by "". Raises SyntaxError for text outside
// the language, positions counted in `statements`.
std::string RecordedText(std::string_view statements);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_RECORDED_TEXT_H_
