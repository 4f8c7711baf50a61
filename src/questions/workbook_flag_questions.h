// Questions 814 and 819: one Boolean of the active workbook must be True — its
// password flag for 814, its shared-editing flag for 819.
#ifndef K57260_QUESTIONS_WORKBOOK_FLAG_QUESTIONS_H_
#define K57260_QUESTIONS_WORKBOOK_FLAG_QUESTIONS_H_

#include <initializer_list>
#include <string>

#include "excel/workbook.h"
#include "questions/question_base.h"

namespace k57260 {

// "A" when the flag of the active workbook is False; nothing written when it is
// True.
class WorkbookFlagQuestion : public QuestionBase {
 protected:
  using Flag = bool (excel::Workbook::*)();
  WorkbookFlagQuestion(std::string classe,
                       std::initializer_list<Fichier> fichiers, Flag flag);

  void Check() override;

 private:
  Flag flag_;
};

// The workbook has a password.
class Question0814 final : public WorkbookFlagQuestion {
 public:
  Question0814();
};

// The workbook is shared between several users.
class Question0819 final : public WorkbookFlagQuestion {
 public:
  Question0819();
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_WORKBOOK_FLAG_QUESTIONS_H_
