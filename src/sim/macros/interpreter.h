// The interpreter of the macro language: runs a procedure of a workbook's
// parsed modules. Names a macro does not define itself (Range, ActiveSheet,
// Selection, Workbooks …) are members of a root object the caller gives (the
// application), reached by name through automation::Object::Invoke. The current
// folder belongs to the application, not to the process: ChDir, ChDrive and
// CurDir ask the MacroHost. The interpreter owns nothing it runs.
#ifndef K57260_SIM_MACROS_INTERPRETER_H_
#define K57260_SIM_MACROS_INTERPRETER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/object.h"
#include "sim/macros/ast.h"

namespace sim::macros {

// The source of the run-time errors a macro raises itself (a type mismatch, a
// division by zero …): the name of a workbook's macro project.
inline constexpr std::string_view kMacroErrorSource = "VBAProject";

// What the application gives its macros besides its objects: its current
// folder.
class MacroHost {
 public:
  virtual ~MacroHost() = default;

  // The current folder of `drive` ("" for the current drive), as CurDir returns
  // it: no trailing separator except at the root of a drive.
  virtual std::string CurDir(const std::string& drive) = 0;
  // Makes `path` (absolute, or relative to the current folder) the current
  // folder of its drive. Raises 76 when it is not an existing folder.
  virtual void ChDir(const std::string& path) = 0;
  // Makes the drive named by the first character of `drive` the current drive;
  // "" changes nothing. Raises 68 for a drive that does not exist.
  virtual void ChDrive(const std::string& drive) = 0;
};

// Bounds on one run: runaway macros stop with an automation error instead of
// running out of time or stack.
struct Limits {
  int32_t max_depth =
      64;  // nested procedure calls; 28 "Out of stack space" beyond
  int32_t max_nesting =
      1024;  // blocks and expressions being run one inside another, those of
             // every nested call together; 28 "Out of stack space" beyond
  int64_t max_steps =
      1'000'000;  // statements and calls, and one per KiB of text an operator
                  // builds; 18 "User interrupt occurred" beyond
  int64_t max_text_bytes =
      1 << 20;  // a text an operator builds; 14 "Out of string space" beyond
};

// The macro modules of one workbook, parsed: the procedures its macros can
// call.
struct Project {
  std::vector<Module> modules;

  // The module named `name`, or nullptr.
  const Module* FindModule(std::string_view name) const;
};

class Interpreter {
 public:
  explicit Interpreter(MacroHost& host, Limits limits = {});

  // Runs `procedure`, one of the procedures of `module` in `project`, with
  // `args` given by position, and returns its result: the Function's value,
  // Empty for a Sub. Raises what the macro raises (automation errors of the
  // objects it uses as they come, its own with kMacroErrorSource); 449 for a
  // missing argument and 450 for too many. The bounds hold for the outermost
  // call and everything it runs, including macros run again through the root
  // (Application.Run), which must come back to this interpreter.
  automation::Variant Call(const Project& project, const Module& module,
                           const Procedure& procedure,
                           std::span<const automation::Variant> args,
                           const automation::Ref<automation::Object>& root);

 private:
  friend class Execution;

  MacroHost& host_;
  Limits limits_;
  int32_t depth_ = 0;
  int32_t nesting_ = 0;
  int64_t steps_ = 0;
};

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_INTERPRETER_H_
