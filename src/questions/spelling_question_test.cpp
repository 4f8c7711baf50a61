/*
 * Runs question 801 on the simulated spreadsheet, from preparation to repeated checks.
 * SpellingExercise lays out the workbook and dictionary and starts the question; tests then type
 * as the learner, ask for a check, and look at the code, the dictionary setting, the dictionary
 * file and the selected cell. Injected faults show which errors the check turns into "A" and which
 * reach the caller.
 */
#include "questions/spelling_question.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/range.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Variant;
using testing::Exercise;
namespace sx = ::sim::excel;

// The exercise: three misspelt labels on "facture" and the exercise dictionary.
class SpellingExercise : public Exercise {
 public:
  SpellingExercise() {
    // Cells are keyed by row, then column: {14, 9} is I14, {16, 9} is I16 and {36, 3} is C36.
    auto facture = testing::Sheet("facture");
    facture.cells[{14, 9}].value = Variant("Prix totale moyen");
    facture.cells[{16, 9}].value = Variant("Prix totale minimun");
    facture.cells[{36, 3}].value = Variant("Pour vérificaton");
    Lay("Facture.xls", testing::Book({facture, testing::Sheet("notes")}));
    std::ofstream(Dictionary()) << "totale\nminimun\nvérificaton\n";
    // Comes last because Prepare opens the workbook, which must already be in the folder.
    Start(801);
  }

  std::string Dictionary() const { return Folder() + "KAP.DIC"; }
  bool DictionaryExists() const {
    return std::filesystem::exists(Dictionary());
  }
  std::string UserDict() { return excel->SpellingOptions()->UserDict(); }
  void Type(const char* cell, const Variant& value) {
    Worksheet("Facture.xls", "facture")->Range(cell)->SetValue(value);
  }
  void Correct() {
    Type("I14", "Prix total moyen");
    Type("I16", "Prix total minimum");
    Type("C36", "Pour vérification");
  }
  std::string ActiveCell() { return excel->ActiveCell()->Address(); }
};

TEST(SpellingQuestionTest, Prepare_UserDictionaryIsTheExercises) {
  SpellingExercise ex;
  EXPECT_EQ(ex.UserDict(), ex.Dictionary());
  EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
}

// The active cell shows how far the check went: it stays on the first label that failed, or on
// C36, the last one, when all are right.
TEST(SpellingQuestionTest, TestePoint_Answers_CodeAndDictionarySetBack) {
  struct Case {
    const char* name;
    std::function<void(SpellingExercise&)> learner;
    std::string code;
    std::string active_cell;
  };
  const std::vector<Case> cases = {
      {"all three corrected", [](SpellingExercise& ex) { ex.Correct(); }, "B",
       "$C$36"},
      {"nothing corrected", [](SpellingExercise&) {}, "A", "$I$14"},
      {"I14 in lower case",
       [](SpellingExercise& ex) {
         ex.Correct();
         ex.Type("I14", "prix total moyen");
       },
       "A", "$I$14"},
      {"trailing space in C36",
       [](SpellingExercise& ex) {
         ex.Correct();
         ex.Type("C36", "Pour vérification ");
       },
       "A", "$C$36"},
      {"a number in I16",
       [](SpellingExercise& ex) {
         ex.Correct();
         ex.Type("I16", 42.0);
       },
       "A", "$I$16"},
      {"an error value in I14",
       [](SpellingExercise& ex) {
         ex.Correct();
         ex.Type("I14", automation::ErrorValue{2007});
       },
       "A", "$I$14"},
      {"I16 empty",
       [](SpellingExercise& ex) {
         ex.Correct();
         ex.Type("I16", Variant());
       },
       "A", "$I$16"},
      {"another sheet active",
       [](SpellingExercise& ex) {
         ex.Correct();
         // The check reads whichever sheet is active. I14 of "notes" is empty, so the corrections
         // on "facture" do not count.
         ex.GoTo("Facture.xls", "notes");
       },
       "A", "$I$14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new exercise for each case, since a check deletes the dictionary file and BravoNuance
    // would carry over.
    SpellingExercise ex;
    c.learner(ex);
    EXPECT_EQ(ex.Check(), c.code);
    EXPECT_EQ(ex.question->BravoNuance(), c.code == "B");
    EXPECT_EQ(ex.UserDict(), "PERSO.DIC");
    EXPECT_FALSE(ex.DictionaryExists());
    EXPECT_EQ(ex.ActiveCell(), c.active_cell);
  }
}

TEST(SpellingQuestionTest, TestePoint_SecondCheck_RunsTheSameWithoutTheFile) {
  SpellingExercise ex;
  // This first check already deletes the dictionary file, so the later ones find nothing to delete
  // and must still finish.
  EXPECT_EQ(ex.Check(), "A");
  ex.Correct();
  EXPECT_EQ(ex.Check(), "B");
  EXPECT_TRUE(ex.question->BravoNuance());
  // BravoNuance is never set back.
  ex.Type("I14", "faux");
  EXPECT_EQ(ex.Check(), "A");
  EXPECT_TRUE(ex.question->BravoNuance());
  EXPECT_EQ(ex.UserDict(), "PERSO.DIC");
}

TEST(SpellingQuestionTest, TestePoint_DictionaryLocked_StaysAndCheckEnds) {
  SpellingExercise ex;
  ex.Correct();
  // The lock makes the deletion fail; that failure is ignored and the code remains "B".
  ex.desktop.files().Lock(ex.Dictionary());
  EXPECT_EQ(ex.Check(), "B");
  EXPECT_TRUE(ex.DictionaryExists());
  ex.desktop.files().Unlock(ex.Dictionary());
}

TEST(SpellingQuestionTest, TestePoint_FaultSelectingI14_CommonHandler) {
  for (const Error& fault : testing::Faults()) {
    SCOPED_TRACE(fault.number());
    SpellingExercise ex;
    // The first selection happens before the check redirects errors, so each fault meets the
    // common handler: "AA" for 13, 5 and 6, a re-raise for the rest.
    ex.excel->instance().FailMember("Range.Select", fault);
    testing::ExpectCommonHandler(ex, fault);
    // The check stopped before the dictionary was touched.
    EXPECT_EQ(ex.UserDict(), ex.Dictionary());
    EXPECT_TRUE(ex.DictionaryExists());
  }
}

TEST(SpellingQuestionTest, TestePoint_FaultReadingACell_NotCorrected) {
  SpellingExercise ex;
  ex.Correct();
  // The common handler would re-raise this number. Reading a cell happens inside the redirected
  // part, so the answer is "A" and the dictionary is still cleaned up.
  ex.excel->instance().FailMember(
      "Range.Value",
      Error(automation::errors::kDisconnected, testing::kExcelSource,
            "The object invoked has disconnected from its clients."));
  EXPECT_EQ(ex.Check(), "A");
  EXPECT_FALSE(ex.DictionaryExists());
}

TEST(SpellingQuestionTest,
     TestePoint_DictionaryCannotBeSetBack_ErrorLeavesUnchanged) {
  // The not-corrected branch fails, goes to itself once more as the handler and
  // fails again: the error reaches the caller as the spreadsheet raised it.
  SpellingExercise ex;
  const Error refused = Error::ApplicationDefined(
      testing::kExcelSource, "Unable to set the UserDict property");
  // Injected after the constructor has run Prepare, so only the check's attempt to restore the
  // dictionary is refused. "A" is written before that attempt and the file deleted after it, hence
  // both expectations below.
  ex.excel->instance().FailMember("SpellingOptions.UserDict=", refused);
  automation::ExpectRaises([&] { ex.question->TestePoint(); }, refused);
  EXPECT_EQ(ex.question->CauseErreur(), "A");
  EXPECT_TRUE(ex.DictionaryExists());
}

TEST(SpellingQuestionTest, Prepare_DictionaryRefused_ReraisedWithPrepare) {
  // A plain Exercise is used because SpellingExercise starts the question in its constructor,
  // before a fault could be injected.
  Exercise ex;
  ex.Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
  const Error refused = Error::ApplicationDefined(
      testing::kExcelSource, "Unable to set the UserDict property");
  ex.excel->instance().FailMember("SpellingOptions.UserDict=", refused);
  automation::ExpectRaises([&] { ex.Start(801); },
                           testing::Reraised(refused, 801, "Prepare"));
}

}  // namespace
}  // namespace k57260
