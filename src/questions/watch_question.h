// Question 807: the learner puts cells A3 and B3 of the sheet "remise" in the
// Watch Window, and nothing else.
#ifndef K57260_QUESTIONS_WATCH_QUESTION_H_
#define K57260_QUESTIONS_WATCH_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// "A" without any watch, "B" unless there are exactly two, "C" when A3 or B3 of
// "remise" in the active workbook has none; nothing written when both are
// watched.
class Question0807 final : public QuestionBase {
 public:
  Question0807();

 protected:
  void Check() override;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_WATCH_QUESTION_H_
