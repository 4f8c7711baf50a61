/*
 * Compares the printed view with literal text. Invoice builds a sheet that mixes plain values, a
 * formula without a value, annotated empty cells, two check boxes and a picture; the tests open
 * it, or an empty sheet, in the fixture's application and print it through View. The default
 * limits are checked on the whole output, tight limits on the grid alone.
 */
#include "player/sheet_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/excel/excel_testing.h"

namespace k57260::player {
namespace {

namespace sx = sim::excel;

class PlayerSheetViewTest : public sx::testing::ExcelTest {
 protected:
  // Reads the application at the moment of the call, so it shows whatever Open has loaded before.
  std::string View(const SheetViewLimits& limits = {}) {
    std::ostringstream out;
    PrintActiveSheet(out, *app_, limits);
    return out.str();
  }
};

sx::SheetData Invoice() {
  sx::SheetData sheet = sx::testing::Sheet("réponses");
  sheet.cells[{1, 1}].value = automation::Variant("Désignation");
  sheet.cells[{1, 2}].value = automation::Variant(1234.5);
  // No value is set beside the formula, so the grid shows "=B1*2" itself.
  sheet.cells[{3, 2}].set_formula("=B1*2");
  sheet.cells[{3, 3}].value = automation::Variant("a text longer than ten");
  // A5 and A6 have no text of their own: they belong in the list below the grid and must not add
  // rows to it.
  sheet.cells[{5, 1}].set_comment(sx::CellComment{"KAP", "Ne pas supprimer"});
  sheet.cells[{6, 1}].set_hyperlink(
      sx::CellHyperlink{"Rappel.doc", "", "Le rappel", ""});
  sheet.protected_contents = true;
  sx::ShapeData box;
  box.name = "Case à cocher 1";
  box.kind = sx::ShapeKind::kCheckBox;
  box.width = 90;
  box.height = 17;
  box.text = "Les totaux";
  box.check_value = 1;
  sheet.shapes.push_back(box);
  // push_back stored a copy, so the same object can describe the second box; kind and size carry
  // over.
  box.name = "Case à cocher 2";
  box.check_value = 2;
  box.text = "Les quantités";
  sheet.shapes.push_back(box);
  sx::ShapeData picture;
  picture.name = "Picture 2";
  picture.kind = sx::ShapeKind::kPicture;
  picture.width = 189.75;
  picture.height = 46;
  picture.rotation = 180;
  // Contrast and brightness come first, then the crops; the 6 is expected as the left one.
  picture.picture = sx::PictureSettings{0.7, 0.5, 6, 0, 0, 0, "logo.png"};
  sheet.shapes.push_back(picture);
  return sheet;
}

TEST_F(PlayerSheetViewTest, Sheet_GridCommentsLinksAndDrawingObjects) {
  Open("Facture.xls",
       sx::testing::Book({Invoice(), sx::testing::Sheet("remise")}));
  EXPECT_EQ(View(),
            "Facture.xls, sheet \"réponses\" (protected); sheets: réponses "
            "remise\n"
            "  | A           | B      | C\n"
            "1 | Désignation | 1234.5 |\n"
            "3 |             | =B1*2  | a text longer than ten\n"
            "Active cell: A1\n"
            "Comments and hyperlinks:\n"
            "  A5: comment \"Ne pas supprimer\"\n"
            "  A6: hyperlink to \"Rappel.doc\", screen tip \"Le rappel\"\n"
            "Drawing objects:\n"
            "  Case à cocher 1: check box [x] Les totaux, 90 x 17 pt\n"
            "  Case à cocher 2: check box [-] Les quantités, 90 x 17 pt\n"
            "  Picture 2: picture, 189.75 x 46 pt, turned 180 deg, contrast "
            "0.7, brightness 0.5, cropped 6/0/0/0 (left/right/top/bottom)\n");
}

TEST_F(PlayerSheetViewTest, Limits_LongTextsCutAndFarCellsAnnounced) {
  Open("Facture.xls", sx::testing::Book({Invoice()}));
  // "Désignation" has 11 characters and is cut to 6, while "1234.5" has exactly 6 and stays whole.
  // Row 3 and column C fall outside, hence "beyond B2".
  const std::string view = View({.rows = 2, .columns = 2, .column_width = 6});
  // A search instead of an equality, because the comments and drawing objects follow the grid
  // whatever its limits.
  EXPECT_NE(view.find("  | A      | B\n"
                      "1 | Désig~ | 1234.5\n"
                      "  (more cells beyond B2)\n"),
            std::string::npos)
      << view;
}

TEST_F(PlayerSheetViewTest, EmptySheetAndNoWorkbook) {
  // Must come before Open, while the application has no workbook.
  EXPECT_EQ(View(), "No workbook is open.\n");
  Open("Vide.xls", sx::testing::Book({sx::testing::Sheet("Feuil1")}));
  EXPECT_EQ(View(),
            "Vide.xls, sheet \"Feuil1\"; sheets: Feuil1\n"
            "  (no cell holds anything)\n"
            "Active cell: A1\n");
}

}  // namespace
}  // namespace k57260::player
