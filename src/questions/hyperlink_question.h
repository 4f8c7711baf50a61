// Question 808: the learner puts in A17 of the second sheet a hyperlink to
// "Rappel.doc" with a screen tip. Prepare and Fermer close that document in a
// running word processor, which is never started; the running-object services
// belong to the platform.
#ifndef K57260_QUESTIONS_HYPERLINK_QUESTION_H_
#define K57260_QUESTIONS_HYPERLINK_QUESTION_H_

#include "automation/object_services.h"
#include "questions/question_base.h"
#include "word/word.h"

namespace k57260 {

// "C" when the hyperlink cannot be read, "A" when its address is not
// "rappel.doc" in any letter case, "B" without a screen tip; nothing written
// otherwise.
class Question0808 final : public QuestionBase {
 public:
  explicit Question0808(automation::ObjectServices& objects);

 protected:
  void ExtraPrepareSteps() override;
  void Check() override;
  void ExtraFermerSteps() override;

 private:
  // Attaches to a running Word and closes "rappel.doc" and its owner file,
  // saving changes; every failure is ignored.
  void CloseWordDocument();

  automation::ObjectServices& objects_;
  // Kept by Fermer; released with the question object.
  automation::Ref<word::Application> oWord;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_HYPERLINK_QUESTION_H_
