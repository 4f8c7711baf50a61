#include "sim/desktop/learner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "excel/application.h"
#include "sim/excel/workbook.h"
#include "sim/files/path.h"
#include "sim/files/temp_folder.h"
#include "sim/windows/user_interface.h"
#include "word/word.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
namespace sx = sim::excel;

const std::string kCourse = std::string(K57260_SOURCE_DIR) + "/course/";

// A learner before the invoice of exercise 804, "Facture.xls", open in a
// visible spreadsheet whose current folder is the learner folder.
class LearnerTest : public ::testing::Test {
 protected:
  LearnerTest() {
    fs::copy_file(files::PathOf(kCourse + "05726804.xls"),
                  files::PathOf(LearnerFolder() + "Facture.xls"));
    auto app = desktop_.objects()
                   .CreateObject(::excel::kApplicationClass)
                   .As<sx::SimApplication>();
    app->SetVisible(true);
    // The learner works in the spreadsheet's window: keys go there.
    desktop_.windows().SetForegroundWindow(app->main_window());
    app->SetCurrentFolder(LearnerFolder());
    app->Workbooks()->Open(LearnerFolder() + "Facture.xls");
  }

  const std::string& LearnerFolder() const { return folder_.path(); }
  std::shared_ptr<sx::SimApplication> Excel() {
    return LearnersSpreadsheet(desktop_);
  }
  std::string Text(const std::string& expression) {
    return automation::CStr(learner_.Evaluate(expression));
  }
  // The code of the workbook's module `name`; empty when it has none.
  std::string ModuleCode(const std::string& book, const std::string& name) {
    for (const sx::MacroModule& m :
         Excel()->workbooks().FindByName(book)->modules())
      if (m.name == name) return m.code;
    return "";
  }

  files::TempFolder folder_{"k57260-learner-"};
  Desktop desktop_;
  Learner learner_{desktop_, [this] { return LearnerFolder(); }};
};

TEST_F(LearnerTest, Run_StatementsShareVariablesAndReachTheApplication) {
  learner_.Run(
      "Dim s As String\n"
      "s = ActiveWorkbook.Name\n"
      "Range(\"A1\").Value = s & \"!\"");
  EXPECT_EQ(Text("Range(\"A1\").Value"), "Facture.xls!");
  // The current folder is the application's: the module set it to the
  // learner folder.
  const char separator = desktop_.Separator();
  EXPECT_EQ(Text("CurDir()") + separator, LearnerFolder());
  learner_.Run("ChDir \"..\"");
  EXPECT_EQ(Text("CurDir()") + separator,
            fs::path(LearnerFolder()).parent_path().parent_path().string() +
                separator);
}

TEST_F(LearnerTest, Run_ErrorOfTheApplication_ReachesTheCaller) {
  automation::ExpectRaises(
      [&] { learner_.Run("Sheets(\"absente\").Select"); },
      automation::Error::SubscriptOutOfRange(sx::kExcelSource));
}

TEST_F(LearnerTest, Record_MacroWrittenAsItGoesAndStoppedByTheButton) {
  learner_.Act("record", {"AEffacer"});
  EXPECT_TRUE(Excel()->recorder().recording);
  learner_.Run("Range(\"E11\").ClearContents");
  EXPECT_EQ(ModuleCode("Facture.xls", "Module1"),
            "Sub AEffacer()\n    Range(\"E11\").ClearContents\nEnd Sub\n");
  // The macro runs while it is still being recorded.
  Excel()->Run("'Facture.xls'!Module1.AEffacer");
  learner_.Act("stop-recording", {});
  EXPECT_FALSE(Excel()->recorder().recording);
  learner_.Run("Range(\"E11\").Value = 5");
  EXPECT_EQ(ModuleCode("Facture.xls", "Module1"),
            "Sub AEffacer()\n    Range(\"E11\").ClearContents\nEnd Sub\n");
  Excel()->Run("'Facture.xls'!Module1.AEffacer");
  EXPECT_EQ(Text("Range(\"E11\").Text"), "");
  // The rest of the workbook is as it was.
  EXPECT_EQ(Text("ActiveSheet.Name"), "facture");
  EXPECT_EQ(Text("ActiveWorkbook.Sheets.Count"), "3");
}

TEST_F(LearnerTest, Record_StoppedOtherwise_RecordsNoMore) {
  learner_.Act("record", {});
  learner_.Run("Range(\"A1\").Value = 1");
  EXPECT_TRUE(Excel()->StopRecording());
  learner_.Run("Range(\"A2\").Value = 2");
  EXPECT_EQ(ModuleCode("Facture.xls", "Module1"),
            "Sub Macro1()\n    Range(\"A1\").Value = 1\nEnd Sub\n");
}

TEST_F(LearnerTest, Modules_RecordedIntoAddedAndRenamed) {
  learner_.Act("record", {"AEffacer", "Module2"});
  learner_.Run("Range(\"E11\").ClearContents");
  learner_.Act("stop-recording", {});
  EXPECT_EQ(ModuleCode("Facture.xls", "Module2"),
            "Sub AEffacer()\n    Range(\"E11\").ClearContents\nEnd Sub\n");
  EXPECT_EQ(ModuleCode("Facture.xls", "Module1"), "");

  learner_.Act("add-module", {"Module1"});
  // A name taken, in any letter case, is refused and nothing changes.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add-module", "module2"},
        {"rename-module", "Module1", "MODULE2"}}) {
    SCOPED_TRACE(args[1]);
    try {
      learner_.Act(args[0], {args.begin() + 1, args.end()});
      ADD_FAILURE() << "acted";
    } catch (const StepError& e) {
      EXPECT_EQ(e.what(), "the workbook already has a module " + args.back());
    }
  }
  learner_.Act("rename-module", {"module2", "Outils"});
  EXPECT_EQ(ModuleCode("Facture.xls", "Module2"), "");
  EXPECT_EQ(ModuleCode("Facture.xls", "Outils"),
            "Sub AEffacer()\n    Range(\"E11\").ClearContents\nEnd Sub\n");
  Excel()->Run("'Facture.xls'!Outils.AEffacer");
  EXPECT_EQ(Text("ActiveWorkbook.Sheets.Count"), "3");
}

// The recorder writes no password: the statements that give one are recorded
// with the empty text in its place, so the macro still runs, and the saved
// file holds no password in clear.
TEST_F(LearnerTest, Record_Passwords_NeverWrittenInClear) {
  learner_.Act("record", {"Proteger"});
  learner_.Run("ActiveSheet.Unprotect\nActiveSheet.Protect \"pw-sheet\"");
  learner_.Run("ActiveWorkbook.Password = \"pw-open\"");
  learner_.Run("ActiveWorkbook.Protect \"pw-book\", True, True");
  learner_.Act("stop-recording", {});
  EXPECT_EQ(ModuleCode("Facture.xls", "Module1"),
            "Sub Proteger()\n"
            "    ActiveSheet.Unprotect\n"
            "    ActiveSheet.Protect \"\"\n"
            "    ActiveWorkbook.Password = \"\"\n"
            "    ActiveWorkbook.Protect \"\", True, True\n"
            "End Sub\n");
  // What the statements did is done, with the passwords given.
  EXPECT_EQ(Text("ActiveWorkbook.HasPassword"), "True");
  automation::ExpectRaises([&] { learner_.Run("ActiveSheet.Unprotect"); }, 1004,
                           sx::kExcelSource,
                           "The password you supplied is not correct. Verify "
                           "that the CAPS LOCK key is off and be sure to use "
                           "the correct capitalization.");

  const std::string saved = LearnerFolder() + "Protege.xls";
  learner_.Run("ActiveWorkbook.SaveAs \"" + saved + "\"");
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(bytes.find("Sub Proteger()"), std::string::npos);
  EXPECT_EQ(bytes.find("pw-"), std::string::npos);

  // The macro runs: it protects without passwords.
  learner_.Run(
      "ActiveSheet.Unprotect \"pw-sheet\"\n"
      "ActiveWorkbook.Unprotect \"pw-book\"");
  Excel()->Run("'Protege.xls'!Module1.Proteger");
  EXPECT_EQ(Text("ActiveWorkbook.HasPassword"), "False");
  EXPECT_EQ(Text("ActiveWorkbook.ProtectStructure"), "True");
  learner_.Run("ActiveSheet.Unprotect \"\"\nActiveWorkbook.Unprotect \"\"");
}

TEST_F(LearnerTest, WorkbooksOpen_OpenPasswordChecked) {
  const std::string path = LearnerFolder() + "Secret.xls";
  learner_.Run(
      "Workbooks.Add\nActiveWorkbook.Password = \"kap\"\n"
      "ActiveWorkbook.SaveAs \"" +
      path + "\"\nActiveWorkbook.Close");
  for (const std::string& arguments :
       {std::string(), std::string(", Password:=\"KAP\""),
        std::string(", 0, False, 1, \"ka\"")}) {
    SCOPED_TRACE(arguments);
    automation::ExpectRaises(
        [&] { learner_.Run("Workbooks.Open \"" + path + "\"" + arguments); },
        1004, sx::kExcelSource,
        "The password you supplied is not correct. Verify that the CAPS LOCK "
        "key is off and be sure to use the correct capitalization.");
  }
  learner_.Run("Workbooks.Open \"" + path + "\", 0, False, 1, \"kap\"");
  EXPECT_EQ(Text("ActiveWorkbook.Name"), "Secret.xls");
  learner_.Run("ActiveWorkbook.Close\nWorkbooks.Open \"" + path +
               "\", Password:=\"kap\"");
  EXPECT_EQ(Text("ActiveWorkbook.Name"), "Secret.xls");
}

TEST_F(LearnerTest, Act_WindowsOfTheUserInterface) {
  sim::windows::WindowManager& windows = desktop_.windows();
  learner_.Act("dialog", {"Format", "de", "cellule"});
  const win32::Hwnd dialog = windows.Foreground();
  EXPECT_EQ(windows.Title(dialog), "Format de cellule");
  learner_.Act("message", {"Erreur", "Valeur", "incorrecte"});
  const win32::Hwnd box = windows.Foreground();
  EXPECT_EQ(windows.Title(box), "Erreur");
  EXPECT_EQ(windows.GetWindow(box, win32::GW_OWNER), dialog);
  learner_.Act("balloon", {"Que voulez-vous faire ?"});
  EXPECT_NE(windows.FindWindowA(std::string(sim::windows::kBalloonClass),
                                std::nullopt),
            0);
  learner_.Act("hide-window", {});
  EXPECT_EQ(windows.IsWindowVisible(Excel()->main_window()), 0);
  learner_.Act("restore-window", {});
  EXPECT_NE(windows.IsWindowVisible(Excel()->main_window()), 0);
}

TEST_F(LearnerTest, Act_StatesOfTheApplication) {
  learner_.Act("edit-cell", {});
  EXPECT_EQ(Excel()->instance().state(), sx::InstanceState::kCellEdit);
  learner_.Act("keys", {"{ESC}"});
  EXPECT_EQ(Excel()->instance().state(), sx::InstanceState::kAnswering);
  learner_.Act("hang", {});
  EXPECT_EQ(Excel()->instance().state(), sx::InstanceState::kHung);
  learner_.Act("recover", {});
  EXPECT_EQ(Excel()->instance().state(), sx::InstanceState::kAnswering);
  learner_.Act("close-window", {});
  EXPECT_EQ(Excel(), nullptr);
  try {
    learner_.Act("hang", {});
    ADD_FAILURE() << "acted";
  } catch (const StepError& e) {
    EXPECT_STREQ(e.what(), "no spreadsheet application is running");
  }
}

TEST_F(LearnerTest, Act_WordProcessorOpensTheLetter) {
  fs::copy_file(files::PathOf(kCourse + "15726808.doc"),
                files::PathOf(LearnerFolder() + "Rappel.doc"));
  learner_.Act("word-open", {"Rappel.doc"});
  auto word = desktop_.objects().GetObject(::word::kApplicationClass);
  EXPECT_EQ(word.As<::word::Application>()->Documents()->Count(), 1);
  learner_.Act("word-quit", {});
  EXPECT_TRUE(desktop_.objects().Running(::word::kApplicationClass).empty());
}

TEST_F(LearnerTest, Act_BadStep_StepError) {
  struct Case {
    std::string action;
    std::vector<std::string> args;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"jump", {}, "unknown action 'jump'"},
      {"dialog", {}, "wrong number of arguments for dialog"},
      {"hang", {"now"}, "wrong number of arguments for hang"},
      {"record", {"a", "b", "c"}, "wrong number of arguments for record"},
      {"rename-module",
       {"Module9", "Outils"},
       "the workbook has no module Module9"},
      {"rename-module",
       {"Module1"},
       "wrong number of arguments for rename-module"},
      {"stop-recording", {}, "the recorder is not running"},
      {"word-quit", {}, "the word processor is not running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    try {
      learner_.Act(c.action, c.args);
      ADD_FAILURE() << "acted";
    } catch (const StepError& e) {
      EXPECT_EQ(e.what(), c.what);
    }
  }
}

}  // namespace
}  // namespace sim
