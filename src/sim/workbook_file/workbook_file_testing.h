// For tests only (it includes GoogleTest): a workbook that uses every field a
// file holds, a field-by-field comparison of two workbooks, and the lock flag
// of one cell.
#ifndef K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_TESTING_H_
#define K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_TESTING_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"
#include "sim/excel/document.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/locks.h"

namespace sim::workbook_file::testing {

using ::testing::Message;

// "C70" as a cell reference.
inline excel::CellRef Ref(std::string_view address) {
  // Expects capital letters followed by digits and checks nothing. Rows and columns count from 1,
  // so the zeros here are just the start of the sums.
  excel::CellRef ref{0, 0};
  size_t i = 0;
  for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z'; ++i) {
    // Letters are digits in base 26 running from A = 1 to Z = 26, with no zero. "IV" gives 9 for
    // I, then 9 * 26 + 22 = 256, the last column.
    ref.column = ref.column * 26 + (address[i] - 'A' + 1);
  }
  for (; i < address.size(); ++i) ref.row = ref.row * 10 + (address[i] - '0');
  return ref;
}

// Both corners belong to the area, and `first` must be the top left one: IsLocked would find no
// cell inside an area given the other way round.
inline excel::Area Range(std::string_view first, std::string_view last) {
  return excel::Area{Ref(first), Ref(last)};
}

// The flag the runs give a cell: the last run covering it, locked when none
// does.
inline bool IsLocked(const std::vector<excel::LockRun>& runs,
                     excel::CellRef cell) {
  // The loop does not stop at the first match, because a later run overrides an earlier one. With
  // B5:D10 unlocked and then C7 locked, C7 ends locked, C8 unlocked and A1 locked for want of a
  // run.
  bool locked = true;
  for (const excel::LockRun& run : runs) {
    if (cell.row >= run.area.first.row && cell.row <= run.area.last.row &&
        cell.column >= run.area.first.column &&
        cell.column <= run.area.last.column) {
      locked = run.locked;
    }
  }
  return locked;
}

// Sets the fields common to the shape kinds; text, rotation, check value and picture settings keep
// their defaults until the caller fills them in.
inline excel::ShapeData Shape(std::string name, excel::ShapeKind kind,
                              double left, double top, double width,
                              double height) {
  excel::ShapeData shape;
  shape.name = std::move(name);
  shape.kind = kind;
  shape.left = left;
  shape.top = top;
  shape.width = width;
  shape.height = height;
  return shape;
}

// A workbook with something in every field a file holds.
inline excel::WorkbookData SampleWorkbook() {
  using automation::Variant;
  excel::WorkbookData book;
  // The same comment goes on C70 of two sheets, to see that equal comments are kept for each.
  const excel::CellComment marker{"KAP",
                                  "Ne pas supprimer ce commentaire. Merci !"};

  excel::SheetData facture;
  facture.name = "facture";
  // A digit held as text must come back as text, not as the number 1.
  facture.cells[Ref("C11")].value = Variant("1");
  // Accented letters, angle brackets, quotes and an ampersand put the escaping of element content
  // to the test.
  facture.cells[Ref("D11")].value = Variant("désignation et réf. <\"&\">");
  // Too large for a 32-bit integer, so it survives only if it is handled as a double.
  facture.cells[Ref("E11")].value = Variant(5100047195.0);
  facture.cells[Ref("F11")].value = Variant(true);
  facture.cells[Ref("G11")].value = Variant(false);
  facture.cells[Ref("H11")].value = Variant(automation::ErrorValue{2042});
  facture.cells[Ref("E12")].value = Variant(-0.125);
  // The stored value is not what the formula would give, which is E11 / 4. The file must carry
  // value and formula side by side, with nothing recalculated.
  facture.cells[Ref("E12")].set_formula("=R[-1]C/4");
  facture.cells[Ref("E13")].set_formula("=SUM(R[-2]C:R[-1]C)");
  // Here the value does agree with the formula: E11 + E12 is 5100047195 - 0.125.
  facture.cells[Ref("E13")].value = Variant(5100047194.875);
  // A carriage return written raw would be lost, since XML parsers turn a carriage return and line
  // feed pair into a single line feed.
  facture.cells[Ref("D14")].value = Variant("ligne 1\r\nligne 2\tfin");
  facture.cells[Ref("A17")].value = Variant("le rappel");
  facture.cells[Ref("A17")].set_hyperlink(excel::CellHyperlink{
      "Rappel.doc", "Signet", "Voir le rappel", "le rappel"});
  // A cell with a comment but no value, and a comment without an author.
  facture.cells[Ref("I12")].set_comment(
      excel::CellComment{"", "Remarque\navec deux lignes"});
  facture.cells[Ref("C70")].set_comment(marker);
  // The bottom right corner of the sheet, column 256 and row 65536, tests the upper bounds of the
  // grid.
  facture.cells[Ref("IV65536")].value = Variant("dernière cellule");
  // The order matters: C7 is locked again inside the area unlocked just before it.
  facture.lock_runs = {{Range("B5", "D10"), false}, {Range("C7", "C7"), true}};
  facture.protected_contents = true;
  facture.protection_password = security::DigestPassword("mot de passe");
  excel::ShapeData picture =
      Shape("Picture 2", excel::ShapeKind::kPicture, 300, 20, 96.5, 48);
  picture.rotation = 15;
  picture.lock_aspect_ratio = true;
  // The four crop values all differ, so two of them swapped in the file would show in the
  // comparison.
  picture.picture =
      excel::PictureSettings{0.6, 0.45, 1.5, 2, 3, 4.25, "logo.bmp"};
  facture.shapes.push_back(picture);
  excel::ShapeData label =
      Shape("Label 3", excel::ShapeKind::kLabel, 10, 400, 80, 12);
  label.text = "Total";
  facture.shapes.push_back(label);
  // The remaining plain kinds share one name and one position: shapes are kept by their order in
  // the list, and a name may occur more than once.
  for (const auto kind :
       {excel::ShapeKind::kRectangle, excel::ShapeKind::kLine,
        excel::ShapeKind::kOval, excel::ShapeKind::kTextBox}) {
    facture.shapes.push_back(Shape("Forme", kind, 1, 2, 3, 4));
  }
  book.sheets.push_back(facture);

  excel::SheetData remise;
  remise.name = "remise";
  remise.cells[Ref("A3")].value = Variant(0.05);
  remise.cells[Ref("B3")].value = Variant(1250.0);
  remise.cells[Ref("C70")].set_comment(marker);
  // A full column and a full row, which cross at B20, exercise locks that can be stated for a
  // whole column or row instead of cell by cell.
  remise.lock_runs = {{Range("B1", "B65536"), false},
                      {Range("A20", "IV20"), false}};
  book.sheets.push_back(remise);

  // A chart sheet has no cells here, but it still has protection and shapes to keep.
  excel::SheetData chart;
  chart.name = "Graphique1";
  chart.kind = excel::SheetKind::kChart;
  chart.protected_contents = true;
  chart.shapes.push_back(
      Shape("Rectangle 1", excel::ShapeKind::kRectangle, 5, 5, 50, 20));
  book.sheets.push_back(chart);

  excel::SheetData reponses;
  reponses.name = "réponses";
  reponses.protected_contents = true;
  // The opposite of the first sheet: the whole grid is unlocked, then a small corner is locked
  // again.
  reponses.lock_runs = {{Range("A1", "IV65536"), false},
                        {Range("A1", "F3"), true}};
  for (int i = 1; i <= 3; ++i) {
    excel::ShapeData box =
        Shape("Case à cocher " + std::to_string(i), excel::ShapeKind::kCheckBox,
              20, 20.0 * i, 120, 17.25);
    box.text = i == 2 ? "Non" : "Oui";
    // The three boxes get the values 1, -4146 and 2 in turn, so each takes a different state.
    box.check_value = i == 1 ? 1 : i == 2 ? -4146 : 2;
    reponses.shapes.push_back(box);
  }
  book.sheets.push_back(reponses);

  // Counts from 0 and includes the chart sheet, so 3 is the fourth and last sheet.
  book.active_sheet = 3;
  book.protect_structure = true;
  book.protect_windows = true;
  book.password = security::DigestPassword("kap814");
  book.structure_password = security::DigestPassword("structure");
  book.shared = true;
  book.list_changes_on_new_sheet = true;
  book.properties = {"Facture", "Exercice 818", "KAP", "KAP formation",
                     "2003-05-14T08:00:00Z"};
  // One property of each type. The names hold spaces and accents, and one begins with a digit,
  // which an XML element name may not do. The half in the date stands for noon.
  book.custom_properties = {
      {"Numéro client", excel::PropertyType::kNumber, Variant(int32_t{4512})},
      {"Taux", excel::PropertyType::kFloat, Variant(19.6)},
      {"Payée", excel::PropertyType::kBoolean, Variant(true)},
      {"Échéance", excel::PropertyType::kDate, Variant(37802.5)},
      {"2e service", excel::PropertyType::kString,
       Variant("Comptabilité & co")},
  };
  // Code with carriage returns, quotes and a less-than sign, then a module with no code at all,
  // which must still come back as a module.
  book.modules = {
      {"module1",
       "Sub AEffacer()\r\n  If Range(\"A1\") < 2 Then "
       "Range(\"A1\").ClearContents\r\nEnd Sub\r\n"},
      {"Outils", ""},
  };
  return book;
}

// Compares every field; the lock runs by the flags they give, not by how they
// are cut.
inline void ExpectSameWorkbook(const excel::WorkbookData& actual,
                               const excel::WorkbookData& expected) {
  // An assertion rather than an expectation: it leaves the function when the counts differ, before
  // the loop could index past the end of the shorter list.
  ASSERT_EQ(actual.sheets.size(), expected.sheets.size());
  for (size_t i = 0; i < expected.sheets.size(); ++i) {
    const excel::SheetData& a = actual.sheets[i];
    const excel::SheetData& e = expected.sheets[i];
    SCOPED_TRACE(Message() << "sheet " << e.name);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.kind, e.kind);
    EXPECT_EQ(a.protected_contents, e.protected_contents);
    EXPECT_EQ(a.protection_password, e.protection_password);
    EXPECT_EQ(a.shapes, e.shapes);
    // LockBands reduces both lists to a common form, so runs that cut the same locked cells
    // differently compare as equal.
    EXPECT_TRUE(LockBands(a.lock_runs) == LockBands(e.lock_runs));
    // Equal counts, together with finding each expected cell below, mean that `actual` has no
    // extra cells either.
    EXPECT_EQ(a.cells.size(), e.cells.size());
    for (const auto& [ref, cell] : e.cells) {
      SCOPED_TRACE(Message()
                   << "cell row " << ref.row << " column " << ref.column);
      const auto it = a.cells.find(ref);
      // Stops before the iterator is used when the cell is absent.
      ASSERT_NE(it, a.cells.end());
      EXPECT_EQ(it->second.value, cell.value)
          << automation::DebugString(it->second.value);
      EXPECT_EQ(it->second.formula(), cell.formula());
      EXPECT_EQ(it->second.comment(), cell.comment());
      EXPECT_EQ(it->second.hyperlink(), cell.hyperlink());
    }
  }
  EXPECT_EQ(actual.active_sheet, expected.active_sheet);
  EXPECT_EQ(actual.protect_structure, expected.protect_structure);
  EXPECT_EQ(actual.protect_windows, expected.protect_windows);
  EXPECT_EQ(actual.password, expected.password);
  EXPECT_EQ(actual.structure_password, expected.structure_password);
  EXPECT_EQ(actual.shared, expected.shared);
  EXPECT_EQ(actual.list_changes_on_new_sheet,
            expected.list_changes_on_new_sheet);
  EXPECT_EQ(actual.properties.title, expected.properties.title);
  EXPECT_EQ(actual.properties.subject, expected.properties.subject);
  EXPECT_EQ(actual.properties.author, expected.properties.author);
  EXPECT_EQ(actual.properties.company, expected.properties.company);
  EXPECT_EQ(actual.properties.created, expected.properties.created);
  // Properties, like the modules below, are compared by position, so their order must survive as
  // well.
  ASSERT_EQ(actual.custom_properties.size(), expected.custom_properties.size());
  for (size_t i = 0; i < expected.custom_properties.size(); ++i) {
    SCOPED_TRACE(expected.custom_properties[i].name);
    EXPECT_EQ(actual.custom_properties[i].name,
              expected.custom_properties[i].name);
    EXPECT_EQ(actual.custom_properties[i].type,
              expected.custom_properties[i].type);
    EXPECT_EQ(actual.custom_properties[i].value,
              expected.custom_properties[i].value);
  }
  ASSERT_EQ(actual.modules.size(), expected.modules.size());
  for (size_t i = 0; i < expected.modules.size(); ++i) {
    SCOPED_TRACE(expected.modules[i].name);
    EXPECT_EQ(actual.modules[i].name, expected.modules[i].name);
    EXPECT_EQ(actual.modules[i].code, expected.modules[i].code);
  }
}

}  // namespace sim::workbook_file::testing

#endif  // K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_TESTING_H_
