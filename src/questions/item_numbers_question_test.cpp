#include "questions/item_numbers_question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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

// The invoice with its item numbers "1" to "4" in C11:C14 and the header in
// D11; with `article_elsewhere` the word also stands in a cell the check does
// not judge, so that the search finds it.
class ItemNumbersExercise : public Exercise {
 public:
  explicit ItemNumbersExercise(bool article_elsewhere = false) {
    auto facture = testing::Sheet("facture");
    for (int row = 11; row <= 14; ++row) {
      facture.cells[{row, 3}].value = Variant(std::to_string(row - 10));
    }
    facture.cells[{11, 4}].value = Variant("désignation et réf.");
    if (article_elsewhere)
      facture.cells[{30, 2}].value = Variant("Nombre d'articles");
    Lay("Facture.xls", testing::Book({facture, testing::Sheet("calculs")}));
    Start(802);
  }

  void Type(const std::string& cell, const std::string& text) {
    Worksheet("Facture.xls", "facture")->Range(cell)->SetValue(Variant(text));
  }
  // New labels everywhere, none of them with the word.
  void Relabel() {
    Type("C11", "Réf. A");
    Type("C12", "Réf. B");
    Type("C13", "Réf. C");
    Type("C14", "Réf. D");
    Type("D11", "Désignation du produit");
  }
};

TEST(ItemNumbersQuestionTest, TestePoint_Labels_Code) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> typed;  // over the new labels
    bool relabel;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"untouched", {}, false, "A"},
      {"new labels without the word", {}, true, "B"},
      {"C13 left at 3", {{"C13", "3"}}, true, "A"},
      {"C12 holding 2 with spaces", {{"C12", " 2 "}}, true, "A"},
      {"the old header with a capital",
       {{"D11", "Désignation et réf."}},
       true,
       "A"},
      {"the word inside the header",
       {{"D11", "Désignation de l'ARTICLE"}},
       true,
       "A"},
      {"the header ending with the word",
       {{"D11", "Nom de l'article"}},
       true,
       "A"},
      {"an item beginning with the word", {{"C11", "Article 1"}}, true, "A"},
      {"an item beginning with the word in capitals",
       {{"C14", "ARTICLE 4"}},
       true,
       "A"},
      {"the word later in an item", {{"C11", "N° article 1"}}, true, "B"},
      {"an item too short for the word", {{"C12", "art"}}, true, "B"},
      {"an old number in another item", {{"C11", "2"}}, true, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemNumbersExercise ex;
    if (c.relabel) ex.Relabel();
    for (const auto& [cell, text] : c.typed) ex.Type(cell, text);
    EXPECT_EQ(ex.Check(), c.code);
    EXPECT_EQ(ex.question->BravoNuance(), c.code == "B");
  }
}

TEST(ItemNumbersQuestionTest, TestePoint_NumbersTyped_ComparedAsDisplayed) {
  // A number is judged by its displayed text: 3 typed as a number still reads
  // "3".
  ItemNumbersExercise ex;
  ex.Relabel();
  ex.Worksheet("Facture.xls", "facture")->Range("C13")->SetValue(Variant(3.0));
  EXPECT_EQ(ex.Check(), "A");
}

TEST(ItemNumbersQuestionTest,
     TestePoint_LearnerOnSecondSheet_ReadsFirstAndPutsBack) {
  for (bool article_elsewhere : {false, true}) {
    SCOPED_TRACE(article_elsewhere);
    ItemNumbersExercise ex(article_elsewhere);
    ex.Relabel();
    ex.GoTo("Facture.xls", "calculs");
    EXPECT_EQ(ex.Check(), "B");
    EXPECT_EQ(ex.ActiveSheetName(), "calculs");
    // The search leaves its mark on the first sheet only: the cell found, or
    // A1.
    const sim::excel::CellRef found = article_elsewhere
                                          ? sim::excel::CellRef{30, 2}
                                          : sim::excel::CellRef{1, 1};
    EXPECT_TRUE(ex.Worksheet("Facture.xls", "facture")->active_cell() == found);
  }
}

// The call number of the first call of `member` during a check of the exercise.
int64_t FirstCallDuringCheck(
    const std::function<void(ItemNumbersExercise&)>& arrange,
    bool article_elsewhere, const std::string& member) {
  ItemNumbersExercise dry(article_elsewhere);
  arrange(dry);
  const int64_t first = dry.excel->instance().call_count() + 1;
  dry.Check();
  const auto calls = dry.excel->instance().CallsSince(first);
  auto it = std::find(calls.begin(), calls.end(), member);
  EXPECT_NE(it, calls.end()) << member;
  return first + (it - calls.begin());
}

TEST(ItemNumbersQuestionTest,
     TestePoint_OneFaultAfterSuccessfulSearch_RestartsOnce) {
  auto relabel = [](ItemNumbersExercise& ex) { ex.Relabel(); };
  const int64_t text_call = FirstCallDuringCheck(relabel, true, "Range.Text");
  ItemNumbersExercise ex(true);
  relabel(ex);
  ex.excel->instance().FailCall(text_call,
                                Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "B");
  EXPECT_TRUE(ex.question->BravoNuance());
}

TEST(ItemNumbersQuestionTest, TestePoint_FaultsWhileComparing_LeaveUnchanged) {
  // Neither "AA" nor re-raised with the class's name: the second fault after a
  // successful search, or the first after a failed one.
  const Error fault = Error::TypeMismatch(testing::kExcelSource);
  for (bool article_elsewhere : {true, false}) {
    SCOPED_TRACE(article_elsewhere);
    ItemNumbersExercise ex(article_elsewhere);
    ex.Relabel();
    ex.excel->instance().FailMember("Range.Text", fault);
    automation::ExpectRaises([&] { ex.question->TestePoint(); }, fault);
    EXPECT_EQ(ex.question->CauseErreur(), "");
  }
  // The first fault after a failed search is not retried.
  auto relabel = [](ItemNumbersExercise& ex) { ex.Relabel(); };
  const int64_t text_call = FirstCallDuringCheck(relabel, false, "Range.Text");
  ItemNumbersExercise ex;
  relabel(ex);
  ex.excel->instance().FailCall(text_call, fault);
  automation::ExpectRaises([&] { ex.question->TestePoint(); }, fault);
}

TEST(ItemNumbersQuestionTest, TestePoint_FaultBeforeSearch_CommonHandler) {
  for (const Error& fault : testing::Faults()) {
    SCOPED_TRACE(fault.number());
    ItemNumbersExercise ex;
    ex.excel->instance().FailMember("Workbook.ActiveSheet", fault);
    testing::ExpectCommonHandler(ex, fault);
  }
}

}  // namespace
}  // namespace k57260
