/*
 * Checks the folder, snapshot, restore and toolbar procedures against a simulated spreadsheet
 * instance. Most tests call Start, which launches the instance and writes a small macro workbook
 * into a temporary component folder; one test uses the course workbook instead. They then prepare
 * module state, files or bar properties, call the procedure under test and compare the simulated
 * objects, the state or the raised error. Table-driven tests repeat this per row with a new
 * instance and end the old one with Kill.
 */
#include "application/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/testing/desktop_fixture.h"
#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/api.h"
#include "sim/excel/command_bars.h"
#include "sim/excel/document.h"
#include "sim/excel/workbook.h"
#include "sim/files/temp_folder.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::ExpectRaises;
namespace errors = automation::errors;

// The macro workbook of these tests: its folder macro returns a fixed text, and
// setting the folder also writes into the workbook, so that saving it would
// show on disk.
constexpr char kMacros[] = R"(Function GetRep()
    GetRep = "Z:\Données\Élève 1\"
End Function

Sub ChangeRep(dossier)
    Range("A1").Value = dossier
    ChDir dossier
End Sub
)";

// Adds to DesktopTest a component folder with a macro workbook whose results are known in advance.
// Start must run before Bar is used, since app_ is null until then; the course workbook test
// assigns app_ itself.
class EnvironmentTest : public testing::DesktopTest {
 protected:
  // An instance, and a component folder of the test's own holding the macro
  // workbook.
  void Start(int command_bar_count = -1) {
    app_ = StartExcel(command_bar_count);
    platform_.component_folder = component_.path();
    sim::excel::WorkbookData macros;
    macros.sheets.push_back(sim::excel::SheetData{.name = "Feuil1"});
    // The module has to be called module1, because the procedures run the macros as
    // X57260.xls!module1.GetRep and X57260.xls!module1.ChangeRep.
    macros.modules.push_back({"module1", kMacros});
    sim::workbook_file::Save(macros, MacroWorkbook());
  }
  std::string MacroWorkbook() const { return component_.path() + "X57260.xls"; }

  std::shared_ptr<sim::excel::SimCommandBar> Bar(const std::string& name) {
    return app_->command_bars().Find(name);
  }
  // Bar i of the instance (1-based), as the object model counts them.
  std::shared_ptr<sim::excel::SimCommandBar> Bar(int32_t i) {
    return Bar(app_->command_bars().Item(automation::Variant(i))->Name());
  }

  std::shared_ptr<sim::excel::SimApplication> app_;
  sim::files::TempFolder component_{"k57260-component-"};
};

// --- GetDir and ChangeDir
// -----------------------------------------------------------

TEST_F(EnvironmentTest, GetDir_MacroWorkbook_ReturnsMacroTextExactly) {
  Start();

  EXPECT_EQ(GetDir(state_, platform_), "Z:\\Données\\Élève 1\\");
  EXPECT_TRUE(app_->workbooks().list().empty());
}

TEST_F(EnvironmentTest,
       ChangeDir_Folder_BecomesCurrentAndWorkbookClosedUnsaved) {
  Start();
  // ChangeRep writes the folder into cell A1, so these bytes would differ afterwards if the
  // workbook were closed with saving.
  const std::string before = ReadFile(MacroWorkbook());

  ChangeDir(state_, platform_, learner_.path());

  EXPECT_TRUE(app_->workbooks().list().empty());
  EXPECT_EQ(ReadFile(MacroWorkbook()), before);
  EXPECT_EQ(app_->CurrentFolder(), learner_.path());
}

TEST_F(EnvironmentTest, GetDir_NoMacroWorkbook_ReraisedWithGetDir) {
  Start();
  // Start writes this file, so it can be removed only afterwards; opening the workbook is then the
  // step that fails.
  std::filesystem::remove(MacroWorkbook());

  try {
    GetDir(state_, platform_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kApplicationDefined);
    EXPECT_EQ(e.source(),
              SourceText("Module", "GetDir", sim::excel::kExcelSource));
  }
}

TEST_F(EnvironmentTest, ChangeDir_MacroFails_ReraisedAndWorkbookLeftOpen) {
  Start();

  // The workbook opens and ChangeRep fails at ChDir on the missing folder, so the error arises
  // between opening and closing. That is why one workbook remains in the list.
  ExpectRaises(
      [&] { ChangeDir(state_, platform_, learner_.path() + "absent/"); },
      errors::kPathNotFound, SourceText("Module", "ChangeDir", "VBAProject"));
  EXPECT_EQ(app_->workbooks().list().size(), 1u);
}

TEST_F(EnvironmentTest, ChangeDirThenGetDir_CourseWorkbook_FolderComesBack) {
  app_ = StartExcel();  // the component's folder is the test binary's, beside
                        // the course file
  std::string folder = learner_.path();

  ChangeDir(state_, platform_, folder);
  const std::string read = GetDir(state_, platform_);

  // Compared before pop_back, while folder still ends with the separator that the text from GetDir
  // lacks.
  EXPECT_EQ(app_->CurrentFolder(), folder);
  folder.pop_back();  // the folder as the application names it, without the
                      // separator
  EXPECT_EQ(read, folder);
  EXPECT_TRUE(app_->workbooks().list().empty());
}

// --- SaveParamUser and RestaureParamUser
// --------------------------------------------

TEST_F(EnvironmentTest, SaveParamUser_Instance_SnapshotOfEverySetting) {
  Start(25);
  // Bars 3, 6 and so on up to 24 are shown and the rest hidden, so a snapshot shifted by one slot
  // would not match.
  for (int32_t i = 1; i <= 25; ++i) Bar(i)->set_visible(i % 3 == 0);
  app_->SetShowToolTips(false);
  app_->SetDisplayCommentIndicator(excel::xlCommentAndIndicator);
  app_->SetShowStartupDialog(false);

  SaveParamUser(state_, platform_);

  EXPECT_EQ(state_.msRepertoireUser, "Z:\\Données\\Élève 1\\");
  ASSERT_EQ(state_.mtbBarresVisibles.size(), 26u);
  for (int32_t i = 1; i <= 25; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state_.mtbBarresVisibles[i], Bar(i)->visible());
  }
  EXPECT_FALSE(state_.mbShowToolTips);
  EXPECT_EQ(state_.mlDisplayCommentIndicator, excel::xlCommentAndIndicator);
  EXPECT_FALSE(state_.mbShowStartupDialog);
}

TEST_F(EnvironmentTest, SaveParamUser_GetDirFails_ReraisedThroughBoth) {
  Start();
  std::filesystem::remove(MacroWorkbook());

  try {
    SaveParamUser(state_, platform_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kApplicationDefined);
    // The text nests as the error travels: GetDir wraps the Excel source first, then SaveParamUser
    // wraps that result, while the number stays the same.
    EXPECT_EQ(e.source(), SourceText("Module", "SaveParamUser",
                                     SourceText("Module", "GetDir",
                                                sim::excel::kExcelSource)));
  }
}

TEST_F(EnvironmentTest, RestaureParamUser_SavedBars_AtMostEighteenRestored) {
  struct Case {
    int bars;
    int restored;
  };
  for (const Case& c : {Case{25, 18}, Case{10, 10}}) {
    SCOPED_TRACE(c.bars);
    Start(c.bars);
    state_.msRepertoireUser = learner_.path();
    // The snapshot is built by hand, so the restore is tested apart from SaveParamUser; the extra
    // slot is the unused index 0.
    state_.mtbBarresVisibles.assign(c.bars + 1, false);
    for (int32_t i = 1; i <= c.bars; ++i) {
      state_.mtbBarresVisibles[i] = i % 2 == 0;
      Bar(i)->set_visible(i % 2 != 0);  // every bar the other way round
    }
    state_.mbShowToolTips = false;
    state_.mbShowStartupDialog = false;

    RestaureParamUser(state_, platform_);

    for (int32_t i = 1; i <= c.bars; ++i) {
      SCOPED_TRACE(i);
      // Up to c.restored a bar must match the snapshot, beyond it the opposite value set above.
      // With 25 bars, bar 18 becomes visible, while bar 19 stays visible and bar 20 stays hidden
      // although the snapshot says otherwise.
      EXPECT_EQ(Bar(i)->visible(), i <= c.restored ? i % 2 == 0 : i % 2 != 0);
    }
    EXPECT_FALSE(app_->ShowToolTips());
    EXPECT_FALSE(app_->ShowStartupDialog());
    EXPECT_EQ(app_->CurrentFolder(), learner_.path());
    app_->Kill();
  }
}

TEST_F(EnvironmentTest, RestaureParamUser_NoSnapshot_Raises9) {
  Start();
  // A valid folder lets the ChangeDir step succeed, so the error comes from the bar loop, which
  // finds no slot 1.
  state_.msRepertoireUser = learner_.path();

  ExpectRaises(
      [&] { RestaureParamUser(state_, platform_); },
      errors::kSubscriptOutOfRange,
      SourceText("Module", "RestaureParamUser", automation::kProjectName));
}

// --- InitCommandBar
// -----------------------------------------------------------------

TEST_F(EnvironmentTest, InitCommandBar_StandardAndFormatting_ShownDockedAtTop) {
  struct Case {
    const char* name;
    bool enabled;
    bool visible;
    int32_t position;
  };
  // No row starts at the top, so the final position proves that InitCommandBar set it.
  for (const Case& c :
       {Case{"hidden, floating", true, false, excel::msoBarFloating},
        Case{"shown on the left", true, true, excel::msoBarLeft},
        Case{"disabled", false, false, excel::msoBarBottom}}) {
    SCOPED_TRACE(c.name);
    Start();
    for (const char* name : {"Standard", "Formatting"}) {
      Bar(name)->SetPosition(c.position);
      Bar(name)->set_visible(c.visible);
      Bar(name)->SetEnabled(c.enabled);
    }

    InitCommandBar(state_);

    for (const char* name : {"Standard", "Formatting"}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(Bar(name)->enabled());
      EXPECT_TRUE(Bar(name)->visible());
      EXPECT_EQ(Bar(name)->Position(), excel::msoBarTop);
    }
    app_->Kill();
  }
}

TEST_F(EnvironmentTest, InitCommandBar_DrawingBar_MovedToBottomOnlyWhenShown) {
  struct Case {
    const char* name;
    bool enabled;
    bool visible;
    bool shown_after;
    int32_t position_after;
  };
  // Only the third row enters the branch that moves the bar. In the second, InitCommandBar enables
  // the bar but finds it not visible, so it stays floating and hidden.
  for (const Case& c :
       {Case{"hidden", true, false, false, excel::msoBarFloating},
        Case{"disabled", false, false, false, excel::msoBarFloating},
        Case{"shown", true, true, true, excel::msoBarBottom}}) {
    SCOPED_TRACE(c.name);
    Start();
    Bar("Drawing")->SetPosition(excel::msoBarFloating);
    Bar("Drawing")->set_visible(c.visible);
    Bar("Drawing")->SetEnabled(c.enabled);

    InitCommandBar(state_);

    EXPECT_TRUE(Bar("Drawing")->enabled());
    EXPECT_EQ(Bar("Drawing")->visible(), c.shown_after);
    EXPECT_EQ(Bar("Drawing")->Position(), c.position_after);
    app_->Kill();
  }
}

TEST_F(EnvironmentTest, InitCommandBar_TaskPane_RightAndAsLearnerLeftIt) {
  struct Case {
    const char* name;
    int32_t question;
    bool enabled;
    bool carried;  // mbTaskPaneVisible
    bool shown_after;
    int32_t position_after;
  };
  // The first two rows reach the task pane branch. The disabled row stops at the Enabled check and
  // the 803 row returns before it, so a true mbTaskPaneVisible has no effect in either.
  for (const Case& c :
       {Case{"shown again", 804, true, true, true, excel::msoBarRight},
        Case{"hidden again", 804, true, false, false, excel::msoBarRight},
        Case{"disabled", 804, false, true, false, excel::msoBarFloating},
        Case{"question 803", 803, true, true, false, excel::msoBarFloating}}) {
    SCOPED_TRACE(c.name);
    Start();
    state_.mlQuestion = c.question;
    state_.mbTaskPaneVisible = c.carried;
    Bar("Task Pane")->SetPosition(excel::msoBarFloating);
    // Starting hidden makes the first row's change observable. In the second row visibility is
    // false before and after, so the position is what shows that the branch ran.
    Bar("Task Pane")->set_visible(false);
    Bar("Task Pane")->SetEnabled(c.enabled);

    InitCommandBar(state_);

    EXPECT_EQ(Bar("Task Pane")->enabled(), c.enabled);
    EXPECT_EQ(Bar("Task Pane")->visible(), c.shown_after);
    EXPECT_EQ(Bar("Task Pane")->Position(), c.position_after);
    app_->Kill();
  }
}

TEST_F(EnvironmentTest, InitCommandBar_BarMissing_ReraisedWithInitCommandBar) {
  Start(3);  // the menu bars and "Standard" only

  // "Standard" is found and set, then the lookup of "formatting" fails on the second pass of the
  // loop.
  ExpectRaises(
      [&] { InitCommandBar(state_); }, errors::kInvalidProcedureCall,
      SourceText("Module", "InitCommandBar", sim::excel::kExcelSource));
}

}  // namespace
}  // namespace k57260
