// Question 816: the learner builds a custom toolbar "Facture KAP" with exactly
// two controls. Prepare removes one left from an earlier attempt.
#ifndef K57260_QUESTIONS_TOOLBAR_QUESTION_H_
#define K57260_QUESTIONS_TOOLBAR_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// "C" without the toolbar (or when its controls cannot be counted), "A" below
// two controls, "B" above; nothing written with exactly two.
class Question0816 final : public QuestionBase {
 public:
  Question0816();

 protected:
  void ExtraPrepareSteps() override;
  void Check() override;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_TOOLBAR_QUESTION_H_
