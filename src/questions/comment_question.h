// Question 809: the learner attaches a comment to cell I12 of the first sheet.
#ifndef K57260_QUESTIONS_COMMENT_QUESTION_H_
#define K57260_QUESTIONS_COMMENT_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// "A" when I12 of the active workbook's first sheet has no comment (or cannot
// be read); nothing written when it has one, whatever its text.
class Question0809 final : public QuestionBase {
 public:
  Question0809();

 protected:
  void Check() override;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_COMMENT_QUESTION_H_
