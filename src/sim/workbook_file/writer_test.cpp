/*
 * Checks how a workbook is turned into XML spreadsheet text, from two sides. Most tests pass a
 * workbook through Write and then Parse and compare what comes back; others search the text itself
 * for exact elements, because a reader that forgives mistakes could hide a wrong layout. Two small
 * helpers build one-sheet workbooks, and a third counts tags to bound the size of the output. Each
 * test makes its own data, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/locks.h"
#include "sim/workbook_file/workbook_file.h"
#include "sim/workbook_file/workbook_file_testing.h"

namespace sim::workbook_file {
namespace {

using automation::Variant;
using testing::Range;
using testing::Ref;

// Counts opening tags when given a prefix such as "<Cell", since "</Cell>" does not contain it.
// The search resumes one character after each match, so overlapping matches would count too.
size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

excel::WorkbookData OneSheet(excel::SheetData sheet) {
  excel::WorkbookData book;
  book.sheets.push_back(std::move(sheet));
  return book;
}

// Everything but the name keeps its default, so the sheet starts with no lock runs, which means
// that every cell is locked.
excel::SheetData NamedSheet(std::string name) {
  excel::SheetData sheet;
  sheet.name = std::move(name);
  return sheet;
}

TEST(WorkbookWriterTest, Write_EveryField_ReadsBackTheSame) {
  const excel::WorkbookData book = testing::SampleWorkbook();
  testing::ExpectSameWorkbook(Parse(Write(book), "Facture.xls"), book);
}

// Compares text instead of workbooks: writing what was read must give the same bytes, so saving
// repeatedly cannot make a file drift.
TEST(WorkbookWriterTest, Write_TheSameWorkbook_TheSameText) {
  const excel::WorkbookData book = testing::SampleWorkbook();
  const std::string first = Write(book);
  EXPECT_EQ(Write(Parse(first, "Facture.xls")), first);
}

struct LockCase {
  std::string name;
  std::vector<excel::LockRun> runs;
  size_t max_cells;  // Cell elements the file may hold
};

TEST(WorkbookWriterTest, Write_LockRuns_SameFlagsWithoutACellPerCell) {
  // Runs apply in order and a later one overrides an earlier one. In the overlapping case, A1:D4
  // unlocks 16 cells, C3:F6 relocks four of them and D4 is unlocked again, leaving 13, within the
  // limit of 16. In the last case, styling columns B and C costs only their locked exceptions: two
  // cells in row 1 and two in each of the 5536 rows after 60000, 11074 in all, against 119998 if
  // each unlocked cell were written.
  const std::vector<LockCase> cases = {
      {"nothing unlocked", {}, 0},
      {"the whole sheet", {{Range("A1", "IV65536"), false}}, 0},
      {"a whole column", {{Range("C1", "C65536"), false}}, 0},
      {"whole columns", {{Range("B1", "IV65536"), false}}, 0},
      {"a whole row", {{Range("A5", "IV5"), false}}, 0},
      {"whole rows", {{Range("A5", "IV60000"), false}}, 0},
      {"a row and a column",
       {{Range("A5", "IV5"), false}, {Range("C1", "C65536"), false}},
       0},
      {"the sheet but a column",
       {{Range("A1", "IV65536"), false}, {Range("C1", "C65536"), true}},
       0},
      {"the sheet but a row",
       {{Range("A1", "IV65536"), false}, {Range("A9", "IV9"), true}},
       0},
      {"a column but a row",
       {{Range("C1", "C65536"), false}, {Range("A9", "IV9"), true}},
       1},
      {"one cell", {{Range("C3", "C3"), false}}, 1},
      {"a block", {{Range("B5", "D10"), false}}, 18},
      {"a block with a hole",
       {{Range("B5", "D10"), false}, {Range("C7", "C7"), true}},
       17},
      {"the sheet but a block",
       {{Range("A1", "IV65536"), false}, {Range("A1", "F3"), true}},
       18},
      {"overlapping runs, the later winning",
       {{Range("A1", "D4"), false},
        {Range("C3", "F6"), true},
        {Range("D4", "D4"), false}},
       16},
      {"a run relocking what was locked", {{Range("A1", "B2"), true}}, 0},
      {"most of a column",
       {{Range("B2", "C60000"), false}},
       2 * (65536 - 60000) + 2},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    excel::SheetData sheet = NamedSheet("facture");
    sheet.lock_runs = c.runs;
    const std::string xml = Write(OneSheet(sheet));
    // An upper bound, so a more compact layout still passes.
    EXPECT_LE(Count(xml, "<Cell"), c.max_cells);
    const excel::WorkbookData back = Parse(xml, "Facture.xls");
    // Bands are compared, not the run lists, so the file may return the same flags cut into
    // different runs.
    EXPECT_TRUE(LockBands(back.sheets.at(0).lock_runs) == LockBands(c.runs));
    // A second check that does not depend on LockBands. The probes include cells where runs meet
    // or override each other, such as the hole C7 and the twice-changed D4, and the sheet's last
    // cell.
    for (const char* probe : {"A1", "B2", "C3", "C7", "D4", "B5", "D10", "A5",
                              "IV65536", "C65536"}) {
      SCOPED_TRACE(probe);
      EXPECT_EQ(testing::IsLocked(back.sheets.at(0).lock_runs, Ref(probe)),
                testing::IsLocked(c.runs, Ref(probe)));
    }
  }
}

TEST(WorkbookWriterTest,
     Write_UnlockedCellsWithValues_StyledWhereTheirRowOrColumnIsNot) {
  excel::SheetData sheet = NamedSheet("facture");
  sheet.cells[Ref("B2")].value =
      Variant(1.0);  // inside the unlocked column: no style of its own
  sheet.cells[Ref("E2")].value = Variant(2.0);  // unlocked alone
  sheet.cells[Ref("F2")].value = Variant(3.0);  // locked, as by default
  sheet.lock_runs = {{Range("B1", "B65536"), false},
                     {Range("E2", "E2"), false}};
  const std::string xml = Write(OneSheet(sheet));
  // Column A and row 1 hold nothing, yet are written as empty elements so that B and row 2 need no
  // index. B2 takes its style from its column.
  EXPECT_NE(
      xml.find("<Column/>\n   <Column ss:StyleID=\"Unlocked\"/>\n   <Row/>\n"
               "   <Row>\n    <Cell ss:Index=\"2\">"),
      std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Cell ss:Index=\"5\" ss:StyleID=\"Unlocked\">"),
            std::string::npos)
      << xml;
  // F2 directly follows E2, so it carries no index, and no style because it is locked.
  EXPECT_NE(
      xml.find("</Cell>\n    <Cell>\n     <Data ss:Type=\"Number\">3</Data>"),
      std::string::npos)
      << xml;
  const excel::WorkbookData back = Parse(xml, "Facture.xls");
  EXPECT_FALSE(testing::IsLocked(back.sheets[0].lock_runs, Ref("B2")));
  EXPECT_FALSE(testing::IsLocked(back.sheets[0].lock_runs, Ref("E2")));
  EXPECT_TRUE(testing::IsLocked(back.sheets[0].lock_runs, Ref("F2")));
}

// A span counts the further rows or columns, so a span of 1 covers two. Only an element that
// follows a spanned one, or a cell after a gap such as D1, carries an index; row 5 follows the
// single row 4 and has none.
TEST(WorkbookWriterTest, Write_RowsAndColumns_WithoutGapsAndIndexedAfterSpans) {
  excel::SheetData sheet = NamedSheet("facture");
  for (const char* address : {"A1", "B1", "D1", "A4", "A5"}) {
    sheet.cells[Ref(address)].value = Variant(address);
  }
  sheet.lock_runs = {{Range("A8", "IV9"), false},
                     {Range("C1", "E65536"), false}};
  const std::string xml = Write(OneSheet(sheet));
  // The unlocked rows run to column IV, but the column count stops at E, the last column with a
  // cell or a style of its own. Row 9 counts although it holds no cell.
  EXPECT_NE(xml.find("ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"9\""),
            std::string::npos)
      << xml;
  // Columns A:B, then C:E unlocked; rows 1, 2:3, 4, 5, 6:7, then 8:9 unlocked.
  const std::vector<std::string> in_order = {
      "<Column ss:Span=\"1\"/>",
      "<Column ss:Index=\"3\" ss:Span=\"2\" ss:StyleID=\"Unlocked\"/>",
      "<Row>",
      "<Cell ss:Index=\"4\">",
      "</Row>",
      "<Row ss:Span=\"1\"/>",
      "<Row ss:Index=\"4\">",
      "</Row>",
      "<Row>",
      "</Row>",
      "<Row ss:Span=\"1\"/>",
      "<Row ss:Index=\"8\" ss:Span=\"1\" ss:StyleID=\"Unlocked\"/>",
      "</Table>",
  };
  size_t at = 0;
  for (const std::string& part : in_order) {
    SCOPED_TRACE(part);
    // The search restarts at the previous match, not after it. That works because no two
    // neighbouring parts can match at the same place.
    at = xml.find(part, at);
    ASSERT_NE(at, std::string::npos) << xml;
  }
  // The ordered search would overlook surplus elements; these exact counts do not.
  EXPECT_EQ(Count(xml, "<Row"), 6u) << xml;
  EXPECT_EQ(Count(xml, "<Cell"), 5u) << xml;
  const excel::WorkbookData back = Parse(xml, "Facture.xls");
  EXPECT_EQ(back.sheets[0].cells.size(), 5u);
  EXPECT_TRUE(back.sheets[0].cells.contains(Ref("A4")));
  EXPECT_TRUE(LockBands(back.sheets[0].lock_runs) ==
              LockBands(sheet.lock_runs));
}

TEST(WorkbookWriterTest, Write_EmptySheet_CountsOfOne) {
  const std::string xml = Write(OneSheet(NamedSheet("facture")));
  EXPECT_NE(
      xml.find("<Table ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"1\""),
      std::string::npos);
}

TEST(WorkbookWriterTest, Write_SheetProtection_InBothPlaces) {
  excel::SheetData sheet = NamedSheet("réponses");
  sheet.protected_contents = true;
  const std::string xml = Write(OneSheet(sheet));
  EXPECT_NE(xml.find("<Worksheet ss:Name=\"réponses\" ss:Protected=\"1\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<ProtectContents>True</ProtectContents>"),
            std::string::npos);

  const std::string open = Write(OneSheet(NamedSheet("réponses")));
  EXPECT_NE(open.find("<Worksheet ss:Name=\"réponses\">"), std::string::npos);
  EXPECT_EQ(open.find("ProtectContents"), std::string::npos);
}

// Each text breaks if escaped carelessly: XML parsers turn a bare carriage return into a line
// feed, control characters are not allowed in XML 1.0, and "&amp;" must not be unescaped twice.
// Each goes into attributes and element content alike.
TEST(WorkbookWriterTest, Write_TextsNeedingEscapes_ReadBackExactly) {
  const std::vector<std::string> texts = {
      "a & b < c > d \"e\" 'f'",
      "ligne 1\r\nligne 2\rfin\n",
      "\ttabulé\t",
      "  espaces  ",
      "contrôle \x01\x1F",
      "]]> fin de section",
      "&amp; déjà échappé",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    excel::SheetData sheet = NamedSheet("facture");
    excel::Cell& cell = sheet.cells[Ref("B2")];
    cell.value = Variant(text);
    cell.set_formula("=\"" + text + "\"");
    cell.set_comment(excel::CellComment{text, text});
    cell.set_hyperlink(excel::CellHyperlink{text, "", text, text});
    sheet.shapes.push_back(
        testing::Shape(text, excel::ShapeKind::kTextBox, 0, 0, 1, 1));
    sheet.shapes.back().text = text;
    // The sheet is copied here, so later changes to it or to `cell` would not reach the book.
    excel::WorkbookData book = OneSheet(sheet);
    book.modules.push_back({"module1", text});
    book.password = security::DigestPassword(text);
    testing::ExpectSameWorkbook(Parse(Write(book), "Facture.xls"), book);
  }
}

// The one value that does not come back as it was: an unset result returns as an empty string. The
// relative references in E13 mean E11:E12.
TEST(WorkbookWriterTest, Write_FormulaWithoutStoredValue_StoredAsEmptyText) {
  excel::SheetData sheet = NamedSheet("facture");
  sheet.cells[Ref("E13")].set_formula("=SUM(R[-2]C:R[-1]C)");
  const std::string xml = Write(OneSheet(sheet));
  EXPECT_NE(
      xml.find("<Cell ss:Index=\"5\" ss:Formula=\"=SUM(R[-2]C:R[-1]C)\">\n"
               "     <Data ss:Type=\"String\"></Data>"),
      std::string::npos)
      << xml;
  const excel::WorkbookData book = Parse(xml, "Facture.xls");
  const excel::Cell& back = book.sheets[0].cells.at(Ref("E13"));
  EXPECT_EQ(back.formula(), "=SUM(R[-2]C:R[-1]C)");
  EXPECT_EQ(back.value, Variant(""));
}

// Integers and floats come back as doubles. 0.5 is exact in binary, so the comparison needs no
// tolerance.
TEST(WorkbookWriterTest, Write_NumbersOfEveryWidth_WrittenAsNumbers) {
  excel::SheetData sheet = NamedSheet("facture");
  sheet.cells[Ref("A1")].value = Variant(int16_t{12});
  sheet.cells[Ref("A2")].value = Variant(int32_t{-70000});
  sheet.cells[Ref("A3")].value = Variant(0.5f);
  const excel::WorkbookData back = Parse(Write(OneSheet(sheet)), "Facture.xls");
  EXPECT_EQ(back.sheets[0].cells.at(Ref("A1")).value, Variant(12.0));
  EXPECT_EQ(back.sheets[0].cells.at(Ref("A2")).value, Variant(-70000.0));
  EXPECT_EQ(back.sheets[0].cells.at(Ref("A3")).value, Variant(0.5));
}

// An XML element name cannot contain a space, so it is written as its hexadecimal code, _x0020_.
// Modules go into a namespace of their own.
TEST(WorkbookWriterTest, Write_PropertyNamesAndModules_ForOtherReadersToSkip) {
  excel::WorkbookData book = OneSheet(NamedSheet("facture"));
  book.custom_properties.push_back(
      {"Numéro client", excel::PropertyType::kString, Variant("x")});
  book.modules.push_back({"module1", "Sub A()\nEnd Sub"});
  const std::string xml = Write(book);
  EXPECT_NE(
      xml.find("<Numéro_x0020_client dt:dt=\"string\">x</Numéro_x0020_client>"),
      std::string::npos);
  EXPECT_NE(xml.find("<k:Module Name=\"module1\">Sub A()\nEnd Sub</k:Module>"),
            std::string::npos);
  EXPECT_NE(xml.find("xmlns:k=\"urn:k57260:workbook-extension\""),
            std::string::npos);
}

// Three inputs must throw instead of producing a file: a Null value, a cell at 65537, beyond the
// last row 65536, and a workbook without sheets.
TEST(WorkbookWriterTest, Write_ValuesNoFileHolds_RefusedAsOurBug) {
  excel::SheetData null_cell = NamedSheet("facture");
  null_cell.cells[Ref("A1")].value = Variant::Null();
  EXPECT_THROW(Write(OneSheet(null_cell)), automation::InternalError);

  excel::SheetData outside = NamedSheet("facture");
  outside.cells[excel::CellRef{65537, 1}].value = Variant("x");
  EXPECT_THROW(Write(OneSheet(outside)), automation::InternalError);

  EXPECT_THROW(Write(excel::WorkbookData{}), automation::InternalError);
}

}  // namespace
}  // namespace sim::workbook_file
