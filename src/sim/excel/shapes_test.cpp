/*
 * Exercises the simulated sheet shapes through the object model: tick values, lookup by name or
 * index, selection, picture settings, the naming of added shapes, and deletion. The tests share a
 * fixture that opens one workbook, with a rectangle and a picture on the first sheet and three
 * check boxes on the second. Reads mostly go through the xl interfaces, while changes go through
 * the Sim classes reached with As<>. A shape can only be selected once its sheet is active, so the
 * tests select sheet first, then shape.
 */
#include "sim/excel/shapes.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::Excel1004;
using testing::ExcelNumber;
using testing::ExcelTest;
namespace errors = automation::errors;

// Gives each shape the same 100 by 50 size, which the size checks rely on. Only a picture gets
// PictureSettings; their absence on other kinds is what makes PictureFormat raise for a rectangle.
ShapeData Shape(std::string name, ShapeKind kind) {
  ShapeData shape;
  shape.name = std::move(name);
  shape.kind = kind;
  shape.width = 100;
  shape.height = 50;
  if (kind == ShapeKind::kPicture) shape.picture = PictureSettings{};
  return shape;
}

class ExcelShapesTest : public ExcelTest {
 protected:
  void SetUp() override {
    WorkbookData data =
        testing::Book({testing::Sheet("facture"), testing::Sheet("réponses")});
    // The order and number of shapes matter: index 2 must be the second check box, and two shapes
    // here mean that the next one added is numbered 3.
    data.sheets[0].shapes = {Shape("Rectangle 1", ShapeKind::kRectangle),
                             Shape("Picture 2", ShapeKind::kPicture)};
    data.sheets[1].shapes = {Shape("Case à cocher 1", ShapeKind::kCheckBox),
                             Shape("Case à cocher 2", ShapeKind::kCheckBox),
                             Shape("Case à cocher 3", ShapeKind::kCheckBox)};
    Open("Facture.xls", std::move(data));
  }
  // Goes through the active workbook, so a test that opened another book would look the sheet up
  // there.
  Ref<xl::Worksheet> Sheet(const std::string& name) {
    return app_->ActiveWorkbook()->Sheets()->Item(Variant(name));
  }
  // Selects the shape on its sheet, as the checks do, and returns the
  // selection.
  Ref<xl::Selection> Select(const std::string& sheet,
                            const std::string& shape) {
    // Without this step the shape's own Select raises, as Select_SheetNotActive_Refused checks.
    Sheet(sheet)->Select();
    Sheet(sheet)->Shapes()->Item(Variant(shape))->Select();
    return app_->Selection();
  }
};

TEST_F(ExcelShapesTest, CheckBoxes_ThreeStates_ReadThroughTheSelection) {
  struct Case {
    Variant set;
    int32_t value;
  };
  // Booleans and numbers are both accepted and end as one of three constants: True gives xlOn, 0
  // gives xlOff and 2.0 gives xlMixed.
  const Case cases[] = {
      {Variant(int32_t{xl::xlOn}), xl::xlOn},
      {Variant(int32_t{xl::xlOff}), xl::xlOff},
      {Variant(int32_t{xl::xlMixed}), xl::xlMixed},
      {Variant(true), xl::xlOn},
      {Variant(false), xl::xlOff},
      {Variant(int32_t{0}), xl::xlOff},
      {Variant(2.0), xl::xlMixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::DebugString(c.set));
    auto box = Sheet("réponses")
                   ->Shapes()
                   ->Item(Variant("Case à cocher 2"))
                   .As<SimShape>();
    box->ControlFormat().As<SimControlFormat>()->SetValue(c.set);
    // The value is written through the control format and read through the selection, then through
    // the control format again, which shows that both look at the same state.
    Variant read = Select("réponses", "Case à cocher 2")->Value();
    EXPECT_EQ(read, Variant(c.value));  // a Long
    EXPECT_EQ(box->ControlFormat().As<SimControlFormat>()->Value(), c.value);
  }
  // The integer -1 is refused although True is accepted, so the variant's type counts and not just
  // its numeric value.
  for (Variant bad :
       {Variant(int32_t{3}), Variant(int32_t{-1}), Variant("oui")}) {
    SCOPED_TRACE(automation::DebugString(bad));
    ExpectRaises(
        [&] {
          Select("réponses", "Case à cocher 1")
              .As<SimDrawingSelection>()
              ->SetValue(bad);
        },
        Excel1004("Unable to set the Value property of the CheckBox class"));
  }
}

TEST_F(ExcelShapesTest, CheckBoxes_ProtectedSheet_StillTicked) {
  // Protection blocks adding a control but not ticking an existing one; the two halves of this
  // test hold that line.
  Sheet("réponses")->Protect();
  Select("réponses", "Case à cocher 3")
      .As<SimDrawingSelection>()
      ->SetValue(Variant(int32_t{1}));
  EXPECT_EQ(app_->Selection()->Value(), Variant(int32_t{xl::xlOn}));
  ExpectRaises(
      [&] {
        Sheet("réponses")
            ->Shapes()
            .As<SimShapes>()
            ->AddFormControl(xl::xlCheckBox, 0, 0, 10, 10);
      },
      Excel1004("Method 'AddFormControl' of object 'Shapes' failed"));
}

TEST_F(ExcelShapesTest, Item_MissingNameOrIndex_InvalidArgument) {
  Ref<xl::Shapes> shapes = Sheet("réponses")->Shapes();
  EXPECT_EQ(shapes->Count(), 3);
  // Positions start at 1 and may come as a 16-bit integer. Names match without regard to case,
  // accented letters included.
  EXPECT_EQ(shapes->Item(Variant(int16_t{2}))->Name(), "Case à cocher 2");
  EXPECT_EQ(shapes->Item(Variant("CASE À COCHER 3"))->Name(),
            "Case à cocher 3");
  const Error missing_name(errors::kInvalidArg, "Microsoft Office Excel",
                           "The item with the specified name wasn't found.");
  const Error missing_index(
      errors::kInvalidArg, "Microsoft Office Excel",
      "The index into the specified collection is out of bounds.");
  // A longer name, a bare prefix, a name without its accent and an empty name must miss: there is
  // no partial or accent-blind match.
  for (std::string name :
       {"Case à cocher 4", "Case à cocher", "Case a cocher 1", ""}) {
    SCOPED_TRACE(name);
    ExpectRaises([&] { shapes->Item(Variant(name)); }, missing_name);
  }
  // With three shapes the valid positions are 1 to 3, so 0 and 4 test the two edges.
  for (int32_t index : {0, 4, -1}) {
    SCOPED_TRACE(index);
    ExpectRaises([&] { shapes->Item(Variant(index)); }, missing_index);
  }
}

TEST_F(ExcelShapesTest, Select_SheetNotActive_Refused) {
  ExpectRaises([&] { Sheet("réponses")->Shapes()->Item(Variant(1))->Select(); },
               Excel1004("Select method of Shape class failed"));
  EXPECT_TRUE(app_->Selection().As<xl::Range>());  // cells stay selected
}

TEST_F(ExcelShapesTest, Selection_Picture_ShapeRangeButNoValue) {
  Ref<xl::Selection> selection = Select("facture", "Picture 2");
  // A picture can be selected but holds no value, so Value fails while ShapeRange on the same
  // selection works.
  ExpectRaises([&] { selection->Value(); }, ExcelNumber(errors::kNotSupported));
  Ref<xl::ShapeRange> range = selection->ShapeRange();
  EXPECT_EQ(range->Width(), 100.0f);
  EXPECT_EQ(range->Rotation(), 0.0f);
  Ref<xl::PictureFormat> format = range->PictureFormat();
  EXPECT_EQ(format->Contrast(), 0.5f);
  EXPECT_EQ(format->Brightness(), 0.5f);
  EXPECT_EQ(format->CropLeft(), 0.0f);
  EXPECT_EQ(format->CropRight(), 0.0f);
  EXPECT_EQ(format->CropTop(), 0.0f);
  EXPECT_EQ(format->CropBottom(), 0.0f);
  // A rectangle has a shape range but no picture settings; a range has neither.
  ExpectRaises(
      [&] { Select("facture", "Rectangle 1")->ShapeRange()->PictureFormat(); },
      ExcelNumber(errors::kNotSupported));
  // Selecting cells replaces the shape selection, so ShapeRange has nothing to return.
  app_->Range("A1")->Select();
  ExpectRaises([&] { app_->Selection()->ShapeRange(); },
               ExcelNumber(errors::kNotSupported));
}

TEST_F(ExcelShapesTest, Picture_LearnerSettings_ReadBackInTheirUnits) {
  auto range = Select("facture", "Picture 2")->ShapeRange().As<SimShapeRange>();
  // 189.75 is exact in binary, so the float read back can be compared as a double without a
  // tolerance.
  range->SetWidth(189.75);
  EXPECT_EQ(static_cast<double>(range->Width()), 189.75);
  EXPECT_EQ(range->Height(), 50.0f);  // aspect ratio not locked
  // The lock keeps the ratio at the moment of each change: doubling the width from 189.75 to 379.5
  // doubles the height from 50 to 100, and halving the height brings the width back.
  range->SetLockAspectRatio(true);
  range->SetWidth(379.5);
  EXPECT_EQ(range->Height(), 100.0f);
  range->SetHeight(50);
  EXPECT_EQ(static_cast<double>(range->Width()), 189.75);

  struct Rotation {
    double set;
    float read;
  };
  // Angles read back as whole degrees from 0 up to but not including 360: -90 becomes 270, 540
  // becomes 180, 89.6 rounds to 90, and 359.7 rounds to a full turn and reads 0.
  for (Rotation r : {Rotation{180, 180}, Rotation{-90, 270}, Rotation{540, 180},
                     Rotation{89.6, 90}, Rotation{359.7, 0}}) {
    SCOPED_TRACE(r.set);
    range->SetRotation(r.set);
    EXPECT_EQ(range->Rotation(), r.read);
  }

  range->SetRotation(90);
  // 90 + 300 = 390, which wraps to 30.
  range->IncrementRotation(300);
  EXPECT_EQ(range->Rotation(), 30.0f);

  auto format = range->PictureFormat().As<SimPictureFormat>();
  // The picture starts at 0.5, so this step would reach 1.25 and is cut to 1. Increments are
  // clamped, whereas the setters below refuse a value outside the range.
  format->IncrementContrast(0.75);
  EXPECT_EQ(format->Contrast(), 1.0f);  // kept within 0 to 1
  format->IncrementBrightness(-0.25);
  EXPECT_EQ(format->Brightness(), 0.25f);
  format->SetContrast(0.7);
  format->SetBrightness(0.3);
  format->SetCropLeft(12.5);
  EXPECT_EQ(format->Contrast(), 0.7f);
  EXPECT_EQ(format->Brightness(), 0.3f);
  EXPECT_EQ(format->CropLeft(), 12.5f);
  EXPECT_EQ(format->CropRight(), 0.0f);
  const Error out_of_range(errors::kInvalidArg, "Microsoft Office Excel",
                           "The specified value is out of range.");
  ExpectRaises([&] { format->SetContrast(1.5); }, out_of_range);
  ExpectRaises([&] { format->SetBrightness(-0.1); }, out_of_range);
  ExpectRaises([&] { format->SetCropTop(-1); }, out_of_range);
  ExpectRaises([&] { range->SetWidth(-1); }, out_of_range);
  // A refused value leaves the earlier setting in place.
  EXPECT_EQ(format->Contrast(), 0.7f);

  // The range and format handles were taken before the protection, so the check has to happen on
  // each write and not when the handle is made.
  Sheet("facture")->Protect();
  ExpectRaises(
      [&] { range->SetWidth(10); },
      Excel1004("Unable to set the Width property of the ShapeRange class"));
  ExpectRaises(
      [&] { format->SetContrast(0.2); },
      Excel1004(
          "Unable to set the Contrast property of the PictureFormat class"));
}

TEST_F(ExcelShapesTest, Add_NewShapes_NamedAfterKindAndNextNumber) {
  // One counter per sheet serves every kind of shape: the names run 3, 4, 5, 6 whatever the
  // prefix.
  auto shapes = Sheet("facture")->Shapes().As<SimShapes>();
  EXPECT_EQ(shapes->AddPicture("logo.png", 0, 0, 40, 20)->Name(), "Image 3");
  EXPECT_EQ(shapes->AddFormControl(xl::xlCheckBox, 0, 0, 40, 20)->Name(),
            "Case à cocher 4");
  EXPECT_EQ(shapes->AddShape(1, 0, 0, 40, 20)->Name(), "Rectangle 5");
  EXPECT_EQ(shapes->AddFormControl(xl::xlLabel, 0, 0, 40, 20)->Name(),
            "Étiquette 6");
  shapes->Item(Variant("Rectangle 5")).As<SimShape>()->Delete();
  EXPECT_EQ(shapes->AddTextbox(0, 0, 40, 20)->Name(),
            "ZoneTexte 7");  // numbers are not reused
  // Two original shapes plus five added, less the deleted rectangle. The other sheet keeps its own
  // counter, so its fourth shape is again number 4.
  EXPECT_EQ(shapes->Count(), 6);
  EXPECT_EQ(Sheet("réponses")
                ->Shapes()
                .As<SimShapes>()
                ->AddFormControl(xl::xlCheckBox, 0, 0, 9, 9)
                ->Name(),
            "Case à cocher 4");
  ExpectRaises([&] { shapes->AddFormControl(xl::xlOptionButton, 0, 0, 9, 9); },
               Excel1004("Method 'AddFormControl' of object 'Shapes' failed"));
  ExpectRaises([&] { shapes->AddShape(99, 0, 0, 9, 9); },
               Excel1004("Method 'AddShape' of object 'Shapes' failed"));
}

TEST_F(ExcelShapesTest,
       Delete_SelectedShape_SelectionBackToCellsAndHandleDead) {
  // Two handles to the same shape, one through the selection and one through the collection; after
  // the deletion both must raise.
  Ref<xl::Selection> selection = Select("réponses", "Case à cocher 1");
  auto box = Sheet("réponses")->Shapes()->Item(Variant(1)).As<SimShape>();
  box->Delete();
  EXPECT_EQ(Sheet("réponses")->Shapes()->Count(), 2);
  EXPECT_TRUE(app_->Selection().As<xl::Range>());
  const Error deleted(-2147221080, "Microsoft Office Excel",
                      "Automation error");
  ExpectRaises([&] { box->Name(); }, deleted);
  ExpectRaises([&] { selection->Value(); }, deleted);
  // A renamed picture is found under its new name only.
  auto picture =
      Sheet("facture")->Shapes()->Item(Variant("Picture 2")).As<SimShape>();
  picture->SetName("Photo");
  ExpectRaises([&] { Sheet("facture")->Shapes()->Item(Variant("Picture 2")); },
               Error(errors::kInvalidArg, "Microsoft Office Excel",
                     "The item with the specified name wasn't found."));
}

}  // namespace
}  // namespace sim::excel
