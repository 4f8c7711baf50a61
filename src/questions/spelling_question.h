// Question 801: the learner corrects three labels with the spelling tools while
// Excel's custom dictionary is the exercise's own; every check sets it back to
// "PERSO.DIC" and deletes the exercise dictionary. The file functions belong to
// the platform.
#ifndef K57260_QUESTIONS_SPELLING_QUESTION_H_
#define K57260_QUESTIONS_SPELLING_QUESTION_H_

#include "questions/question_base.h"
#include "win32/files.h"

namespace k57260 {

// "B" with BravoNuance True when I14, I16 and C36 of the active sheet hold the
// corrected texts exactly; "A" at the first that does not, or when reading one
// fails.
class Question0801 final : public QuestionBase {
 public:
  explicit Question0801(win32::FileSystem& files);

 protected:
  void ExtraPrepareSteps() override;
  void Check() override;

 private:
  // The not-corrected branch, and the end of both branches: the dictionary is
  // set back and the exercise dictionary deleted, its failure ignored.
  void NonCorrige();
  void RestoreDictionary();

  win32::FileSystem& files_;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_SPELLING_QUESTION_H_
