/*
 * Runs question 810 against a simulated Excel and compares the code it gives with the state left
 * in the invoice, the recorder and the stop bar. `MacroExercise` lays out the workbook with the
 * macro modules a test chooses and normally starts the question at once; the test then records,
 * moves the bar or makes a member fail before it calls `Check`. Cell D12 is the witness that the
 * learner's macro ran: it holds 3 until the macro empties it.
 */
#include "questions/macro_question.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/command_bars.h"
#include "excel/range.h"
#include "questions/testing/exercise_testing.h"
#include "sim/macros/excel_macros.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

// What the learner records: it clears the quantities of the invoice.
constexpr char kRecorded[] =
    "Sub AEffacer()\n"
    "    Range(\"D12\").Value = \"\"\n"
    "End Sub\n";

// The exercise workbook holding the recorded macro where it belongs.
std::vector<sx::MacroModule> RightModules() { return {{"module1", kRecorded}}; }

sx::SheetData Invoice() {
  auto facture = testing::Sheet("facture");
  facture.cells[{12, 4}].value = automation::Variant(3.0);
  return facture;
}

// The invoice, with `modules` as macro modules of the exercise workbook.
class MacroExercise : public Exercise {
 public:
  // With `start` false the workbook is laid out but the question is not started, so a test can set
  // up a recording or a failing member that `Prepare` will meet.
  explicit MacroExercise(std::vector<sx::MacroModule> modules = {},
                         bool start = true) {
    sim::macros::InstallMacros(*excel);
    auto book = testing::Book({Invoice()});
    book.modules = std::move(modules);
    Lay("Facture.xls", book);
    if (start) Start(810);
  }

  automation::Ref<excel::CommandBar> Bar() {
    return excel->CommandBars()->Item("Stop Recording");
  }
  void Record() { excel->StartRecording("Macro1", Workbook("Facture.xls")); }
  bool Recording() { return excel->recorder().recording; }
  // Whether the learner's macro ran: it clears D12.
  bool MacroRan() {
    // Compares with the 3 that `Invoice` puts in row 12, column 4, so both must change together.
    return !(Worksheet("Facture.xls", "facture")->Range("D12")->Value() ==
             automation::Variant(3.0));
  }
};

TEST(MacroQuestionTest, TestePoint_Macros_Code) {
  struct Case {
    const char* name;
    std::vector<sx::MacroModule> modules;
    bool recording;
    std::string code;
    bool ran;
  };
  // The misnamed macro would also empty D12, so `ran` being false shows that it was not called. In
  // the failing macro the assignment to D12 comes before the missing sheet is selected: the code
  // is "A" although the cell is already empty.
  const std::vector<Case> cases = {
      {"no macro", {}, false, "A", false},
      {"misnamed macro",
       {{"module1",
         "Sub Effacer()\n    Range(\"D12\").Value = \"\"\nEnd Sub\n"}},
       false,
       "A",
       false},
      {"in another module", {{"module2", kRecorded}}, false, "A", false},
      {"failing while it runs",
       {{"module1",
         "Sub AEffacer()\n    Range(\"D12\").Value = \"\"\n"
         "    Sheets(\"absente\").Select\nEnd Sub\n"}},
       false,
       "A",
       true},
      {"recorder still running", {{"module1", kRecorded}}, true, "B", true},
      {"recorder stopped", {{"module1", kRecorded}}, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MacroExercise ex(c.modules);
    if (c.recording) ex.Record();
    EXPECT_EQ(ex.Check(), c.code);
    EXPECT_EQ(ex.MacroRan(), c.ran);
    // Holds for the "B" case too, because the check finds a running recorder by pressing its stop
    // button, which ends the recording.
    EXPECT_FALSE(ex.Recording());
  }
}

// Module and macro names match here, but only in Perso.xls. The check calls the macro through the
// name of Facture.xls, so the copy in the other open workbook does not help.
TEST(MacroQuestionTest, TestePoint_MacroInAnotherWorkbook_A) {
  MacroExercise ex;
  auto personal = testing::Book({testing::Sheet("Feuil1")});
  personal.modules = {{"module1", kRecorded}};
  ex.Lay("Perso.xls", personal);
  ex.excel->Workbooks()->Open(ex.Folder() + "Perso.xls");
  EXPECT_EQ(ex.Check(), "A");
}

TEST(MacroQuestionTest,
     TestePoint_RecorderRunning_StoppedBarHiddenSecondCheckKeepsB) {
  MacroExercise ex(RightModules());
  ex.Record();
  ASSERT_TRUE(ex.Bar()->Visible());
  EXPECT_EQ(ex.Check(), "B");
  EXPECT_FALSE(ex.Recording());
  EXPECT_FALSE(ex.Bar()->Visible());
  // The recorder is stopped by now, so this second check writes no code; "B" is what the first one
  // left.
  EXPECT_EQ(ex.Check(), "B");
}

// Running the macro is followed by writing back the visibility read before it. The stop button
// then fails, so the line that hides the bar is not reached and both starting values survive.
TEST(MacroQuestionTest, TestePoint_RecorderStopped_BarKeepsItsVisibility) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    MacroExercise ex(RightModules());
    ex.Bar()->SetVisible(visible);
    EXPECT_EQ(ex.Check(), "");
    EXPECT_EQ(ex.Bar()->Visible(), visible);
  }
}

// The failed run skips the write-back in the body of the check; the handler does it instead.
TEST(MacroQuestionTest, TestePoint_NoMacro_BarVisibilityPutBack) {
  MacroExercise ex;
  ex.Bar()->SetVisible(true);
  EXPECT_EQ(ex.Check(), "A");
  EXPECT_TRUE(ex.Bar()->Visible());
}

// A type mismatch would give "AA" in the common frame, but the check's own handler takes it first
// and writes "A". The visibility is read before the macro is run, so D12 keeps its value.
TEST(MacroQuestionTest, TestePoint_BarCannotBeRead_A) {
  MacroExercise ex(RightModules());
  ex.excel->instance().FailMember("CommandBar.Visible",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "A");
  EXPECT_FALSE(ex.MacroRan());
}

// The missing macro leads to the handler, which writes "A" and then fails on the bar. That second
// error passes the common frame without gaining the class's name, and the code already written
// stays.
TEST(MacroQuestionTest,
     TestePoint_BarCannotBePutBackAfterFailure_LeavesUnchanged) {
  MacroExercise ex;
  const Error refused(automation::errors::kFail, testing::kExcelSource,
                      "Method 'Visible' of object 'CommandBar' failed");
  ex.excel->instance().FailMember("CommandBar.Visible=", refused);
  automation::ExpectRaises([&] { ex.question->TestePoint(); }, refused);
  EXPECT_EQ(ex.question->CauseErreur(), "A");
}

TEST(MacroQuestionTest, Prepare_RecordingLeftRunning_StoppedAndBarHidden) {
  for (bool recording : {true, false}) {
    SCOPED_TRACE(recording);
    MacroExercise ex(RightModules(), /*start=*/false);
    if (recording) {
      ex.excel->workbooks().Add();
      // The exercise workbook is not open before `Start`, so the recording needs the workbook
      // added just above.
      ex.excel->StartRecording("Macro1", ex.excel->active_workbook());
    }
    ex.Start(810);
    EXPECT_FALSE(ex.Recording());
    EXPECT_FALSE(ex.Bar()->Visible());
    EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
  }
}

// Showing the bar is the one extra step of `Prepare` outside the ignored errors, so its failure
// reaches the common frame and takes the class's name.
TEST(MacroQuestionTest, Prepare_BarCannotBeShown_ReraisedWithPrepare) {
  MacroExercise ex({}, /*start=*/false);
  const Error refused(automation::errors::kFail, testing::kExcelSource,
                      "Method 'Visible' of object 'CommandBar' failed");
  ex.excel->instance().FailMember("CommandBar.Visible=", refused);
  automation::ExpectRaises([&] { ex.Start(810); },
                           testing::Reraised(refused, 810, "Prepare"));
}

// Stopping and hiding are ignored separately: a failure of the first does not skip the second.
TEST(MacroQuestionTest, Prepare_StopFailsQuietly_BarStillHidden) {
  MacroExercise ex({}, /*start=*/false);
  ex.excel->instance().FailMember("CommandBarControl.Execute",
                                  Error::ObjectNotSet(testing::kExcelSource));
  ex.Start(810);
  EXPECT_FALSE(ex.Bar()->Visible());
}

}  // namespace
}  // namespace k57260
