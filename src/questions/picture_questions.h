// Questions 811 and 812: the learner reworks the picture "Picture 2" on the
// sheet "facture": its width for 811; its rotation, contrast, brightness and
// crop for 812.
#ifndef K57260_QUESTIONS_PICTURE_QUESTIONS_H_
#define K57260_QUESTIONS_PICTURE_QUESTIONS_H_

#include <string>

#include "questions/question_base.h"

namespace k57260 {

// Selects the sheet "facture" of the active workbook and the picture on it,
// remembering the learner's sheet first.
class PictureQuestion : public QuestionBase {
 protected:
  using QuestionBase::QuestionBase;

  // Returns the name of the learner's sheet.
  std::string SelectPicture();
  // Selects the learner's sheet again in the active workbook.
  void SelectLearnerSheet(const std::string& name);
  // The selection's shape range, read afresh.
  automation::Ref<excel::ShapeRange> Selected();
};

// "A" unless the picture is exactly 189.75 points wide; the learner's sheet is
// active again after.
class Question0811 final : public PictureQuestion {
 public:
  Question0811();

 protected:
  void Check() override;
};

// The first fault in this order: "A" not turned by 180 degrees, "B" contrast
// left neutral, "C" brightness left neutral, "D" not cropped. After a fault the
// learner's sheet is active again; after success the picture stays selected on
// "facture".
class Question0812 final : public PictureQuestion {
 public:
  Question0812();

 protected:
  void Check() override;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_PICTURE_QUESTIONS_H_
