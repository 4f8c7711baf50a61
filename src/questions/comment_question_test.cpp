/*
 * Runs the check of question 809 on a simulated Facture.xls: each test puts comments where a
 * learner might and compares the code that Check() returns, an empty code meaning no fault. The
 * cases show that the cell and the sheet's position decide, not the text of the comment or the
 * sheet's name. The last tests cover a comment removed between two checks and errors forced while
 * the comment is read.
 */
#include "questions/comment_question.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/range.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;

class CommentExercise : public Exercise {
 public:
  // The order of the sheets matters: "facture" comes first and is the one judged until a case
  // moves "remise" in front of it.
  CommentExercise() {
    Lay("Facture.xls",
        testing::Book({testing::Sheet("facture"), testing::Sheet("remise")}));
    Start(809);
  }
  void Comment(const std::string& sheet, const std::string& cell,
               const std::string& text) {
    Worksheet("Facture.xls", sheet)
        ->Range(cell)
        .As<sim::excel::SimRange>()
        ->AddComment(text);
  }
};

TEST(CommentQuestionTest, TestePoint_Comments_Code) {
  struct Case {
    const char* name;
    std::function<void(CommentExercise&)> learner;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"no comment", [](CommentExercise&) {}, "A"},
      {"on I12",
       [](CommentExercise& ex) {
         ex.Comment("facture", "I12", "Remise de 5 %");
       },
       ""},
      {"on I12 with empty text",
       [](CommentExercise& ex) { ex.Comment("facture", "I12", ""); }, ""},
      {"on another cell",
       [](CommentExercise& ex) { ex.Comment("facture", "I13", "Remise"); },
       "A"},
      {"on I12 of the second sheet",
       [](CommentExercise& ex) { ex.Comment("remise", "I12", "Remise"); }, "A"},
      {"second sheet moved first",
       [](CommentExercise& ex) {
         // The comment travels with its sheet: after the move, item 1 is "remise" with I12
         // commented, so the code is empty although "facture" has no comment.
         ex.Comment("remise", "I12", "Remise");
         ex.Worksheet("Facture.xls", "remise")
             ->Move(ex.Worksheet("Facture.xls", "facture"), nullptr);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh exercise for each case keeps comments and sheet order from carrying over.
    CommentExercise ex;
    c.learner(ex);
    EXPECT_EQ(ex.Check(), c.code);
  }
}

TEST(CommentQuestionTest, TestePoint_CommentRemovedAfterSuccess_A) {
  CommentExercise ex;
  ex.Comment("facture", "I12", "Remise");
  EXPECT_EQ(ex.Check(), "");
  ex.Worksheet("Facture.xls", "facture")
      ->Range("I12")
      .As<sim::excel::SimRange>()
      ->ClearComments();
  // Success is not final: the second check reads the cell again and writes "A".
  EXPECT_EQ(ex.Check(), "A");
}

TEST(CommentQuestionTest, TestePoint_AnyFault_A) {
  // Every error of the check is the learner's missing comment, a type mismatch
  // included.
  for (const Error& e : {Error::TypeMismatch(testing::kExcelSource),
                         Error::SubscriptOutOfRange(testing::kExcelSource)}) {
    SCOPED_TRACE(e.number());
    CommentExercise ex;
    ex.Comment("facture", "I12", "Remise");
    // I12 has its comment, so "A" can come only from the forced error.
    ex.excel->instance().FailMember("Range.Comment", e);
    EXPECT_EQ(ex.Check(), "A");
  }
}

}  // namespace
}  // namespace k57260
