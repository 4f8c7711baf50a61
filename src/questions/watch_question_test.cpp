/*
 * Runs question 807 on a simulated spreadsheet and checks the code for different sets of watches,
 * for another active workbook, for a repeated check and for injected failures. WatchExercise lays
 * a workbook with two sheets and starts the question; Watch then adds cells as the learner would,
 * before Check or TestePoint marks them. The second sheet is there so that a watch can have the
 * right address on the wrong sheet.
 */
#include "questions/watch_question.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/range.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/watches.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;

class WatchExercise : public Exercise {
 public:
  WatchExercise() {
    Lay("Facture.xls",
        testing::Book({testing::Sheet("facture"), testing::Sheet("remise")}));
    Start(807);
  }
  // The learner adds a watch on a cell of a sheet of the exercise workbook.
  void Watch(const std::string& sheet, const std::string& cell) {
    excel->watches().Add(
        automation::ToVariant(Worksheet("Facture.xls", sheet)->Range(cell)));
  }
};

TEST(WatchQuestionTest, TestePoint_Watches_Code) {
  using Cells = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    Cells watches;
    std::string code;
  };
  // The number is judged before the cells: "A3 only" gives "B" although B3 is missing, and "C"
  // needs exactly two watches of which one is wrong. The last two rows show that the order of
  // adding does not matter.
  const std::vector<Case> cases = {
      {"no watch", {}, "A"},
      {"A3 only", {{"remise", "A3"}}, "B"},
      {"A3, B3 and C3",
       {{"remise", "A3"}, {"remise", "B3"}, {"remise", "C3"}},
       "B"},
      {"A3 and C3", {{"remise", "A3"}, {"remise", "C3"}}, "C"},
      {"B3 on another sheet", {{"remise", "A3"}, {"facture", "B3"}}, "C"},
      {"A3 and B3", {{"remise", "A3"}, {"remise", "B3"}}, ""},
      {"B3 and A3", {{"remise", "B3"}, {"remise", "A3"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchExercise ex;
    for (const auto& [sheet, cell] : c.watches) ex.Watch(sheet, cell);
    EXPECT_EQ(ex.Check(), c.code);
    EXPECT_FALSE(ex.question->BravoNuance());
  }
}

TEST(WatchQuestionTest, TestePoint_OtherWorkbookActive_C) {
  WatchExercise ex;
  ex.Watch("remise", "A3");
  ex.Watch("remise", "B3");
  // The added workbook becomes the active one, so the cells are looked up there and the two
  // correct watches on Facture.xls no longer count.
  ex.excel->Workbooks()->Add();
  EXPECT_EQ(ex.Check(), "C");
}

TEST(WatchQuestionTest, TestePoint_RightAfterWrong_EarlierCodeKept) {
  WatchExercise ex;
  EXPECT_EQ(ex.Check(), "A");
  ex.Watch("remise", "A3");
  ex.Watch("remise", "B3");
  // The watches are right by now, but the "A" of the first check stays in the question.
  EXPECT_EQ(ex.Check(), "A");
}

TEST(WatchQuestionTest, TestePoint_Faults_CountingCommonLookingUpC) {
  struct Case {
    const char* member;
    Error error;
    std::string code;  // empty: re-raised with the class's name
  };
  // The same error ends differently by place: a type mismatch gives "AA" while counting but "C"
  // while looking up. An unset object is re-raised from the count, yet gives "C" from Source,
  // which shows that the look-up handler takes both kinds.
  const std::vector<Case> cases = {
      {"Watches.Count", Error::TypeMismatch(testing::kExcelSource), "AA"},
      {"Watches.Count", Error::ObjectNotSet(testing::kExcelSource), ""},
      {"Watches.Item", Error::TypeMismatch(testing::kExcelSource), "C"},
      {"Watch.Source", Error::ObjectNotSet(testing::kExcelSource), "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member + std::string(" ") +
                 std::to_string(c.error.number()));
    WatchExercise ex;
    ex.Watch("remise", "A3");
    ex.Watch("remise", "B3");
    // The failure is set after the watches are added, so that it meets the question's own calls
    // and not the preparation.
    ex.excel->instance().FailMember(c.member, c.error);
    if (c.code.empty()) {
      automation::ExpectRaises([&] { ex.question->TestePoint(); },
                               testing::Reraised(c.error, 807, "TestePoint"));
    } else {
      EXPECT_EQ(ex.Check(), c.code);
    }
  }
}

}  // namespace
}  // namespace k57260
