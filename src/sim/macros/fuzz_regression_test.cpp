// Faults the macro fuzzer (fuzz/macro_fuzzer.cpp) found, each as the smallest
// macro that showed it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "automation/object.h"
#include "sim/macros/interpreter.h"
#include "sim/macros/parser.h"

namespace sim::macros {
namespace {

using automation::Object;
using automation::Ref;
using automation::Variant;

// These macros touch neither the folder nor the application.
class NoFolders : public MacroHost {
 public:
  std::string CurDir(const std::string&) override { return "C:\\"; }
  void ChDir(const std::string&) override {}
  void ChDrive(const std::string&) override {}
};

struct TextCase {
  const char* name;
  const char* code;  // a Function F(s)
  std::string argument;
  Limits limits;
  int32_t error;  // 0: F returns
  const char* description;
};

TEST(MacroFuzzRegressionTest, BuiltTexts_BeyondTheirBounds_StopTheMacro) {
  Limits text16;
  text16.max_text_bytes = 16;
  Limits few_steps;
  few_steps.max_steps = 10'000;
  const TextCase cases[] = {
      // Doubling in nested calls once exhausted the process's memory.
      {"doubled with &",
       "Function F(s)\nF = F(s & s)\nEnd Function",
       "x",
       {},
       14,
       "Out of string space"},
      {"doubled with +",
       "Function F(s)\nF = F(s + s)\nEnd Function",
       "x",
       {},
       14,
       "Out of string space"},
      {"at the bound", "Function F(s)\nF = s & \"x\"\nEnd Function",
       std::string(15, 'a'), text16, 0, ""},
      {"one byte beyond", "Function F(s)\nF = s & \"x\"\nEnd Function",
       std::string(16, 'a'), text16, 14, "Out of string space"},
      // Copying a long text in every call once ran within the bound on steps
      // however long the copies took: only the depth stopped it.
      {"long copies", "Function F(s)\nF = F(s & \"\")\nEnd Function",
       std::string(200 << 10, 'a'), few_steps, 18, "User interrupt occurred"},
  };
  NoFolders host;
  Ref<Object> root(std::make_shared<Object>());
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    project.modules.push_back(ParseModule(c.code, "module1"));
    const Module& module = project.modules[0];
    Interpreter interpreter(host, c.limits);
    const Variant argument(c.argument);
    auto call = [&] {
      return interpreter.Call(project, module, *module.Find("F"),
                              std::span(&argument, 1), root);
    };
    if (c.error == 0) {
      EXPECT_EQ(call(), Variant(c.argument + "x"));
    } else {
      automation::ExpectRaises(call, c.error, kMacroErrorSource, c.description);
    }
  }
}

}  // namespace
}  // namespace sim::macros
