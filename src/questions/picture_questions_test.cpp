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

// The invoice with its logo "Picture 2" on "facture" as inserted, and a sheet
// "notes".
class PictureExercise : public Exercise {
 public:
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
  // The picture as question 812 wants it.
  void Rework() {
    Logo()->SetRotation(180);
    Format()->SetContrast(0.6);
    Format()->SetBrightness(0.4);
    Format()->SetCropLeft(5);
  }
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
    for (const char* learner_sheet : {"facture", "notes"}) {
      SCOPED_TRACE(std::string(c.name) + " on " + learner_sheet);
      PictureExercise ex(811);
      c.learner(ex);
      ex.GoTo("Facture.xls", learner_sheet);
      EXPECT_EQ(ex.Check(), c.code);
      EXPECT_EQ(ex.ActiveSheetName(), learner_sheet);
      EXPECT_EQ(ex.SelectedShape(), "Picture 2");
    }
  }
}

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

TEST(PictureWidthQuestionTest, TestePoint_TypeMismatchReadingWidth_AA) {
  PictureExercise ex(811);
  ex.excel->instance().FailMember("ShapeRange.Width",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "AA");
}

TEST(PictureFormatQuestionTest, TestePoint_Pictures_FirstFault) {
  struct Case {
    const char* name;
    std::function<void(PictureExercise&)> learner;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"untouched", [](PictureExercise&) {}, "A"},
      {"reworked", [](PictureExercise& ex) { ex.Rework(); }, ""},
      {"turned only, contrast and brightness neutral",
       [](PictureExercise& ex) { ex.Logo()->SetRotation(180); }, "B"},
      {"turned by 90",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Logo()->SetRotation(90);
       },
       "A"},
      {"turned by 270",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Logo()->SetRotation(270);
       },
       "A"},
      {"contrast neutral",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetContrast(0.5);
       },
       "B"},
      {"contrast lowered",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetContrast(0.3);
       },
       ""},
      {"brightness neutral",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetBrightness(0.5);
       },
       "C"},
      {"brightness raised",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetBrightness(0.9);
       },
       ""},
      {"not cropped",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetCropLeft(0);
       },
       "D"},
      {"cropped on the right only",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetCropLeft(0);
         ex.Format()->SetCropRight(2.5);
       },
       ""},
      {"cropped at the top only",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetCropLeft(0);
         ex.Format()->SetCropTop(1);
       },
       ""},
      {"cropped at the bottom only",
       [](PictureExercise& ex) {
         ex.Rework();
         ex.Format()->SetCropLeft(0);
         ex.Format()->SetCropBottom(30);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureExercise ex(812);
    c.learner(ex);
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

TEST(PictureFormatQuestionTest,
     TestePoint_EarlierFaultCorrected_EarlierCodeKept) {
  PictureExercise ex(812);
  EXPECT_EQ(ex.Check(), "A");
  ex.Rework();
  EXPECT_EQ(ex.Check(), "A");
}

TEST(PictureFormatQuestionTest, TestePoint_FaultReadingACrop_AAOrReraised) {
  struct Case {
    Error error;
    bool aa;
  };
  const std::vector<Case> cases = {
      {Error::Overflow(testing::kExcelSource), true},
      {Error::ObjectNotSet(testing::kExcelSource), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.number());
    PictureExercise ex(812);
    ex.Rework();
    ex.excel->instance().FailMember("PictureFormat.CropBottom", c.error);
    if (c.aa) {
      EXPECT_EQ(ex.Check(), "AA");
    } else {
      automation::ExpectRaises([&] { ex.question->TestePoint(); },
                               testing::Reraised(c.error, 812, "TestePoint"));
    }
  }
}

}  // namespace
}  // namespace k57260
