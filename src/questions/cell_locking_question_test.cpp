#include "questions/cell_locking_question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/range.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

// The invoice form, every cell locked and the sheet protected, as the exercise
// starts.
class LockingExercise : public Exercise {
 public:
  LockingExercise() {
    auto facture = testing::Sheet("facture");
    facture.protected_contents = true;
    Lay("Facture.xls", testing::Book({facture, testing::Sheet("notes")}));
    Start(813);
  }

  // The learner unprotects the sheet and unlocks each range.
  void Unlock(const std::vector<std::string>& ranges) {
    auto sheet = Worksheet("Facture.xls", "facture");
    sheet->Unprotect();
    for (const std::string& range : ranges)
      sheet->Range(range)->SetLocked(false);
  }
  // The number of cells the check looked at one by one.
  int64_t CellsVisited(int64_t since) {
    const auto calls = excel->instance().CallsSince(since);
    return std::count(calls.begin(), calls.end(), "Application.Cells");
  }
};

TEST(CellLockingQuestionTest, TestePoint_Unlocked_Code) {
  struct Case {
    const char* name;
    std::vector<std::string> unlocked;
    std::string code;
    int64_t cells_visited;
  };
  const std::vector<Case> cases = {
      {"untouched", {}, "A", 0},
      {"the input area but F24", {"C11:F23", "C24:E24"}, "A", 56},
      {"the input area but C11", {"C12:F24", "D11:F11"}, "A", 1},
      {"the input area but D17",
       {"C11:C24", "E11:F24", "D11:D16", "D18:D24"},
       "A",
       21},
      {"the whole sheet", {"A1:IV65536"}, "B", 56},
      {"the input area and G5", {"C11:F24", "G5"}, "B", 56},
      {"the input area and A10", {"C11:F24", "A10"}, "B", 56},
      {"the input area and F25", {"C11:F24", "F25"}, "B", 56},
      {"the input area and A15", {"C11:F24", "A15"}, "", 56},
      {"the input area and AA1", {"C11:F24", "AA1"}, "", 56},
      {"exactly the input area", {"C11:F24"}, "", 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LockingExercise ex;
    ex.Unlock(c.unlocked);
    const int64_t since = ex.excel->instance().call_count() + 1;
    EXPECT_EQ(ex.Check(), c.code);
    EXPECT_EQ(ex.CellsVisited(since), c.cells_visited);
  }
}

// The four flags of the form are all read before they are combined: when the
// first already differs, a fault on any later read must still reach the
// handler.
TEST(CellLockingQuestionTest,
     TestePoint_FaultOnAnyFormRead_SeenAfterADifference) {
  // A5 lies in the form heading, the first of the four ranges read.
  const std::vector<std::string> unlocked = {"C11:F24", "A5"};
  std::vector<int64_t> form_reads;  // call numbers, counted from the check's
  {
    LockingExercise ex;
    ex.Unlock(unlocked);
    const int64_t since = ex.excel->instance().call_count() + 1;
    ASSERT_EQ(ex.Check(), "B");
    const std::vector<std::string> calls =
        ex.excel->instance().CallsSince(since);
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == "Range.Locked") form_reads.push_back(i);
    ASSERT_GE(form_reads.size(), 4u);
    form_reads.erase(form_reads.begin(), form_reads.end() - 4);
  }
  for (size_t read = 0; read < form_reads.size(); ++read) {
    SCOPED_TRACE("form range " + std::to_string(read + 1));
    LockingExercise ex;
    ex.Unlock(unlocked);
    const int64_t since = ex.excel->instance().call_count() + 1;
    ex.excel->instance().FailCall(since + form_reads[read],
                                  Error::TypeMismatch(testing::kExcelSource));
    EXPECT_EQ(ex.Check(), "AA");
  }
}

TEST(CellLockingQuestionTest,
     TestePoint_InputAreaUnlockedAndProtectedAgain_Succeeds) {
  LockingExercise ex;
  ex.Unlock({"C11:F24"});
  ex.Worksheet("Facture.xls", "facture")->Protect();
  EXPECT_EQ(ex.Check(), "");
}

TEST(CellLockingQuestionTest, TestePoint_AnotherSheetActive_JudgesThatSheet) {
  LockingExercise ex;
  ex.Unlock({"C11:F24"});
  ex.GoTo("Facture.xls", "notes");
  EXPECT_EQ(ex.Check(), "A");
}

TEST(CellLockingQuestionTest, TestePoint_ChartSheetActive_Reraised) {
  Exercise ex;
  auto chart = testing::Sheet("graphique");
  chart.kind = sx::SheetKind::kChart;
  ex.Lay("Facture.xls", testing::Book({testing::Sheet("facture"), chart}));
  ex.Start(813);
  ex.GoTo("Facture.xls", "graphique");
  // A chart sheet has no cells for the application's global Range.
  const Error no_cells = Error::ApplicationDefined(
      testing::kExcelSource, "Method 'Range' of object '_Global' failed");
  automation::ExpectRaises([&] { ex.question->TestePoint(); },
                           testing::Reraised(no_cells, 813, "TestePoint"));
}

TEST(CellLockingQuestionTest, TestePoint_TypeMismatchReadingAFlag_AA) {
  LockingExercise ex;
  ex.excel->instance().FailMember("Range.Locked",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "AA");
}

}  // namespace
}  // namespace k57260
