// Question 810: the learner records the macro "AEffacer" in "module1" of the
// exercise workbook and stops the recorder. Prepare stops a recording left
// running.
#ifndef K57260_QUESTIONS_MACRO_QUESTION_H_
#define K57260_QUESTIONS_MACRO_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// Runs the macro ("A" when it cannot be run), then presses the recorder's stop
// button: when that works the recorder was still running ("B"); when it fails
// the check succeeds.
class Question0810 final : public QuestionBase {
 public:
  Question0810();

 protected:
  void ExtraPrepareSteps() override;
  void Check() override;

 private:
  // The visibility of the "stop recording" bar read at the start of the last
  // check.
  bool bBarreVisible = false;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_MACRO_QUESTION_H_
