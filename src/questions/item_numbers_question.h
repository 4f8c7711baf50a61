// Question 802: the learner replaces the item numbers of C11:C14 and the header
// of D11 on the first sheet with labels that do not use the word "article".
#ifndef K57260_QUESTIONS_ITEM_NUMBERS_QUESTION_H_
#define K57260_QUESTIONS_ITEM_NUMBERS_QUESTION_H_

#include <string>

#include "questions/question_base.h"

namespace k57260 {

// "A" while an old label is left or "article" stands in the header or at the
// start of an item; otherwise "B" with BravoNuance True. The learner's sheet is
// active again after.
class Question0802 final : public QuestionBase {
 public:
  Question0802();

 protected:
  void Check() override;

 private:
  // The comparisons and the return to the learner's sheet.
  void Compare(const std::string& learner_sheet);
  // The three refusals, each reading its cells of the first sheet.
  bool OldLabelLeft();
  bool WordInHeader();
  bool WordStartsAnItem();
  // The displayed text of a cell of the first sheet.
  std::string FirstSheetText(const char* cell);
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_ITEM_NUMBERS_QUESTION_H_
