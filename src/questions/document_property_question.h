// Question 818: the learner adds to the workbook a custom document property
// "approuvé" of the Yes-or-no type, with the workbook's structure left
// unprotected.
#ifndef K57260_QUESTIONS_DOCUMENT_PROPERTY_QUESTION_H_
#define K57260_QUESTIONS_DOCUMENT_PROPERTY_QUESTION_H_

#include "questions/question_base.h"

namespace k57260 {

// The first fault in this order: "A" structure protected, "B" no custom
// property at all, "C" none named "approuvé" in any letter case, "D" the last
// so named not Yes-or-no.
class Question0818 final : public QuestionBase {
 public:
  Question0818();

 protected:
  void Check() override;

 private:
  // The active workbook's custom properties, read afresh.
  automation::Ref<excel::CustomDocumentProperties> Properties();
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_DOCUMENT_PROPERTY_QUESTION_H_
