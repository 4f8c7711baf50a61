// Application.Run for the macro language: finds the macro a reference names
// among the macro modules of the open workbooks and runs it. It knows the
// workbooks only through MacroLibrary, so the spreadsheet application plugs it
// in and tests give a few lines of code instead. The application owns one
// Runner; a macro that runs another through Application.Run comes back to the
// same Runner and shares its bounds.
#ifndef K57260_SIM_MACROS_RUNNER_H_
#define K57260_SIM_MACROS_RUNNER_H_

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/object.h"
#include "sim/macros/ast.h"
#include "sim/macros/interpreter.h"

namespace sim::macros {

// The source of the errors Application.Run raises itself.
inline constexpr std::string_view kRunErrorSource = "Microsoft Office Excel";

// A macro module as a workbook stores it.
struct ModuleSource {
  std::string name;  // "module1"
  std::string code;
};

// The open workbooks and their macro modules.
class MacroLibrary {
 public:
  virtual ~MacroLibrary() = default;

  // The names of the open workbooks, in the order a macro named without its
  // workbook is searched (the active workbook first is what users expect).
  virtual std::vector<std::string> WorkbookNames() = 0;
  // The macro modules of the open workbook named `workbook` (letter case
  // ignored); nullopt when no such workbook is open.
  virtual std::optional<std::vector<ModuleSource>> Modules(
      const std::string& workbook) = 0;
};

// The parts of a macro reference: "'Book.xls'!module1.Macro",
// "Book.xls!module1.Macro", "Book.xls!Macro", "module1.Macro" or "Macro". What
// is not given is empty.
struct MacroReference {
  std::string workbook;
  std::string module;
  std::string macro;
  friend bool operator==(const MacroReference&,
                         const MacroReference&) = default;
};

// The parts of `reference`, or nullopt when it has none of those forms.
std::optional<MacroReference> ParseMacroReference(std::string_view reference);

// A macro found: where it is (names as the workbook holds them) and its parsed
// project.
struct FoundMacro {
  std::string workbook;
  std::string module;
  std::string macro;
  std::shared_ptr<const Project> project;
  const Module* module_tree = nullptr;
  const Procedure* procedure = nullptr;
};

// The macro `reference` names. Without a workbook, the open workbooks are
// searched in the library's order; without a module, the modules in the
// workbook's order. Private procedures are found too, as Application.Run finds
// them. Raises 1004 "The macro 'X' cannot be found." (X the reference as given)
// for a malformed reference or a missing workbook, module or macro, and 1004
// "Compile error in module1: line …" when a module that has to be read is not
// in the macro language.
FoundMacro FindMacro(std::string_view reference, MacroLibrary& library);

class Runner {
 public:
  // `library` and `host` must outlive the runner.
  Runner(MacroLibrary& library, MacroHost& host, Limits limits = {});

  // Application.Run: runs the macro `reference` names with `args` and returns
  // its result (Empty for a Sub); unqualified names of the macro are members of
  // `root`. Raises what FindMacro and the macro raise.
  automation::Variant Run(std::string_view reference,
                          std::span<const automation::Variant> args,
                          const automation::Ref<automation::Object>& root);

 private:
  MacroLibrary& library_;
  Interpreter interpreter_;
};

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_RUNNER_H_
