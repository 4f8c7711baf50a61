#include "sim/excel/instance.h"

#include <gtest/gtest.h>

#include "automation/error_testing.h"
#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::ExpectRaises;
namespace errors = automation::errors;
using testing::ExcelNumber;

class ExcelInstanceEventTest : public testing::ExcelTest {};

TEST_F(ExcelInstanceEventTest, AtCall_ProcessDies_ThatCallAndLaterOnesFail) {
  Instance& instance = app_->instance();
  const int64_t start = instance.call_count();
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

}  // namespace
}  // namespace sim::excel
