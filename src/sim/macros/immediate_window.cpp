#include "sim/macros/immediate_window.h"

#include <algorithm>

#include "sim/macros/parser.h"

namespace sim::macros {
namespace {

// The name of the procedure the text is wrapped in.
constexpr char kImmediateProcedure[] = "LearnerStep";

// The procedure the text is wrapped in, and how far the wrapper shifts the
// text's first line: its lines, and the columns of that line.
struct Wrapped {
  std::string code;
  int line_offset = 1;
  int column_offset = 0;
  int lines = 1;  // of the text typed
};

Wrapped Wrap(const std::string& text, ImmediateText kind) {
  const int lines =
      1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (kind == ImmediateText::kStatements) {
    return {std::string("Sub ") + kImmediateProcedure + "()\n" + text +
                "\nEnd Sub\n",
            1, 0, lines};
  }
  const std::string assignment = std::string(kImmediateProcedure) + " = ";
  return {std::string("Function ") + kImmediateProcedure + "()\n" + assignment +
              text + "\nEnd Function\n",
          1, static_cast<int>(assignment.size()), lines};
}

Module ParseWrapped(const Wrapped& wrapped) {
  try {
    return ParseModule(wrapped.code, "Learner");
  } catch (const SyntaxError& e) {
    // A fault the wrapper's last line reveals (a block left open) is told at
    // the text's last line.
    Position p = e.position();
    p.line = std::clamp(p.line - wrapped.line_offset, 1, wrapped.lines);
    if (p.line == 1) p.column = std::max(1, p.column - wrapped.column_offset);
    throw SyntaxError(p, e.message());
  }
}

}  // namespace

void CheckImmediate(const std::string& text, ImmediateText kind) {
  ParseWrapped(Wrap(text, kind));
}

automation::Variant RunImmediate(
    const std::string& text, ImmediateText kind, MacroHost& host,
    const automation::Ref<automation::Object>& root) {
  Project project;
  project.modules.push_back(ParseWrapped(Wrap(text, kind)));
  const Module& module = project.modules.front();
  Interpreter interpreter(host);
  return interpreter.Call(project, module, *module.Find(kImmediateProcedure),
                          {}, root);
}

}  // namespace sim::macros
