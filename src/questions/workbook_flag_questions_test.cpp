/*
 * Runs questions 814 and 819 through the same tests, since they differ only in the flag they read.
 * FlagExercise lays Facture.xls and starts the question by number, SetFlag does what the learner
 * would do for that number, and Check or TestePoint marks the active workbook. The tests cover
 * both values of the flag, a second workbook, a repeated check, no workbook and a failing read.
 */
#include "questions/workbook_flag_questions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/workbooks.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

// How the learner sets each question's flag on a workbook.
void SetFlag(int32_t number, sx::SimWorkbook& book) {
  // Any number other than 814 takes the sharing branch, so a further question needs a branch of
  // its own.
  if (number == 814) {
    book.SetPassword("kap2003");
  } else {
    // Saving the workbook under its own name with shared access is what turns its shared-editing
    // flag on.
    book.SaveAs(book.FullName(), excel::xlShared);
  }
}

class FlagExercise : public Exercise {
 public:
  explicit FlagExercise(int32_t number) {
    Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
    Start(number);
  }
};

TEST(WorkbookFlagQuestionsTest, TestePoint_Flag_Code) {
  for (int32_t number : {814, 819}) {
    for (bool set : {false, true}) {
      SCOPED_TRACE(std::to_string(number) + (set ? " set" : " not set"));
      FlagExercise ex(number);
      if (set) SetFlag(number, *ex.Workbook("Facture.xls"));
      EXPECT_EQ(ex.Check(), set ? "" : "A");
    }
  }
}

TEST(WorkbookFlagQuestionsTest,
     TestePoint_AnotherWorkbookActive_ItsFlagCounts) {
  for (int32_t number : {814, 819}) {
    for (bool on_exercise : {false, true}) {
      SCOPED_TRACE(std::to_string(number) +
                   (on_exercise ? " on the exercise" : " on the other"));
      FlagExercise ex(number);
      ex.Lay("Autre.xls", testing::Book({testing::Sheet("Feuil1")}));
      // Opening Autre.xls makes it the active workbook. A flag set on Facture.xls is then not seen
      // and gives "A", while the flag on Autre.xls is accepted although it is not the exercise
      // file.
      ex.excel->Workbooks()->Open(ex.Folder() + "Autre.xls");
      SetFlag(number, *ex.Workbook(on_exercise ? "Facture.xls" : "Autre.xls"));
      EXPECT_EQ(ex.ActiveWorkbookName(), "Autre.xls");
      EXPECT_EQ(ex.Check(), on_exercise ? "A" : "");
    }
  }
}

TEST(WorkbookFlagQuestionsTest,
     TestePoint_FlagSetAfterFailure_EarlierCodeKept) {
  for (int32_t number : {814, 819}) {
    SCOPED_TRACE(number);
    FlagExercise ex(number);
    EXPECT_EQ(ex.Check(), "A");
    SetFlag(number, *ex.Workbook("Facture.xls"));
    EXPECT_EQ(ex.Check(), "A");
  }
}

TEST(WorkbookFlagQuestionsTest, TestePoint_NoWorkbookOpen_Reraised) {
  for (int32_t number : {814, 819}) {
    SCOPED_TRACE(number);
    FlagExercise ex(number);
    // This was the one open workbook, so none is active afterwards and reading the flag raises the
    // unset-object error, which TestePoint passes on under the question's name.
    ex.Workbook("Facture.xls")->Close(false);
    automation::ExpectRaises(
        [&] { ex.question->TestePoint(); },
        testing::Reraised(Error::ObjectNotSet(), number, "TestePoint"));
  }
}

TEST(WorkbookFlagQuestionsTest, TestePoint_TypeMismatchReadingTheFlag_AA) {
  const std::vector<std::pair<int32_t, const char*>> flags = {
      {814, "Workbook.HasPassword"}, {819, "Workbook.MultiUserEditing"}};
  for (const auto& [number, member] : flags) {
    SCOPED_TRACE(number);
    FlagExercise ex(number);
    ex.excel->instance().FailMember(member,
                                    Error::TypeMismatch(testing::kExcelSource));
    // A type mismatch is turned into a code, unlike the unset object in the test above, which is
    // raised again.
    EXPECT_EQ(ex.Check(), "AA");
  }
}

}  // namespace
}  // namespace k57260
