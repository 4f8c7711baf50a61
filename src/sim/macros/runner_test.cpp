/*
 * Exercises reference parsing, macro lookup and running against workbooks held in memory. The
 * fixture ties a fake library, a fake host and one Runner to a root object whose Run method calls
 * back into that same Runner, so nested Application.Run calls take the full path. Tests that need
 * a broken or recursive module append a workbook to the library first, which works because sources
 * are read again at each lookup.
 */
#include "sim/macros/runner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error_testing.h"
#include "automation/strings.h"
#include "sim/macros/macros_testing.h"

namespace sim::macros {
namespace {

using automation::Variant;

// Open workbooks as a list of names with their modules, searched in list order.
class FakeLibrary : public MacroLibrary {
 public:
  struct Book {
    std::string name;
    std::vector<ModuleSource> modules;
  };

  std::vector<std::string> WorkbookNames() override {
    std::vector<std::string> names;
    for (const Book& b : books) names.push_back(b.name);
    return names;
  }
  std::optional<std::vector<ModuleSource>> Modules(
      const std::string& workbook) override {
    for (const Book& b : books) {
      if (automation::EqualsIgnoreCase(b.name, workbook)) return b.modules;
    }
    // Distinct from a workbook with an empty module list, such as Vide.xls, though FindMacro ends
    // in the same error for both.
    return std::nullopt;
  }

  std::vector<Book> books;
};

// Keeps the current folder and drive in plain members, so macros change nothing in the real
// process and tests can read the result. CurDir ignores the drive it is asked about.
class FolderHost : public MacroHost {
 public:
  std::string CurDir(const std::string&) override { return folder; }
  void ChDir(const std::string& path) override { folder = path; }
  void ChDrive(const std::string& drive) override {
    // Keeps the first character alone, so "D:\Cours" is stored as "D". The parameter hides the
    // member, hence this->.
    this->drive = drive.substr(0, 1);
  }

  std::string folder = "C:\\Documents";
  std::string drive = "C";
};

// The root the macros see: only Application.Run, which comes back to the
// runner.
class Root : public automation::Object {
 public:
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override {
    // Answers with the object itself, so Application.Run arrives as two calls on the same Root:
    // first Application, then Run.
    if (automation::AsciiEqualsIgnoreCase(name, "Application"))
      return Variant(self.lock());
    if (!automation::AsciiEqualsIgnoreCase(name, "Run"))
      throw automation::Error::NotSupported();
    std::vector<Variant> rest;
    // Starts at 1 because args[0] is the macro reference; the rest are the macro's own arguments.
    for (size_t i = 1; i < args.size(); ++i) rest.push_back(args[i].value);
    return runner->Run(automation::CStr(args[0].value), rest,
                       automation::Ref<automation::Object>(self.lock()));
  }
  Runner* runner = nullptr;
  // Weak, since a shared pointer to itself would keep the object alive for good. The fixture must
  // set it, and runner, before a macro uses the root.
  std::weak_ptr<Root> self;
};

using testing::kFolderMacros;

class MacroRunnerTest : public ::testing::Test {
 protected:
  MacroRunnerTest() {
    // AEffacer and Both each occur in Facture.xls and Perso.xls, so a reference without a workbook
    // shows which one the search order picks. The other entries supply a private function, a name
    // with a quote and accents, and a workbook with no modules.
    library_.books = {
        {"Facture.xls",
         {{"module1",
           "Sub AEffacer()\nEnd Sub\nPrivate Function Secret()\nSecret = "
           "1\nEnd Function"},
          {"Module2",
           "Function Twice(n)\nTwice = n * 2\nEnd Function\nSub Both()\nEnd "
           "Sub"}}},
        {"X57260.xls", {{"module1", kFolderMacros}}},
        {"Perso.xls",
         {{"module1", "Sub AEffacer()\nEnd Sub\nSub Both()\nEnd Sub"}}},
        {"L'été.xls",
         {{"module1", "Function Quote()\nQuote = \"quoted\"\nEnd Function"}}},
        {"Vide.xls", {}},
    };
    // Can be set only once the shared pointer exists, hence here and not in Root itself.
    root_->self = root_;
    root_->runner = &runner_;
  }

  Variant Run(const std::string& reference, std::vector<Variant> args = {}) {
    return runner_.Run(reference, args,
                       automation::Ref<automation::Object>(root_));
  }

  FakeLibrary library_;
  FolderHost host_;
  // Declared after library_ and host_ because it refers to both: members are built in this order
  // and destroyed in reverse.
  Runner runner_{library_, host_};
  std::shared_ptr<Root> root_ = std::make_shared<Root>();
};

TEST_F(MacroRunnerTest, ParseMacroReference_Forms_Parts) {
  struct Case {
    std::string text;
    std::optional<MacroReference> parts;
  };
  // The row 'a!b.xls'!m.M shows that a '!' inside quotes does not split the reference. In the row
  // ''!M the quotes close at once, leaving an empty workbook name, which is rejected and not taken
  // as "no workbook given".
  const Case cases[] = {
      {"'Facture.xls'!module1.AEffacer",
       MacroReference{"Facture.xls", "module1", "AEffacer"}},
      {"Facture.xls!module1.AEffacer",
       MacroReference{"Facture.xls", "module1", "AEffacer"}},
      {"Facture.xls!AEffacer", MacroReference{"Facture.xls", "", "AEffacer"}},
      {"module1.AEffacer", MacroReference{"", "module1", "AEffacer"}},
      {"AEffacer", MacroReference{"", "", "AEffacer"}},
      {"'Mon classeur.xls'!M", MacroReference{"Mon classeur.xls", "", "M"}},
      {"'L''été.xls'!module1.Quote",
       MacroReference{"L'été.xls", "module1", "Quote"}},
      {"'a!b.xls'!m.M", MacroReference{"a!b.xls", "m", "M"}},
      {"", std::nullopt},
      {"'Facture.xls", std::nullopt},
      {"'Facture.xls'module1.M", std::nullopt},
      {"''!M", std::nullopt},
      {"!M", std::nullopt},
      {"Facture.xls!", std::nullopt},
      {"Facture.xls!module1.", std::nullopt},
      {".M", std::nullopt},
      {"a.b.c", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMacroReference(c.text), c.parts);
  }
}

TEST_F(MacroRunnerTest, FindMacro_References_WorkbookModuleAndMacro) {
  struct Case {
    std::string reference;
    std::string workbook;
    std::string module;
    std::string macro;
  };
  // The expected names are in the stored spelling even where the reference uses another case. Both
  // resolves to Module2 of Facture.xls, not module1 of Perso.xls, because a workbook's modules are
  // all tried before the next workbook.
  const Case cases[] = {
      {"'Facture.xls'!module1.AEffacer", "Facture.xls", "module1", "AEffacer"},
      {"Facture.xls!module1.AEffacer", "Facture.xls", "module1", "AEffacer"},
      {"'facture.XLS'!MODULE1.aeffacer", "Facture.xls", "module1", "AEffacer"},
      {"'Perso.xls'!module1.AEffacer", "Perso.xls", "module1", "AEffacer"},
      {"Facture.xls!Twice", "Facture.xls", "Module2", "Twice"},
      {"Perso.xls!Both", "Perso.xls", "module1", "Both"},
      {"AEffacer", "Facture.xls", "module1", "AEffacer"},
      {"Both", "Facture.xls", "Module2", "Both"},
      {"GetRep", "X57260.xls", "module1", "GetRep"},
      {"module2.Twice", "Facture.xls", "Module2", "Twice"},
      {"X57260.xls!module1.ChangeRep", "X57260.xls", "module1", "ChangeRep"},
      {"'L''été.xls'!module1.Quote", "L'été.xls", "module1", "Quote"},
      {"'L''ÉTÉ.XLS'!Quote", "L'été.xls", "module1", "Quote"},
      {"Facture.xls!module1.Secret", "Facture.xls", "module1", "Secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    FoundMacro found = FindMacro(c.reference, library_);
    EXPECT_EQ(found.workbook, c.workbook);
    EXPECT_EQ(found.module, c.module);
    EXPECT_EQ(found.macro, c.macro);
    // Fatal, unlike the checks around it, because the next line dereferences the pointer.
    ASSERT_NE(found.procedure, nullptr);
    EXPECT_EQ(found.procedure->name, c.macro);
    EXPECT_EQ(found.module_tree->name, c.module);
  }
}

// Malformed text and well-formed text that matches nothing must give the same error. " AEffacer"
// does split into parts, but its leading space stays in the macro name and so matches no
// procedure.
TEST_F(MacroRunnerTest, FindMacro_MissingWorkbookModuleOrMacro_1004) {
  const char* references[] = {
      "'Absent.xls'!module1.AEffacer",  // no such workbook
      "Absent.xls!AEffacer",
      "'Facture.xls'!module9.AEffacer",  // no such module
      "'Facture.xls'!Module2.AEffacer",  // the macro is in another module
      "'X57260.xls'!module1.AEffacer",   // in another workbook
      "'Facture.xls'!module1.AEfface",   // misspelt
      "Vide.xls!AEffacer",               // a workbook without modules
      "Missing",
      "module3.AEffacer",
      "'Facture.xls'",  // malformed
      "a.b.c",
      " AEffacer",
  };
  for (const char* reference : references) {
    SCOPED_TRACE(reference);
    // The message quotes the reference as given, its own quotes included, so 'Facture.xls' appears
    // there between doubled quotes.
    automation::ExpectRaises(
        [&] { FindMacro(reference, library_); }, 1004, "Microsoft Office Excel",
        "The macro '" + std::string(reference) + "' cannot be found.");
  }
}

TEST_F(MacroRunnerTest, FindMacro_ModuleNotInTheLanguage_CompileError) {
  library_.books.push_back(
      {"Cassé.xls", {{"module1", "Sub A()\nIf x Then\nEnd Sub\n"}}});
  automation::ExpectRaises(
      [&] { FindMacro("'Cassé.xls'!module1.A", library_); }, 1004,
      "Microsoft Office Excel",
      "Compile error in module1: line 3, column 1: expected 'End If'");
}

// The folder lives in host_, so what one run stores is there for the next although the module is
// parsed afresh each time. The drive starts as C, so finding D shows that the macro changed it as
// well.
TEST_F(MacroRunnerTest, Run_ChangeRepThenGetRep_FolderComesBack) {
  EXPECT_EQ(
      Run("X57260.xls!module1.ChangeRep", {Variant("D:\\Cours\\Excel\\")}),
      Variant());
  EXPECT_EQ(host_.drive, "D");
  EXPECT_EQ(Run("X57260.xls!module1.GetRep"), Variant("D:\\Cours\\Excel\\"));
  EXPECT_EQ(Run("'x57260.xls'!Module1.getrep"), Variant("D:\\Cours\\Excel\\"));
}

TEST_F(MacroRunnerTest, Run_ArgumentsAndResults_PassedThrough) {
  EXPECT_EQ(Run("Facture.xls!Module2.Twice", {Variant(int32_t{21})}),
            Variant(int32_t{42}));
  EXPECT_EQ(Run("Facture.xls!module1.AEffacer"), Variant());
  // A missing argument gives 449 and a surplus one 450. Their source is VBAProject, not the source
  // of lookup errors, since the macro was found and the call itself failed.
  automation::ExpectRaises([&] { Run("Facture.xls!Module2.Twice"); }, 449,
                           "VBAProject");
  automation::ExpectRaises(
      [&] { Run("Facture.xls!module1.AEffacer", {Variant(1)}); }, 450,
      "VBAProject");
}

// Again reaches itself through Root::Invoke and runner_, so the nested runs share one interpreter
// and its limits; the recursion ends in error 28 instead of exhausting the real stack.
TEST_F(MacroRunnerTest, Run_MacroRunningItselfThroughApplicationRun_Bounded) {
  library_.books.push_back(
      {"Boucle.xls",
       {{"module1",
         "Sub Again()\n  Application.Run \"Boucle.xls!module1.Again\"\nEnd "
         "Sub\n"
         "Function Outer()\n  Outer = "
         "Application.Run(\"Facture.xls!Module2.Twice\", 5) + 1\n"
         "End Function\n"}}});
  // Twice returns 5 * 2 = 10 to Outer, which adds 1.
  EXPECT_EQ(Run("Boucle.xls!Outer"), Variant(int16_t{11}));
  automation::ExpectRaises([&] { Run("Boucle.xls!Again"); }, 28, "VBAProject");
  // Repeated after the failure to show that the aborted recursion leaves the shared interpreter
  // usable, with its nesting allowance given back.
  EXPECT_EQ(Run("Boucle.xls!Outer"), Variant(int16_t{11}));
}

}  // namespace
}  // namespace sim::macros
