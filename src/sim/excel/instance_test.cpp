/*
 * Checks the simulated Excel's call numbering, its faults and its call log, by making calls
 * through `app_` and then asking the instance what it recorded. A call takes the next number, and
 * an event set with AtCall runs as the call with its number comes in. The tests therefore read
 * call_count() first and state their expectations relative to it. ClearFaults drops pending events
 * and member failures, while ClearCallLog empties the log without restarting the numbers.
 */
#include "sim/excel/instance.h"

#include <gtest/gtest.h>

#include "automation/error_testing.h"
#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::ExpectRaises;
using automation::Variant;
namespace errors = automation::errors;
using testing::ExcelNumber;

class ExcelInstanceEventTest : public testing::ExcelTest {};

TEST_F(ExcelInstanceEventTest, AtCall_ProcessDies_ThatCallAndLaterOnesFail) {
  Instance& instance = app_->instance();
  const int64_t start = instance.call_count();
  // The next call is number start + 1, so this event strikes on the second call from here. The
  // first ShowToolTips answers, the second fails, and Workbooks, number start + 3, fails too but
  // is still counted.
  instance.AtCall(start + 2, [&] { app_->Kill(); });
  EXPECT_NO_THROW(app_->ShowToolTips());
  const automation::Error gone = ExcelNumber(errors::kRpcServerUnavailable);
  ExpectRaises([&] { app_->ShowToolTips(); }, gone);
  ExpectRaises([&] { app_->Workbooks(); }, gone);
  EXPECT_EQ(shell_.Find(app_->main_window()), nullptr);
  // The dying call is logged like any other.
  EXPECT_EQ(instance.call_count(), start + 3);
}

TEST_F(ExcelInstanceEventTest, AtCall_EventRunsOnceEvenWhenItCallsIn) {
  Instance& instance = app_->instance();
  int runs = 0;
  instance.AtCall(instance.call_count() + 1, [&] {
    ++runs;
    app_->SetShowToolTips(false);  // a call of its own, numbered after
  });
  // The event runs before the member reads its value, so the false it has just set is what this
  // very call returns.
  EXPECT_FALSE(app_->ShowToolTips());
  EXPECT_FALSE(app_->ShowToolTips());
  EXPECT_EQ(runs, 1);
}

TEST_F(ExcelInstanceEventTest, ClearFaults_EventsStillToCome_Dropped) {
  Instance& instance = app_->instance();
  instance.AtCall(instance.call_count() + 1, [&] { app_->Hang(); });
  instance.ClearFaults();
  EXPECT_NO_THROW(app_->ShowToolTips());
  EXPECT_EQ(instance.state(), InstanceState::kAnswering);
}

using ExcelCallLogTest = testing::ExcelTest;

TEST_F(ExcelCallLogTest, LogFull_KeepsTheLastCallsOldestFirst) {
  Instance& instance = app_->instance();
  const int64_t start = instance.call_count();
  // One call more than the log holds: one First.Dropped, kLogLimit - 1 of Middle.Call and one
  // Last.Call. Exactly the first has to fall out.
  instance.Enter("First.Dropped");
  for (size_t i = 1; i < Instance::kLogLimit; ++i)
    instance.Enter("Middle.Call");
  instance.Enter("Last.Call");
  const std::vector<std::string> calls = instance.calls();
  ASSERT_EQ(calls.size(), Instance::kLogLimit);
  EXPECT_EQ(calls.front(), "Middle.Call");
  EXPECT_EQ(calls.back(), "Last.Call");
  // A number the log no longer holds starts at the oldest call it does hold.
  EXPECT_EQ(instance.CallsSince(start + 1).size(), Instance::kLogLimit);
  // The number given is included: asking from the current count yields the last call, and asking
  // from one past it yields nothing.
  EXPECT_EQ(instance.CallsSince(instance.call_count()),
            std::vector<std::string>{"Last.Call"});
  EXPECT_TRUE(instance.CallsSince(instance.call_count() + 1).empty());
}

TEST_F(ExcelCallLogTest, ClearCallLog_LaterCallsOnlyAndTheCountGoesOn) {
  Instance& instance = app_->instance();
  app_->ShowToolTips();
  const int64_t before = instance.call_count();
  instance.ClearCallLog();
  EXPECT_TRUE(instance.calls().empty());
  // Asking from number 1 finds nothing either, although the numbers themselves do not start again.
  EXPECT_TRUE(instance.CallsSince(1).empty());
  app_->Visible();
  EXPECT_EQ(instance.calls(), std::vector<std::string>{"Application.Visible"});
  EXPECT_EQ(instance.call_count(), before + 1);
}

TEST_F(ExcelCallLogTest, NamesOfTheObjectsKind_ChartSheetAndSelection) {
  WorkbookData data = testing::Book(
      {testing::Sheet("facture"), testing::Sheet("Graph1", SheetKind::kChart)});
  ShapeData box;
  box.name = "Case à cocher 1";
  box.kind = ShapeKind::kCheckBox;
  data.sheets[0].shapes.push_back(box);
  Open("Facture.xls", std::move(data));
  Ref<xl::Sheets> sheets = app_->ActiveWorkbook()->Sheets();
  Ref<xl::Worksheet> facture = sheets->Item(Variant("facture"));
  facture->Shapes()->Item(Variant(1))->Select();
  // Taken after the set-up calls, so that the list below holds only the calls under test.
  const int64_t start = app_->instance().call_count();
  // The selection is a check box here, so Value is logged under the name of the shape's kind, not
  // under Range.
  app_->Selection()->Value();
  sheets->Item(Variant("Graph1"))->Name();
  app_->ActiveWorkbook()->Worksheets()->Count();
  facture->Name();
  const std::vector<std::string> expected = {"Application.Selection",
                                             "CheckBox.Value",
                                             "Sheets.Item",
                                             "Chart.Name",
                                             "Application.ActiveWorkbook",
                                             "Workbook.Worksheets",
                                             "Worksheets.Count",
                                             "Worksheet.Name"};
  EXPECT_EQ(app_->instance().CallsSince(start + 1), expected);
}

TEST_F(ExcelInstanceEventTest, StateAnswersAgain_CallsGoThroughAgain) {
  Instance& instance = app_->instance();
  instance.SetState(InstanceState::kCellEdit);
  ExpectRaises([&] { app_->ShowToolTips(); },
               ExcelNumber(errors::kCallRejected));
  instance.SetState(InstanceState::kAnswering);
  EXPECT_NO_THROW(app_->ShowToolTips());
  // Fails one member by its logged name, whereas SetState above changes how the whole instance
  // answers.
  instance.FailMember("Application.Visible", ExcelNumber(errors::kFail));
  ExpectRaises([&] { app_->Visible(); }, ExcelNumber(errors::kFail));
  instance.ClearFaults();
  EXPECT_NO_THROW(app_->Visible());
}

}  // namespace
}  // namespace sim::excel
