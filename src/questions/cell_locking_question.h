// Question 813: the learner unlocks the input cells C11:F24 of the active sheet
// while the rest of the form stays locked.
#ifndef K57260_QUESTIONS_CELL_LOCKING_QUESTION_H_
#define K57260_QUESTIONS_CELL_LOCKING_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// "A" while a cell of C11:F24 is locked; "B" when no cell of the sheet is
// locked any more or a cell of the form around the input area is unlocked;
// nothing written otherwise. Sheet protection plays no part.
class Question0813 final : public QuestionBase {
 public:
  Question0813();

 protected:
  void Check() override;

 private:
  automation::Variant Locked(const char* address);
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_CELL_LOCKING_QUESTION_H_
