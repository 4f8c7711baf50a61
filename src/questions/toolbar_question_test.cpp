/*
 * Runs question 816 on a simulated spreadsheet and compares the code that Check returns with the
 * state of the "Facture KAP" toolbar. Each test makes a ToolbarExercise, which lays Facture.xls
 * and normally starts the question at once; Build then plays the learner and Check marks the
 * result. A toolbar to be marked must be built after Start, because starting the question removes
 * one of that name.
 */
#include "questions/toolbar_question.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/error.h"
#include "excel/command_bars.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/command_bars.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

class ToolbarExercise : public Exercise {
 public:
  // With false the caller can put a toolbar in place first and must then call Start(816) itself.
  explicit ToolbarExercise(bool start = true) {
    Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
    if (start) Start(816);
  }
  // The learner builds the toolbar with `controls` buttons.
  automation::Ref<excel::CommandBar> Build(int controls) {
    auto bar = excel->command_bars().Add("Facture KAP");
    auto list = bar->Controls().As<sx::SimCommandBarControls>();
    for (int i = 0; i < controls; ++i) list->Add();
    return bar;
  }
  bool Exists() { return excel->command_bars().Find("Facture KAP") != nullptr; }
};

TEST(ToolbarQuestionTest, Prepare_ToolbarLeftFromBefore_Removed) {
  ToolbarExercise ex(/*start=*/false);
  ex.Build(2);
  ex.Start(816);
  EXPECT_FALSE(ex.Exists());
}

TEST(ToolbarQuestionTest, Prepare_NoToolbar_Completes) {
  ToolbarExercise ex;
  EXPECT_FALSE(ex.Exists());
  EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
}

TEST(ToolbarQuestionTest, TestePoint_Toolbars_Code) {
  struct Case {
    const char* name;
    int controls;  // -1: no toolbar
    bool shown;
    int32_t position;
    std::string code;
  };
  // Two buttons is the accepted number: 0 and 1 give "A", 3 gives "B". The two rows with 2 differ
  // in visibility and position, to show that neither changes the code.
  const std::vector<Case> cases = {
      {"no toolbar", -1, false, excel::msoBarFloating, "C"},
      {"empty", 0, false, excel::msoBarFloating, "A"},
      {"one button", 1, true, excel::msoBarTop, "A"},
      {"three buttons", 3, true, excel::msoBarTop, "B"},
      {"two buttons, hidden and floating", 2, false, excel::msoBarFloating, ""},
      {"two buttons, shown and docked", 2, true, excel::msoBarLeft, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolbarExercise ex;
    // -1 skips Build and leaves no toolbar at all, whereas 0 makes one without buttons.
    if (c.controls >= 0) {
      auto bar = ex.Build(c.controls);
      bar->SetPosition(c.position);
      bar->SetVisible(c.shown);
    }
    EXPECT_EQ(ex.Check(), c.code);
  }
}

TEST(ToolbarQuestionTest, TestePoint_RightAfterWrong_EarlierCodeKept) {
  ToolbarExercise ex;
  EXPECT_EQ(ex.Check(), "C");
  ex.Build(2);
  EXPECT_EQ(ex.Check(), "C");
}

TEST(ToolbarQuestionTest, TestePoint_TypeMismatchCounting_C) {
  ToolbarExercise ex;
  ex.Build(2);
  // The toolbar itself is right, so "C" can come only from the failing count.
  ex.excel->instance().FailMember("CommandBarControls.Count",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "C");
}

}  // namespace
}  // namespace k57260
