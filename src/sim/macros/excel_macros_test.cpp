/*
 * Runs macros through the application's own Run, so the reference parsing, the interpreter, the
 * folder functions and the object model are exercised together. Each test gets a new instance over
 * a small shell whose default folder is a temporary one, opens workbooks built in memory or read
 * from disk, then checks results, raised errors and the instance's current folder.
 */
#include "sim/macros/excel_macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "excel/range.h"
#include "sim/excel/excel.h"
#include "sim/files/file_system.h"
#include "sim/files/temp_folder.h"
#include "sim/macros/macros_testing.h"

namespace sim::macros {
namespace {

using automation::Variant;

// The few things of a desktop one spreadsheet instance needs.
class SmallShell : public Shell {
 public:
  // Handles count up from 100, so no two windows of one shell share a handle; the other window
  // calls do nothing.
  win32::Hwnd CreateWindow(NewWindow) override { return next_++; }
  void DestroyWindow(win32::Hwnd) override {}
  void SetWindowVisible(win32::Hwnd, bool) override {}
  void SetWindowTitle(win32::Hwnd, const std::string&) override {}
  void LockFile(const std::string&) override {}
  void UnlockFile(const std::string&) override {}
  // Only names the folder. A test that wants to enter it must create it first.
  std::string TemplatesPath() override {
    return folder.path() + "Templates" + files::kSeparator;
  }
  std::string DefaultFolder() override { return folder.path(); }
  char Separator() override { return files::kSeparator; }
  void Revoke(const automation::Object&) override {}

  // Public so that tests can build paths under it; the folder and what they put there go when the
  // shell is destroyed.
  files::TempFolder folder;

 private:
  win32::Hwnd next_ = 100;
};

using testing::kFolderMacros;

class ExcelMacrosTest : public ::testing::Test {
 protected:
  // StartExcel installs the macro runner: the tests go through it as the
  // component does.
  ExcelMacrosTest() : app_(sim::excel::StartExcel(shell_)) {}
  // Runs before the members are destroyed, so the shell and its folder still exist while the
  // instance shuts down.
  ~ExcelMacrosTest() override { app_->Shutdown(true); }

  // Opens an in-memory workbook `name` with one sheet and the modules given.
  void Open(const std::string& name,
            std::vector<sim::excel::MacroModule> modules) {
    // One sheet is enough for macros that use Range or ActiveSheet. The workbook opened last
    // becomes the active one, which the tests of bare names rely on.
    sim::excel::WorkbookData data;
    sim::excel::SheetData sheet;
    sheet.name = "Feuil1";
    data.sheets.push_back(std::move(sheet));
    data.modules = std::move(modules);
    app_->workbooks().OpenData(std::move(data), "", name);
  }

  Variant CellValue(const std::string& address) {
    return app_->Range(address)->Value();
  }

  // Must stay declared before app_: the constructor passes it to StartExcel, and members are built
  // in declaration order and destroyed in reverse.
  SmallShell shell_;
  std::shared_ptr<sim::excel::SimApplication> app_;
};

TEST_F(ExcelMacrosTest, Run_ChangeRepThenGetRep_FolderBecomesCurrent) {
  Open("X57260.xls", {{"module1", kFolderMacros}});
  // Keeps its trailing separator because the instance reports its current folder that way.
  const std::string folder = shell_.folder.path() + "Cours" + files::kSeparator;
  std::filesystem::create_directory(folder);
  EXPECT_EQ(app_->Run("X57260.xls!module1.ChangeRep", {Variant(folder)}),
            Variant());
  EXPECT_EQ(app_->CurrentFolder(), folder);
  // CurDir drops the trailing separator except at a root, so the macro's answer is the same path
  // one character shorter.
  EXPECT_EQ(app_->Run("X57260.xls!module1.GetRep"),
            Variant(folder.substr(0, folder.size() - 1)));
  // The folder read back is a folder the macro takes again.
  app_->Run("'X57260.xls'!module1.ChangeRep", {Variant(shell_.folder.path())});
  // GetRep's answer has no trailing separator, yet the current folder must end with one again
  // after the round trip.
  app_->Run("X57260.xls!module1.ChangeRep",
            {app_->Run("X57260.xls!module1.GetRep")});
  EXPECT_EQ(app_->CurrentFolder(), shell_.folder.path());
}

// Same round trip as above, but with the macros loaded from the workbook file in the source tree
// instead of a text in the test.
TEST_F(ExcelMacrosTest, Run_CourseMacroWorkbook_FolderSetThenRead) {
  const std::string file =
      std::string(K57260_SOURCE_DIR) + "/course/X57260.xls";
  app_->Workbooks()->Open(file);
  const std::string folder =
      shell_.folder.path() + "Apprenant" + files::kSeparator;
  std::filesystem::create_directory(folder);
  app_->Run("X57260.xls!module1.ChangeRep", {Variant(folder)});
  EXPECT_EQ(app_->CurrentFolder(), folder);
  EXPECT_EQ(app_->Run("X57260.xls!module1.GetRep"),
            Variant(folder.substr(0, folder.size() - 1)));
  // Once the workbook is closed its modules are no longer offered, so the very reference that
  // worked a moment ago now raises 1004.
  app_->Workbooks()->Item(Variant("X57260.xls"))->Close(false);
  automation::ExpectRaises(
      [&] { app_->Run("X57260.xls!module1.GetRep"); }, 1004,
      "Microsoft Office Excel",
      "The macro 'X57260.xls!module1.GetRep' cannot be found.");
}

TEST_F(ExcelMacrosTest, Run_MissingMacroModuleOrWorkbook_1004) {
  Open("X57260.xls", {{"module1", kFolderMacros}});
  // In turn: an unknown macro, an unknown module, and two workbooks that are not open, the last
  // one quoted. The message repeats the reference as written, quotes included.
  for (const char* reference :
       {"X57260.xls!module1.Absent", "X57260.xls!module2.GetRep",
        "Absent.xls!module1.GetRep", "'Facture.xls'!module1.AEffacer"}) {
    SCOPED_TRACE(reference);
    automation::ExpectRaises(
        [&] { app_->Run(reference); }, 1004, "Microsoft Office Excel",
        "The macro '" + std::string(reference) + "' cannot be found.");
  }
}

TEST_F(ExcelMacrosTest, Run_FolderFaults_RaisedByTheLanguage) {
  // The two added procedures hand their argument straight to ChDrive and CurDir, so the drive
  // check is reached from both. Faults inside a running macro carry the source "VBAProject",
  // unlike the 1004 of a macro that was not found.
  Open("X57260.xls",
       {{"module1",
         kFolderMacros + std::string("Sub Drive(d)\nChDrive d\nEnd Sub\n"
                                     "Function Of(d)\nOf = CurDir(d)\n"
                                     "End Function\n")}});
  automation::ExpectRaises(
      [&] {
        app_->Run("X57260.xls!ChangeRep",
                  {Variant(shell_.folder.path() + "absent/")});
      },
      76, "VBAProject");
  // Only the first character counts, compared with that of the current folder: "Z" matches neither
  // "/" nor a folder on drive C, so 68 is raised.
  automation::ExpectRaises(
      [&] { app_->Run("X57260.xls!Drive", {Variant("Z")}); }, 68, "VBAProject");
  automation::ExpectRaises([&] { app_->Run("X57260.xls!Of", {Variant("Z")}); },
                           68, "VBAProject");
  // An empty drive skips the comparison and changes nothing, so the folder is still the default
  // one; the failed calls before it did not move it either.
  EXPECT_EQ(app_->Run("X57260.xls!Drive", {Variant("")}), Variant());
  EXPECT_EQ(app_->CurrentFolder(), shell_.folder.path());
}

TEST_F(ExcelMacrosTest, Run_RelativeFolder_TakenInTheCurrentOne) {
  Open("X57260.xls", {{"module1", "Sub Go(p)\nChDir p\nEnd Sub\n"}});
  // Creates both levels, since ChDir accepts only a folder that exists.
  std::filesystem::create_directories(shell_.folder.path() + "a/b");
  app_->Run("X57260.xls!Go", {Variant("a/b")});
  const std::string a = shell_.folder.path() + "a" + files::kSeparator;
  EXPECT_EQ(app_->CurrentFolder(), a + "b" + files::kSeparator);
  // The path becomes ".../a/b/.." and is normalised as text to ".../a/", so the current folder
  // never keeps the dots.
  app_->Run("X57260.xls!Go", {Variant("..")});
  EXPECT_EQ(app_->CurrentFolder(), a);
  // A folder that does not exist is refused; the current one stays.
  automation::ExpectRaises(
      [&] { app_->Run("X57260.xls!Go", {Variant("absent")}); }, 76,
      "VBAProject");
  EXPECT_EQ(app_->CurrentFolder(), a);
}

TEST_F(ExcelMacrosTest, Run_MacroUsingTheObjectModel_ChangesTheWorkbook) {
  // Mixes the ways a macro reaches the sheet: bare names, ActiveSheet and a With block. Cells
  // takes the row first, so Cells(3, 1) is A3, and it receives 12.5 * 2 = 25.
  Open("Facture.xls", {{"module1",
                        "Sub AEffacer()\n"
                        "  Range(\"A1\").Select\n"
                        "  Selection.Value = \"Prix\"\n"
                        "  ActiveSheet.Range(\"B2\").Value = 12.5\n"
                        "  With Application.ActiveSheet\n"
                        "    .Cells(3, 1).Value = Range(\"B2\").Value * 2\n"
                        "  End With\n"
                        "End Sub\n"}});
  // A Sub has no result, so Run gives back an empty variant.
  EXPECT_EQ(app_->Run("'Facture.xls'!module1.AEffacer"), Variant());
  EXPECT_EQ(CellValue("A1"), Variant("Prix"));
  EXPECT_EQ(CellValue("B2"), Variant(12.5));
  EXPECT_EQ(CellValue("A3"), Variant(25.0));
}

TEST_F(ExcelMacrosTest, Run_BareName_ActiveWorkbookFirst) {
  Open("Perso.xls",
       {{"module1", "Function Who()\nWho = \"perso\"\nEnd Function\n"}});
  Open("Facture.xls",
       {{"module1", "Function Who()\nWho = \"facture\"\nEnd Function\n"}});
  // Both workbooks define Who. Facture.xls was opened last and is active, so it answers first;
  // activating Perso.xls reverses the order without reopening anything.
  EXPECT_EQ(app_->Run("Who"), Variant("facture"));
  app_->workbooks().Activate(app_->workbooks().FindByName("Perso.xls"));
  EXPECT_EQ(app_->Run("Who"), Variant("perso"));
}

TEST_F(ExcelMacrosTest, Run_MacroRunningAnotherByName_ThroughTheApplication) {
  Open("X57260.xls", {{"module1", kFolderMacros}});
  // Rep calls Run while its own Run is still in progress, so the runner must cope with being
  // entered again. The "|" joined to the inner result shows that it comes back as a value usable
  // in an expression.
  Open("Facture.xls",
       {{"module1",
         "Function Rep()\n"
         "  Application.Run \"X57260.xls!module1.ChangeRep\", ThisFolder()\n"
         "  Rep = Application.Run(\"X57260.xls!module1.GetRep\") & \"|\"\n"
         "End Function\n"
         "Function ThisFolder()\n"
         "  ThisFolder = Application.TemplatesPath\n"
         "End Function\n"}});
  // Needed before the macro runs: ChangeRep would raise 76 for a folder that does not exist.
  std::filesystem::create_directory(shell_.TemplatesPath());
  std::string templates = shell_.TemplatesPath();
  EXPECT_EQ(app_->Run("Rep"),
            Variant(templates.substr(0, templates.size() - 1) + "|"));
}

}  // namespace
}  // namespace sim::macros
