// Late binding of the simulated spreadsheet: the members by their object-model
// names, with positional and named arguments, as macros and scenario files call
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::Argument;
using automation::CallKind;
using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::ExcelNumber;
using testing::ExcelTest;
namespace errors = automation::errors;

// Gives each test an open Facture.xls with two sheets: "facture" holds a picture and "réponses" a
// check box. Get, Do and Put wrap Invoke for property reads, method calls and property writes, and
// their results can be nested like a chain of members in a macro.
class ExcelDispatchTest : public ExcelTest {
 protected:
  void SetUp() override {
    WorkbookData data =
        testing::Book({testing::Sheet("facture"), testing::Sheet("réponses")});
    ShapeData box;
    box.name = "Case à cocher 1";
    box.kind = ShapeKind::kCheckBox;
    ShapeData picture;
    picture.name = "Picture 2";
    picture.kind = ShapeKind::kPicture;
    // The 2:1 proportion matters: the picture test works out its expected height from it.
    picture.width = 100;
    picture.height = 50;
    picture.picture = PictureSettings{};
    // Shapes have to be in place before Open, which takes the workbook data by move.
    data.sheets[0].shapes = {picture};
    data.sheets[1].shapes = {box};
    Open("Facture.xls", std::move(data));
  }

  // A late-bound call on the object a Variant holds.
  static Variant Call(const Variant& target, std::string_view name,
                      CallKind kind, std::vector<Argument> args = {}) {
    // A plain value and an object Variant holding null both raise "object required". A chain that
    // goes on from an empty Find result therefore raises instead of dereferencing null.
    if (!target.IsObject() || !target.object()) throw Error::ObjectRequired();
    return target.object()->Invoke(name, kind, args);
  }
  static Variant Get(const Variant& target, std::string_view name,
                     std::vector<Argument> args = {}) {
    return Call(target, name, CallKind::kGet, std::move(args));
  }
  static Variant Do(const Variant& target, std::string_view name,
                    std::vector<Argument> args = {}) {
    return Call(target, name, CallKind::kMethod, std::move(args));
  }
  static void Put(const Variant& target, std::string_view name, Variant value,
                  std::vector<Argument> args = {}) {
    // The new value travels as the last argument, unnamed, after any index arguments. Put(d7,
    // "value", x) thus passes x alone.
    args.push_back({"", std::move(value)});
    Call(target, name, CallKind::kPut, std::move(args));
  }
  // Wraps the application as a plain automation object, so that calls on it go by name through
  // Invoke.
  Variant App() { return Variant(std::shared_ptr<automation::Object>(app_)); }
};

TEST_F(ExcelDispatchTest, Cells_ValueAndTextByName_SameAsTheTypedMembers) {
  Variant d7 = Get(App(), "Range", {{"", Variant("D7")}});
  // The member name is in lower case here and capitalised below, as names ignore case. The text
  // looks like a number, so the cell stores a number, and Text still shows all ten digits.
  Put(d7, "value", Variant("5100047195"));
  EXPECT_EQ(Get(d7, "Value"), Variant(5100047195.0));
  EXPECT_EQ(Get(d7, "Text"), Variant("5100047195"));
  // Row comes first, then column: row 7 and column 4, the letter D, give $D$7.
  EXPECT_EQ(
      Get(Get(App(), "Cells", {{"", Variant(7)}, {"", Variant(4)}}), "Address"),
      Variant("$D$7"));
  EXPECT_EQ(Get(Get(App(), "Range",
                    {{"Cell1", Variant("A1")}, {"Cell2", Variant("C3")}}),
                "Address"),
            Variant("$A$1:$C$3"));
  // Unlocks one block and leaves the other cells locked. Reading Locked over the whole sheet, up
  // to column IV and row 65536, then finds mixed values and gives Null rather than True or False.
  Put(Get(App(), "Range", {{"", Variant("C11:F24")}}), "Locked",
      Variant(false));
  EXPECT_EQ(Get(Get(App(), "Range", {{"", Variant("A1:IV65536")}}), "Locked"),
            Variant::Null());
  Variant sheet =
      Get(Get(App(), "ActiveWorkbook"), "Sheets", {{"", Variant(int16_t{1})}});
  EXPECT_EQ(Get(sheet, "Name"), Variant("facture"));
  // AddComment is called as a property read, yet it creates the comment and returns it, so Text
  // can be chained on. NoteText then reads the same words back from the cell.
  Do(Get(Get(sheet, "Range", {{"", Variant("I12")}}), "AddComment"), "Text",
     {{"Text", Variant("vu")}});
  EXPECT_EQ(Do(Get(sheet, "Range", {{"", Variant("I12")}}), "NoteText"),
            Variant("vu"));
}

TEST_F(ExcelDispatchTest, Find_NamedArguments_FoundCellActivated) {
  Put(Get(App(), "Range", {{"", Variant("E5")}}), "Value", Variant("Article"));
  Variant range = Get(App(), "Range", {{"", Variant("A1:Z100")}});
  // With MatchCase off, "article" finds "Article" in E5. Activating the result moves the active
  // cell there, which shows that Find returned a real range.
  Variant found = Do(range, "Find",
                     {{"What", Variant("article")},
                      {"After", Get(App(), "ActiveCell")},
                      {"LookIn", Variant(xl::xlFormulas)},
                      {"LookAt", Variant(xl::xlPart)},
                      {"SearchOrder", Variant(xl::xlByRows)},
                      {"SearchDirection", Variant(xl::xlNext)},
                      {"MatchCase", Variant(false)},
                      {"SearchFormat", Variant(false)}});
  Do(found, "Activate");
  EXPECT_EQ(Get(Get(App(), "ActiveCell"), "Address"), Variant("$E$5"));
  // A search without a match is not an error: it returns an object Variant whose pointer is null.
  // The type is asserted first because object() is read right after.
  Variant nothing = Do(range, "Find", {{"What", Variant("facture")}});
  ASSERT_TRUE(nothing.IsObject());
  EXPECT_EQ(nothing.object(), nullptr);
}

TEST_F(ExcelDispatchTest, CheckBoxAndPicture_ThroughTheSelection_ReadAndSet) {
  Variant book = Get(App(), "ActiveWorkbook");
  // The sheet is selected before its shape, since Excel selects shapes only on the active sheet.
  Do(Get(book, "Sheets", {{"", Variant("réponses")}}), "Select");
  Variant box = Get(Get(book, "Sheets", {{"", Variant("réponses")}}), "Shapes",
                    {{"", Variant("Case à cocher 1")}});
  Put(Get(box, "ControlFormat"), "Value", Variant(xl::xlOn));
  Do(box, "Select");
  // The value was written through ControlFormat and is read through the selection, so both routes
  // must reach the same check box.
  EXPECT_EQ(Get(Get(App(), "Selection"), "Value"), Variant(int32_t{xl::xlOn}));

  Do(Get(book, "Sheets", {{"", Variant("facture")}}), "Select");
  Do(Get(Get(book, "Sheets", {{"", Variant("facture")}}), "Shapes",
         {{"", Variant("Picture 2")}}),
     "Select");
  Variant shape_range = Get(Get(App(), "Selection"), "ShapeRange");
  Put(shape_range, "LockAspectRatio", Variant(xl::msoTrue));
  EXPECT_EQ(Get(shape_range, "LockAspectRatio"), Variant(int32_t{xl::msoTrue}));
  // With the aspect ratio locked, the height follows the width: 189.75 / 100 = 1.8975, and 50 *
  // 1.8975 = 94.875.
  Put(shape_range, "Width", Variant(189.75));
  Put(shape_range, "Rotation", Variant(int32_t{180}));
  Put(Get(shape_range, "PictureFormat"), "CropLeft", Variant(4.0));
  // Sizes are written as doubles or integers but read back in single precision, hence the f
  // suffixes. Both sizes are exact in that format, so comparing for equality works.
  EXPECT_EQ(Get(shape_range, "Width"), Variant(189.75f));
  EXPECT_EQ(Get(shape_range, "Height"), Variant(94.875f));
  EXPECT_EQ(Get(shape_range, "Rotation"), Variant(180.0f));
  EXPECT_EQ(Get(Get(shape_range, "PictureFormat"), "CropLeft"), Variant(4.0f));
  // The selection is now the picture, which has no Value, unlike the check box selected earlier.
  ExpectRaises([&] { Get(Get(App(), "Selection"), "Value"); },
               ExcelNumber(errors::kNotSupported));
}

TEST_F(ExcelDispatchTest,
       CommandBarsWatchesAndProperties_ByName_AsTheLearnerUsesThem) {
  Variant bars = Get(App(), "CommandBars");
  // Named arguments may leave gaps: the position and menu bar parameters between these two keep
  // their defaults.
  Variant bar =
      Do(bars, "Add",
         {{"Name", Variant("Facture KAP")}, {"Temporary", Variant(true)}});
  Variant controls = Get(bar, "Controls");
  // One control is added with its type given and one with the default. The count is then read
  // through a new lookup in lower case, which must reach the same bar.
  Do(controls, "Add", {{"Type", Variant(xl::msoControlButton)}});
  Do(controls, "Add");
  EXPECT_EQ(Get(Get(Get(App(), "CommandBars", {{"", Variant("facture kap")}}),
                    "Controls"),
                "Count"),
            Variant(int32_t{2}));
  // A 16-bit 2, the form of a macro's Integer, is accepted and read back as the 32-bit
  // msoBarRight.
  Put(Get(App(), "CommandBars", {{"", Variant("Task Pane")}}), "Position",
      Variant(int16_t{2}));
  EXPECT_EQ(Get(Get(bars, "Item", {{"", Variant("Task Pane")}}), "Position"),
            Variant(int32_t{xl::msoBarRight}));

  Variant a3 = Get(App(), "Range", {{"", Variant("A3")}});
  // The range object serves both as the Source argument and as the index that finds the watch
  // again. Source itself reads as text, with workbook and sheet in front of the address.
  Do(Get(App(), "Watches"), "Add", {{"Source", a3}});
  EXPECT_EQ(Get(Get(App(), "Watches", {{"", a3}}), "Source"),
            Variant("[Facture.xls]facture!$A$3"));

  Variant properties =
      Get(Get(App(), "ActiveWorkbook"), "CustomDocumentProperties");
  Do(properties, "Add",
     {{"Name", Variant("approuvé")},
      {"LinkToContent", Variant(false)},
      {"Type", Variant(xl::msoPropertyTypeBoolean)},
      {"Value", Variant(false)}});
  // The property just added is at index 1, so the collection numbers its items from 1.
  EXPECT_EQ(Get(Get(properties, "Item", {{"", Variant(1)}}), "Type"),
            Variant(int32_t{xl::msoPropertyTypeBoolean}));
  // SaveChanges is given as False, so the changes made above are dropped. No workbook remains
  // afterwards, as the fixture opened only this one.
  Do(Get(App(), "ActiveWorkbook"), "Close", {{"SaveChanges", Variant(false)}});
  EXPECT_EQ(Get(Get(App(), "Workbooks"), "Count"), Variant(int32_t{0}));
}

TEST_F(ExcelDispatchTest,
       BadCalls_UnknownMemberWrongArguments_ErrorsFromTheApplication) {
  Variant a1 = Get(App(), "Range", {{"", Variant("A1")}});
  // Members are known by their English names only, so the French word for Value is an unknown
  // member.
  ExpectRaises([&] { Get(a1, "Valeur"); }, ExcelNumber(errors::kNotSupported));
  // A missing required argument, one argument too many and an unknown argument name all give the
  // same error number.
  ExpectRaises([&] { Get(App(), "Range"); },
               ExcelNumber(errors::kWrongArguments));
  ExpectRaises(
      [&] {
        Get(a1, "Value", {{"", Variant(1)}, {"", Variant(2)}});
      },
      ExcelNumber(errors::kWrongArguments));
  ExpectRaises(
      [&] {
        Do(a1, "Find", {{"Quoi", Variant("x")}});
      },
      ExcelNumber(errors::kWrongArguments));
  // The text cannot be turned into a Boolean, so the call fails on the value although the member
  // exists.
  ExpectRaises([&] { Put(App(), "Visible", Variant("peut-être")); },
               ExcelNumber(errors::kTypeMismatch));
  // Writing this property is refused with the same number as an unknown member.
  ExpectRaises([&] { Put(App(), "TemplatesPath", Variant("/x/")); },
               ExcelNumber(errors::kNotSupported));
  // The call itself is well formed here, so the failure is the application's own 1004 for an
  // address it cannot read, and the message names _Global as the object.
  ExpectRaises(
      [&] {
        Get(App(), "Range", {{"", Variant("pas une adresse")}});
      },
      testing::Excel1004("Method 'Range' of object '_Global' failed"));
}

}  // namespace
}  // namespace sim::excel
