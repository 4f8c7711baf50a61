/*
 * Drives questions 811 and 812 on a simulated invoice whose picture each test reshapes as a
 * learner might. `PictureExercise` inserts the picture and starts the question; the tests then
 * change it, choose the active sheet and call `Check`. They look at the code and also at which
 * sheet and shape are left selected, since the two questions differ in where they leave the
 * learner. Calls made directly to `TestePoint` let an error come out for comparison.
 */
#include "questions/picture_questions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

// How the learner leaves the picture; by default as question 812 wants it.
struct Look {
  // Members left out of a braced list keep these values, so `{90}` changes the rotation alone and
  // the picture still has its contrast, brightness and left crop.
  double rotation = 180;
  double contrast = 0.6;
  double brightness = 0.4;
  double crop_left = 5;
  double crop_right = 0;
  double crop_top = 0;
  double crop_bottom = 0;
};

// The invoice with its logo "Picture 2" on "facture" as inserted, and a sheet
// "notes".
class PictureExercise : public Exercise {
 public:
  // The inserted width of 240 is not the one question 811 wants, so an untouched picture gives
  // "A".
  explicit PictureExercise(int32_t number) {
    auto facture = testing::Sheet("facture");
    facture.shapes.push_back(testing::Picture("Picture 2", 240, 120));
    Lay("Facture.xls", testing::Book({facture, testing::Sheet("notes")}));
    Start(number);
  }

  std::shared_ptr<sx::SimShape> Logo() {
    return Shape("Facture.xls", "facture", "Picture 2");
  }
  automation::Ref<sx::SimPictureFormat> Format() {
    return Logo()->PictureFormat().As<sx::SimPictureFormat>();
  }
  void Rework(const Look& look = {}) {
    Logo()->SetRotation(look.rotation);
    Format()->SetContrast(look.contrast);
    Format()->SetBrightness(look.brightness);
    Format()->SetCropLeft(look.crop_left);
    Format()->SetCropRight(look.crop_right);
    Format()->SetCropTop(look.crop_top);
    Format()->SetCropBottom(look.crop_bottom);
  }
  // Gives an empty string when no shape is selected on "facture", whichever sheet is active.
  std::string SelectedShape() {
    auto shape = Worksheet("Facture.xls", "facture")->selected_shape();
    return shape ? shape->Name() : "";
  }
};

TEST(PictureWidthQuestionTest, TestePoint_Sizes_Code) {
  struct Case {
    const char* name;
    std::function<void(PictureExercise&)> learner;
    std::string code;
  };
  // 189.7 and 190 lie just either side of the wanted width and both fail, as there is no
  // tolerance. The last case changes height, position and rotation to show that only the width
  // counts.
  const std::vector<Case> cases = {
      {"untouched", [](PictureExercise&) {}, "A"},
      {"189.75 wide", [](PictureExercise& ex) { ex.Logo()->SetWidth(189.75); },
       ""},
      {"189.7 wide", [](PictureExercise& ex) { ex.Logo()->SetWidth(189.7); },
       "A"},
      {"190 wide", [](PictureExercise& ex) { ex.Logo()->SetWidth(190); }, "A"},
      {"189.75 wide, moved, taller and turned",
       [](PictureExercise& ex) {
         ex.Logo()->SetWidth(189.75);
         ex.Logo()->SetHeight(300);
         ex.Logo()->SetLeft(12);
         ex.Logo()->SetRotation(45);
       },
       ""},
  };
  for (const Case& c : cases) {
    // Starting from either sheet must end on that same sheet, whatever the code.
    for (const char* learner_sheet : {"facture", "notes"}) {
      SCOPED_TRACE(std::string(c.name) + " on " + learner_sheet);
      PictureExercise ex(811);
      c.learner(ex);
      ex.GoTo("Facture.xls", learner_sheet);
      EXPECT_EQ(ex.Check(), c.code);
      EXPECT_EQ(ex.ActiveSheetName(), learner_sheet);
      // The selection belongs to the sheet, so the picture remains selected on "facture" even when
      // "notes" is active again.
      EXPECT_EQ(ex.SelectedShape(), "Picture 2");
    }
  }
}

// Only the picture in Copie.xls has the wanted width; the one in Facture.xls is still 240 wide and
// would give "A". An empty code therefore proves that the active workbook was used.
TEST(PictureWidthQuestionTest, TestePoint_OtherWorkbookActive_LookedForThere) {
  PictureExercise ex(811);
  auto facture = testing::Sheet("facture");
  facture.shapes.push_back(testing::Picture("Picture 2", 189.75, 100));
  ex.Lay("Copie.xls", testing::Book({testing::Sheet("résumé"), facture}));
  ex.excel->Workbooks()->Open(ex.Folder() + "Copie.xls");
  EXPECT_EQ(ex.Check(), "");
  EXPECT_EQ(ex.ActiveWorkbookName(), "Copie.xls");
  EXPECT_EQ(ex.ActiveSheetName(), "résumé");
}

// "facture" is selected before the picture is looked up by name. The look-up then fails, so the
// step back to "notes" is never reached.
TEST(PictureWidthQuestionTest,
     TestePoint_PictureRenamed_ReraisedAndFactureLeftActive) {
  PictureExercise ex(811);
  ex.Logo()->SetName("Logo");
  ex.GoTo("Facture.xls", "notes");
  const Error missing(automation::errors::kInvalidArg, testing::kExcelSource,
                      "The item with the specified name wasn't found.");
  automation::ExpectRaises([&] { ex.question->TestePoint(); },
                           testing::Reraised(missing, 811, "TestePoint"));
  EXPECT_EQ(ex.ActiveSheetName(), "facture");
}

// Question 811 has no handler of its own, so the error goes to the common frame, which turns a
// type mismatch into "AA".
TEST(PictureWidthQuestionTest, TestePoint_TypeMismatchReadingWidth_AA) {
  PictureExercise ex(811);
  ex.excel->instance().FailMember("ShapeRange.Width",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "AA");
}

// Where a look has several faults, the first in the check's order wins: the untouched picture
// fails all four tests but gives "A", and once turned by 180 it gives "B".
TEST(PictureFormatQuestionTest, TestePoint_Pictures_FirstFault) {
  struct Case {
    const char* name;
    Look look;
    std::string code;
  };
  // Each look: rotation, contrast, brightness, then the crops left, right, top,
  // bottom.
  const std::vector<Case> cases = {
      {"untouched", {0, 0.5, 0.5, 0}, "A"},
      {"reworked", {}, ""},
      {"turned only, contrast and brightness neutral", {180, 0.5, 0.5, 0}, "B"},
      {"turned by 90", {90}, "A"},
      {"turned by 270", {270}, "A"},
      {"contrast neutral", {180, 0.5}, "B"},
      {"contrast lowered", {180, 0.3}, ""},
      {"brightness neutral", {180, 0.6, 0.5}, "C"},
      {"brightness raised", {180, 0.6, 0.9}, ""},
      {"not cropped", {180, 0.6, 0.4, 0}, "D"},
      {"cropped on the right only", {180, 0.6, 0.4, 0, 2.5}, ""},
      {"cropped at the top only", {180, 0.6, 0.4, 0, 0, 1}, ""},
      {"cropped at the bottom only", {180, 0.6, 0.4, 0, 0, 0, 30}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new exercise for each look, because a code written by one check would still be there after
    // the next.
    PictureExercise ex(812);
    ex.Rework(c.look);
    ex.GoTo("Facture.xls", "notes");
    EXPECT_EQ(ex.Check(), c.code);
    // After a fault the learner's sheet is back; after success the picture
    // stays selected on "facture".
    EXPECT_EQ(ex.ActiveSheetName(), c.code.empty() ? "facture" : "notes");
    EXPECT_EQ(ex.SelectedShape(), "Picture 2");
  }
}

TEST(PictureFormatQuestionTest,
     TestePoint_PictureMissing_ReraisedAndFactureLeftActive) {
  PictureExercise ex(812);
  ex.Logo()->Delete();
  ex.GoTo("Facture.xls", "notes");
  const Error missing(automation::errors::kInvalidArg, testing::kExcelSource,
                      "The item with the specified name wasn't found.");
  automation::ExpectRaises([&] { ex.question->TestePoint(); },
                           testing::Reraised(missing, 812, "TestePoint"));
  EXPECT_EQ(ex.ActiveSheetName(), "facture");
}

// The corrected picture passes, but a passing check writes no code, so the "A" of the first check
// remains.
TEST(PictureFormatQuestionTest,
     TestePoint_EarlierFaultCorrected_EarlierCodeKept) {
  PictureExercise ex(812);
  EXPECT_EQ(ex.Check(), "A");
  ex.Rework();
  EXPECT_EQ(ex.Check(), "A");
}

// The bottom crop is the last property read, so the picture must be reworked to get past the
// earlier tests. The left crop of 5 already settles the answer, yet the fault still shows, because
// all four sides are read before they are compared.
TEST(PictureFormatQuestionTest, TestePoint_FaultReadingACrop_CommonHandler) {
  for (const Error& fault : testing::Faults()) {
    SCOPED_TRACE(fault.number());
    PictureExercise ex(812);
    ex.Rework();
    ex.excel->instance().FailMember("PictureFormat.CropBottom", fault);
    testing::ExpectCommonHandler(ex, fault);
  }
}

}  // namespace
}  // namespace k57260
