#include "player/scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

// A step in a few words, for comparing parses.
std::string Describe(const Step& step) {
  struct Describer {
    std::string operator()(const FolderStep& s) const {
      const char* kinds[] = {"missing", "read-only", "leftover"};
      return std::string("folder ") + kinds[static_cast<int>(s.kind)] + " " +
             s.file + (s.from.empty() ? "" : " from " + s.from);
    }
    std::string operator()(const InitStep& s) const {
      const char* folders[] = {"", " folder without-separator",
                               " folder relative"};
      return "init " + std::to_string(s.question) + (s.fresh ? " fresh" : "") +
             folders[static_cast<int>(s.folder)];
    }
    std::string operator()(const SetupStep& s) const {
      return "setup " + std::to_string(static_cast<int>(s.kind)) +
             (s.flag ? " true " : " false ") + std::to_string(s.number) + " " +
             Quoted(s.text);
    }
    std::string operator()(const HostStep& s) const {
      const char* calls[] = {"check", "close", "quit", "read"};
      return std::string(calls[static_cast<int>(s.call)]) +
             (s.property.empty() ? "" : " " + s.property);
    }
    std::string operator()(const MacroStep& s) const {
      return "macro " + Quoted(s.statements);
    }
    std::string operator()(const UiStep& s) const {
      std::string text = "ui " + s.action;
      for (const std::string& a : s.args) text += " " + Quoted(a);
      return text;
    }
    std::string operator()(const ExpectStep& s) const {
      std::string text = "expect " + std::to_string(static_cast<int>(s.kind)) +
                         (s.flag ? " true" : " false") + " " + Quoted(s.text);
      if (s.number) text += " " + std::to_string(s.number);
      if (s.source) text += " source " + Quoted(*s.source);
      if (s.description) text += " description " + Quoted(*s.description);
      for (const std::string& f : s.files) text += " " + Quoted(f);
      return text;
    }
  };
  return std::to_string(step.line) + ": " + std::visit(Describer{}, step.body);
}

std::vector<std::string> Steps(const std::string& text) {
  std::vector<std::string> steps;
  for (const Scenario& s : ParseScenarios(text, "t.scenario"))
    for (const Step& step : s.steps) steps.push_back(Describe(step));
  return steps;
}

TEST(PlayerScenarioParserTest, GoodSteps_ParsedWithTheirLines) {
  using Kind = ExpectStep::Kind;
  auto expect = [](Kind k) {
    return "expect " + std::to_string(static_cast<int>(k));
  };
  struct Case {
    const char* name;
    std::string body;  // the lines after "scenario s"
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"host calls",
       "init 804\ncheck\nclose\ninit 805 fresh\nquit\n",
       {"2: init 804", "3: check", "4: close", "5: init 805 fresh", "6: quit"}},
      {"the learner folder as typed",
       "init 804 folder without-separator\ninit 805 fresh folder relative\n"
       "learner-folder \"Mes exercices\"",
       {"2: init 804 folder without-separator",
        "3: init 805 fresh folder relative", "4: setup 3 false 0 \"Mes exercices\""}},
      {"what the host arranges",
       "desktop command-bars 10\nstart spreadsheet\nstart spreadsheet hidden\n"
       "templates not-creatable",
       {"2: setup 1 false 10 \"\"", "3: setup 0 true 0 \"\"",
        "4: setup 0 false 0 \"\"", "5: setup 2 false 0 \"not-creatable\""}},
      {"the host's arguments and the instances",
       "expect host application Nothing\nexpect host application started\n"
       "expect host handle window\nexpect spreadsheets 2\n"
       "expect templates missing",
       {"2: " + expect(Kind::kHostApplication) + " false \"Nothing\"",
        "3: " + expect(Kind::kHostApplication) + " false \"started\"",
        "4: " + expect(Kind::kHostHandle) + " false \"window\"",
        "5: " + expect(Kind::kSpreadsheets) + " false \"\" 2",
        "6: " + expect(Kind::kTemplates) + " false \"\""}},
      {"reads",
       "read CauseErreur\nread Complement",
       {"2: read CauseErreur", "3: read Complement"}},
      {"folder changes",
       "folder missing 05726804.xls\nfolder read-only a.xls\n"
       "folder leftover Facture.xls\n"
       "folder leftover \"Facture 2.xls\" from 15726821.xls",
       {"2: folder missing 05726804.xls", "3: folder read-only a.xls",
        "4: folder leftover Facture.xls",
        "5: folder leftover Facture 2.xls from 15726821.xls"}},
      {"statement kept as written",
       "do   Range(\"A1\").Value = \"a \"\"b\"\"\"  ",
       {"2: macro \"Range(\\\"A1\\\").Value = \\\"a \\\"\\\"b\\\"\\\"\\\"\""}},
      {"macro block",
       "macro\n  With ActiveSheet\n    .Range(\"A1\").Value = 1\n  End With\n"
       "end macro\ncheck",
       {"2: macro \"  With ActiveSheet\\n    .Range(\\\"A1\\\").Value = 1\\n"
        "  End With\\n\"",
        "7: check"}},
      {"ui actions with quoted words",
       "ui dialog \"Format de cellule\"\nui keys {ESC}\nui hang",
       {"2: ui dialog \"Format de cellule\"", "3: ui keys \"{ESC}\"",
        "4: ui hang"}},
      {"results",
       "expect ErreurGenerale True\nexpect BravoNuance False\n"
       "expect CauseErreur \"%AL\"\nexpect CauseErreur \"\"",
       {"2: " + expect(Kind::kErreurGenerale) + " true \"\"",
        "3: " + expect(Kind::kBravoNuance) + " false \"\"",
        "4: " + expect(Kind::kCauseErreur) + " false \"%AL\"",
        "5: " + expect(Kind::kCauseErreur) + " false \"\""}},
      {"errors",
       "expect error 91\n"
       "expect error -2147417848 source \"a\\n\\rb\" description \"d\"\n"
       "expect error 53 description \"File not found\"\nexpect no error",
       {"2: " + expect(Kind::kError) + " false \"\" 91",
        "3: " + expect(Kind::kError) +
            " false \"\" -2147417848 source \"a\\n\\rb\" description \"d\"",
        "4: " + expect(Kind::kError) +
            " false \"\" 53 description \"File not found\"",
        "5: " + expect(Kind::kNoError) + " false \"\""}},
      {"files and folder",
       "expect file Facture.xls present\nexpect file \"Facture 2.xls\" absent\n"
       "expect folder empty\nexpect folder \"a b\" c\n"
       "expect folder \"empty\"",
       {"2: " + expect(Kind::kFilePresent) + " false \"\" \"Facture.xls\"",
        "3: " + expect(Kind::kFileAbsent) + " false \"\" \"Facture 2.xls\"",
        "4: " + expect(Kind::kFolder) + " false \"\"",
        "5: " + expect(Kind::kFolder) + " false \"\" \"a b\" \"c\"",
        "6: " + expect(Kind::kFolder) + " false \"\" \"empty\""}},
      {"desktop",
       "expect Complement empty\nexpect Complement Nothing\n"
       "expect spreadsheet minimised\nexpect window MSOBALLOON closed\n"
       "expect window \"Format de cellule\" open",
       {"2: " + expect(Kind::kComplement) + " true \"\"",
        "3: " + expect(Kind::kComplement) + " false \"\"",
        "4: " + expect(Kind::kSpreadsheet) + " false \"minimised\"",
        "5: " + expect(Kind::kWindow) + " false \"MSOBALLOON\"",
        "6: " + expect(Kind::kWindow) + " true \"Format de cellule\""}},
      {"expression",
       "expect that  ActiveSheet.Name = \"a b\"",
       {"2: " + expect(Kind::kThat) +
        " false \"ActiveSheet.Name = \\\"a b\\\"\""}},
      {"comments, blank lines and CR LF",
       "# note\r\n\r\n   \r\ncheck\r\n",
       {"5: check"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Steps("scenario s\n" + c.body), c.steps);
  }
}

TEST(PlayerScenarioParserTest, SeveralScenarios_NamedWithTheirLines) {
  const std::vector<Scenario> scenarios = ParseScenarios(
      "# file\nscenario right answer: boxes 1 and 3\ninit 804\n\n"
      "scenario  second one \ncheck\n",
      "dir/x.scenario");
  ASSERT_EQ(scenarios.size(), 2u);
  EXPECT_EQ(scenarios[0].name, "right answer: boxes 1 and 3");
  EXPECT_EQ(scenarios[0].line, 2);
  EXPECT_EQ(scenarios[0].file, "dir/x.scenario");
  EXPECT_EQ(scenarios[1].name, "second one");
  EXPECT_EQ(scenarios[1].line, 5);
  EXPECT_EQ(scenarios[1].steps.size(), 1u);
}

// The mark keeps its reason whole and belongs to its own scenario only.
TEST(PlayerScenarioParserTest, SimulationOnly_ReasonKeptWithItsScenario) {
  const std::vector<Scenario> scenarios = ParseScenarios(
      "scenario hangs\ninit 804\n  simulation-only  the system's spreadsheet "
      "cannot be made to hang \ncheck\n\nscenario plain\ninit 804\n",
      "t");
  ASSERT_EQ(scenarios.size(), 2u);
  EXPECT_EQ(scenarios[0].simulation_only,
            "the system's spreadsheet cannot be made to hang");
  EXPECT_EQ(scenarios[0].steps.size(), 2u);
  EXPECT_EQ(scenarios[0].steps[1].line, 4);
  EXPECT_EQ(scenarios[1].simulation_only, "");
}

TEST(PlayerScenarioParserTest, BadText_FaultNamesFileLineAndWhat) {
  struct Case {
    const char* text;
    std::string what;  // the whole message
  };
  const std::vector<Case> cases = {
      {"init 804\n", "t:1: 'init' before the first 'scenario' line"},
      {"scenario\ninit 804\n", "t:1: a scenario needs a name"},
      {"scenario a\n\nscenario b\ncheck\n", "t:1: scenario 'a' has no steps"},
      {"scenario a\n# only a comment\n", "t:1: scenario 'a' has no steps"},
      {"scenario a\nchek\n",
       "t:2: unknown step 'chek' (expected scenario, simulation-only, folder, "
       "init, check, close, quit, read, do, macro, ui, expect, start, desktop, "
       "templates or learner-folder)"},
      {"scenario a\nsimulation-only\ninit 804\n",
       "t:2: 'simulation-only' needs the reason"},
      {"scenario a\nsimulation-only one\nsimulation-only two\ninit 804\n",
       "t:3: scenario 'a' is already marked simulation-only"},
      {"simulation-only why\nscenario a\ninit 804\n",
       "t:1: 'simulation-only' before the first 'scenario' line"},
      // The mark is no step: a scenario needs steps besides it.
      {"scenario a\nsimulation-only why\n", "t:1: scenario 'a' has no steps"},
      {"scenario a\ninit\n",
       "t:2: expected 'init <question number> [fresh] [folder "
       "without-separator|relative]'"},
      {"scenario a\ninit 8o4\n", "t:2:6: '8o4' is not a question number"},
      {"scenario a\ninit 804 later\n",
       "t:2:10: expected 'init <question number> [fresh] [folder "
       "without-separator|relative]'"},
      {"scenario a\ninit 804 folder\n",
       "t:2:10: expected 'init <question number> [fresh] [folder "
       "without-separator|relative]'"},
      {"scenario a\ninit 804 folder absolute\n",
       "t:2:17: expected without-separator, relative, not 'absolute'"},
      {"scenario a\nstart excel\n",
       "t:2:7: expected 'start spreadsheet [hidden]'"},
      {"scenario a\nstart spreadsheet shown\n",
       "t:2:19: expected hidden, not 'shown'"},
      {"scenario a\ndesktop command-bars ten\n",
       "t:2:22: 'ten' is not a number of command bars"},
      {"scenario a\ninit 804\ndesktop command-bars 10\n",
       "t:3: 'desktop' must come before the scenario's other steps"},
      {"scenario a\ntemplates gone\n",
       "t:2:11: expected present, missing, not-creatable, not 'gone'"},
      {"scenario a\nlearner-folder ../x\n",
       "t:2:16: '../x' is not one folder name"},
      {"scenario a\nlearner-folder ..\n",
       "t:2:16: '..' is not one folder name"},
      {"scenario a\nexpect host handle 5\n",
       "t:2:20: expected 0, window, not '5'"},
      {"scenario a\nexpect host window 0\n",
       "t:2:13: expected 'expect host application Nothing|spreadsheet|started' "
       "or 'expect host handle 0|window'"},
      {"scenario a\nexpect spreadsheets -1\n",
       "t:2:21: '-1' is not a count"},
      {"scenario a\ncheck now\n", "t:2:7: unexpected 'now'"},
      {"scenario a\nread Question\n",
       "t:2:6: unknown property 'Question' (expected ErreurGenerale, "
       "CauseErreur, BravoNuance or Complement)"},
      {"scenario a\nfolder gone x.xls\n",
       "t:2:8: unknown folder change 'gone' (expected 'folder "
       "missing|read-only <file>' or 'folder leftover <file> [from <course "
       "file>]')"},
      // Names that led out of the learner folder (and of the course folder).
      {"scenario a\nfolder missing ../victim/del.txt\n",
       "t:2:16: '../victim/del.txt' is not one file name of the learner "
       "folder"},
      {"scenario a\nfolder read-only /etc/passwd\n",
       "t:2:18: '/etc/passwd' is not one file name of the learner folder"},
      {"scenario a\nfolder leftover ..\n",
       "t:2:17: '..' is not one file name of the learner folder"},
      {"scenario a\nfolder leftover sub\\x.xls\n",
       "t:2:17: 'sub\\x.xls' is not one file name of the learner folder"},
      {"scenario a\nfolder missing \"\"\n",
       "t:2:16: '' is not one file name of the learner folder"},
      {"scenario a\nfolder leftover C:x.xls\n",
       "t:2:17: 'C:x.xls' is not one file name of the learner folder"},
      {"scenario a\nfolder leftover x.xls from ../../secret.xls\n",
       "t:2:28: '../../secret.xls' is not one file name of the course folder"},
      // Bytes that are not UTF-8, in a name or anywhere else.
      {"scenario caf\xE9\ninit 804\n", "t:1:13: not UTF-8 text (the byte 0xE9)"},
      {"scenario a\nfolder missing caf\xC3\n",
       "t:2:19: not UTF-8 text (the byte 0xC3)"},
      {"scenario a\nmacro\nx = \"\xFF\"\nend macro\n",
       "t:3:6: not UTF-8 text (the byte 0xFF)"},
      {"scenario a\ninit 804\n# caf\xE9\n",
       "t:3:6: not UTF-8 text (the byte 0xE9)"},
      {"scenario a\nfolder missing a b\n",
       "t:2: expected 'folder missing|read-only <file>' or 'folder leftover "
       "<file> [from <course file>]'"},
      {"scenario a\ndo\n", "t:2: 'do' needs a statement of the macro language"},
      {"scenario a\ndo If x Then\n", "t:2:4: expected 'End If'"},
      {"scenario a\ndo For i = 1 To 3\n", "t:2:4: 'For' is not supported"},
      {"scenario a\ndo Range(\"A1\").Value = \n",
       "t:2:23: expected an expression"},
      {"scenario a\ncheck\nmacro\n  x = 1\n",
       "t:3: 'macro' without 'end macro'"},
      {"scenario a\nmacro\nend macro\n", "t:2: empty macro block"},
      {"scenario a\nmacro\n  x = 1\n  If x Then y = 2 Else\n  z = (\n"
       "end macro\n",
       "t:5:8: expected an expression"},
      {"scenario a\nui\n", "t:2: 'ui' needs an action"},
      {"scenario a\nui jump\n", "t:2:4: unknown action 'jump'"},
      {"scenario a\nui dialog \"Format\n", "t:2:11: unterminated string"},
      {"scenario a\nui dialog \"a\\qb\"\n", "t:2:13: unknown escape \\q"},
      {"scenario a\nui dialog \"a\"b\n",
       "t:2:14: a blank must follow a string"},
      {"scenario a\nexpect\n", "t:2: 'expect' needs what to expect"},
      {"scenario a\nexpect CauseErreur A\n",
       "t:2: expected 'expect CauseErreur \"<code>\"'"},
      {"scenario a\nexpect ErreurGenerale true\n",
       "t:2:23: expected True or False, not 'true'"},
      {"scenario a\nexpect error\n",
       "t:2: expected 'expect error <number> [source \"<text>\"] [description "
       "\"<text>\"]'"},
      {"scenario a\nexpect error 9x\n", "t:2:14: '9x' is not an error number"},
      {"scenario a\nexpect error 9 source K57260\n",
       "t:2:16: expected a quoted text after 'source'"},
      {"scenario a\nexpect error 9 source \"a\" source \"b\"\n",
       "t:2:27: expected 'expect error <number> [source \"<text>\"] "
       "[description \"<text>\"]'"},
      {"scenario a\nexpect no errors\n", "t:2: expected 'expect no error'"},
      {"scenario a\nexpect file Facture.xls here\n",
       "t:2:25: expected present or absent, not 'here'"},
      {"scenario a\nexpect folder\n",
       "t:2: expected 'expect folder empty|<name> ...'"},
      {"scenario a\nexpect spreadsheet asleep\n",
       "t:2:20: expected running, stopped, minimised, not 'asleep'"},
      {"scenario a\nexpect window Options\n",
       "t:2: expected 'expect window <title or class> open|closed'"},
      {"scenario a\nexpect that\n", "t:2: 'expect that' needs an expression"},
      {"scenario a\nexpect that ActiveSheet.Name =\n",
       "t:2:31: expected an expression"},
      {"scenario a\nexpect causeerreur \"A\"\n",
       "t:2:8: unknown expectation 'causeerreur' (expected ErreurGenerale, "
       "CauseErreur, BravoNuance, Complement, error, no error, file, folder, "
       "spreadsheet, window, host, spreadsheets, templates or that)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseScenarios(c.text, "t");
      ADD_FAILURE() << "parsed";
    } catch (const ScenarioSyntaxError& e) {
      EXPECT_EQ(e.what(), c.what);
    }
  }
}

// A file without bound, /dev/zero for one, was read until memory ran out.
TEST(PlayerScenarioParserTest, ReadScenarioFile_LargerThanTheBound_Refused) {
  sim::files::TempFolder folder("k57260-scenario-size-");
  const std::string steps = "scenario a\ninit 804\n";
  const std::string at_bound =
      folder.path() + "at-bound.scenario";  // the steps, then a long comment
  std::ofstream(at_bound, std::ios::binary) << steps
                          << std::string(kMaxScenarioFileBytes - steps.size(),
                                         '#');
  EXPECT_EQ(ReadScenarioFile(at_bound).size(), 1u);
  const std::string beyond = folder.path() + "beyond.scenario";
  std::ofstream(beyond, std::ios::binary) << steps
                        << std::string(kMaxScenarioFileBytes - steps.size() + 1,
                                       '#');
  for (const std::string& path : {beyond, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    try {
      ReadScenarioFile(path);
      ADD_FAILURE() << "read";
    } catch (const ScenarioSyntaxError& e) {
      EXPECT_EQ(e.what(),
                path + ":0: larger than a scenario file may be (1048576 bytes)");
    }
  }
}

TEST(PlayerScenarioParserTest, Quoted_SplitWordsReadsItBack) {
  const std::vector<std::string> texts = {
      "",
      "plain",
      "two words",
      "DLL K57260 - CLASSE Module\n\r - SERVICE",
      "tab\tquote\"backslash\\",
      "accents é à ç"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitWords(Quoted(text)), std::vector<std::string>{text});
  }
  EXPECT_EQ(Quoted("a\n\rb"), "\"a\\n\\rb\"");
  EXPECT_EQ(SplitWords(" a  \"b c\"\td "),
            (std::vector<std::string>{"a", "b c", "d"}));
  EXPECT_THROW(SplitWords("\"open"), std::invalid_argument);
}

}  // namespace
}  // namespace k57260::player
