/*
 * Checks the picture on the invoice through Excel's selection: `SelectPicture` notes the active
 * sheet and selects the picture, `Selected` reads its properties, and `SelectLearnerSheet` goes
 * back. The selection is the state these steps share, so nothing may select something else between
 * them. An error on the way skips the return and leaves "facture" active.
 */
#include "questions/picture_questions.h"

#include <array>

#include "automation/variant.h"
#include "excel/shapes.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace k57260 {

namespace {

constexpr char kSheet[] = "facture";
constexpr char kPicture[] = "Picture 2";
// Compared for exact equality, which works because 189.75 is 759/4 and has an exact binary form;
// 189.7 would not.
constexpr double kWidth = 189.75;
constexpr double kRotation = 180;
constexpr double kNeutral = 0.5;
constexpr int16_t kNotCropped = 0;

}  // namespace

std::string PictureQuestion::SelectPicture() {
  // Read before the selection below changes the active sheet.
  std::string learner_sheet =
      oApplication->App()->ActiveWorkbook()->ActiveSheet()->Name();
  // Excel can select a shape only on the active sheet, so the sheet comes first.
  oApplication->App()->ActiveWorkbook()->Sheets()->Item(kSheet)->Select();
  oApplication->App()
      ->ActiveWorkbook()
      ->Sheets()
      ->Item(kSheet)
      ->Shapes()
      ->Item(kPicture)
      ->Select();
  return learner_sheet;
}

void PictureQuestion::SelectLearnerSheet(const std::string& name) {
  oApplication->App()->ActiveWorkbook()->Sheets()->Item(name)->Select();
}

// Meaningful only after `SelectPicture`, while the picture is still the selection.
automation::Ref<excel::ShapeRange> PictureQuestion::Selected() {
  return oApplication->App()->Selection()->ShapeRange();
}

Question0811::Question0811()
    : PictureQuestion("Question0811", {{"05726811.xls", "Facture.xls"}}) {}

void Question0811::Check() {
  const std::string learner_sheet = SelectPicture();
  if (Selected()->Width() != kWidth) CauseErreur_ = "A";
  SelectLearnerSheet(learner_sheet);
}

Question0812::Question0812()
    : PictureQuestion("Question0812", {{"05726812.xls", "Facture.xls"}}) {}

void Question0812::Check() {
  const std::string learner_sheet = SelectPicture();
  // Writes the code before going back to the learner's sheet. Each caller returns at once, so a
  // later test cannot replace the first code.
  auto fault = [&](const char* code) {
    CauseErreur_ = code;
    SelectLearnerSheet(learner_sheet);
  };
  if (Selected()->Rotation() != kRotation) return fault("A");
  if (Selected()->PictureFormat()->Contrast() == kNeutral) return fault("B");
  if (Selected()->PictureFormat()->Brightness() == kNeutral) return fault("C");

  // The selection is fetched four times, then all four sides are read and
  // compared; the combination counts only when it is True (Null is not).
  std::array<automation::Ref<excel::ShapeRange>, 4> selected = {
      Selected(), Selected(), Selected(), Selected()};
  const float left = selected[0]->PictureFormat()->CropLeft();
  const float right = selected[1]->PictureFormat()->CropRight();
  const float top = selected[2]->PictureFormat()->CropTop();
  const float bottom = selected[3]->PictureFormat()->CropBottom();
  using automation::And;
  using automation::Equal;
  // True only when all four sides are 0. With a right crop of 2.5 and the others 0, the second
  // comparison is false, which makes the whole combination false and the picture counts as
  // cropped.
  const automation::Variant not_cropped =
      And(And(And(Equal(left, kNotCropped), Equal(right, kNotCropped)),
              Equal(top, kNotCropped)),
          Equal(bottom, kNotCropped));
  if (automation::IsTrue(not_cropped)) return fault("D");
  // Deliberately no return to the learner's sheet after success: the picture
  // stays selected on "facture".
}

}  // namespace k57260
