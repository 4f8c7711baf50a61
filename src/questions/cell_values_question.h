// Question 821: the learner brings three entries over from the second copy of
// the invoice into D6:D8 of the first sheet, and sets the workbook to list its
// changes on a new sheet.
#ifndef K57260_QUESTIONS_CELL_VALUES_QUESTION_H_
#define K57260_QUESTIONS_CELL_VALUES_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// "B" when D6, D7 or D8 of the active workbook's first sheet differs, as text,
// from its entry; else "A" when the workbook does not list its changes on a new
// sheet; nothing written otherwise.
class Question0821 final : public QuestionBase {
 public:
  Question0821();

 protected:
  void Check() override;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_CELL_VALUES_QUESTION_H_
