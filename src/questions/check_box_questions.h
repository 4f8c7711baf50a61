// The nine multiple-choice questions answered by ticking form check boxes on an
// answer sheet of the exercise: one checking algorithm, driven by each class's
// answer data.
#ifndef K57260_QUESTIONS_CHECK_BOX_QUESTIONS_H_
#define K57260_QUESTIONS_CHECK_BOX_QUESTIONS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "questions/question_base.h"

namespace k57260 {

// Where a question's boxes live and which combination is right.
struct CheckBoxAnswer {
  // The answer workbook by name; none: the workbook active when the check
  // starts.
  std::optional<std::string> workbook;
  std::string sheet;
  // The expected state of boxes 1 to n, xlOn or xlOff.
  std::vector<int32_t> expected;
};

// Reads boxes "Case à cocher 1" … n of the answer sheet, unprotecting it first
// and protecting it again after, puts the learner's sheet (and workbook) back,
// and writes "A" when no box is ticked, "B" for any other wrong combination,
// nothing when it is right.
class CheckBoxQuestion : public QuestionBase {
 protected:
  CheckBoxQuestion(std::string classe, std::initializer_list<Fichier> fichiers,
                   CheckBoxAnswer answer);

  void Check() override;

 private:
  // The answer workbook, looked up afresh at each use.
  automation::Ref<excel::Workbook> AnswerWorkbook();

  CheckBoxAnswer answer_;
};

// Four boxes; Prepare also docks the task pane at the right and hides it.
class Question0803 final : public CheckBoxQuestion {
 public:
  Question0803();

 protected:
  void ExtraPrepareSteps() override;
};

class Question0804 final : public CheckBoxQuestion {
 public:
  Question0804();
};

class Question0805 final : public CheckBoxQuestion {
 public:
  Question0805();
};

class Question0806 final : public CheckBoxQuestion {
 public:
  Question0806();
};

class Question0815 final : public CheckBoxQuestion {
 public:
  Question0815();
};

class Question0817 final : public CheckBoxQuestion {
 public:
  Question0817();
};

// The boxes live in a second workbook, "Réponses.xls", which Prepare opens in
// front.
class Question0820 final : public CheckBoxQuestion {
 public:
  Question0820();

 protected:
  void ExtraPrepareSteps() override;
};

class Question0822 final : public CheckBoxQuestion {
 public:
  Question0822();
};

// The exercise workbook is "Finance.xls".
class Question0823 final : public CheckBoxQuestion {
 public:
  Question0823();
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_CHECK_BOX_QUESTIONS_H_
