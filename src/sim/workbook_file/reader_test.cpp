/*
 * Checks that the reader turns spreadsheet XML into the right WorkbookData and refuses damaged or
 * contradictory files with an exact fault text. Small builders wrap an XML fragment in a complete
 * workbook, Parse reads it under a fixed file name, and a test then compares the resulting fields
 * or matches the error raised. The tests run from accepted content, such as cells, locks, shapes
 * and modules, through a long table of refused files to the documented example, truncated input
 * and the cost of reading many attributes. They share no mutable state of their own, only the
 * builders and constants at the top.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/workbook_file.h"
#include "sim/workbook_file/workbook_file_testing.h"

namespace sim::workbook_file {
namespace {

using automation::ErrorValue;
using automation::Variant;
using excel::CellRef;

// Parse puts this name into its error messages, and ExpectInvalid spells the same name out in the
// text it expects, so the two have to change together.
constexpr char kFileName[] = "Facture.xls";

// A workbook around `body`, on one line so that faults report line 1.
std::string Book(std::string_view body) {
  // The default namespace and the prefix ss are bound to the same URI. Elements can therefore be
  // written bare, but attributes need ss:, because in XML a default namespace does not apply to
  // attributes. The declaration at the front is 38 characters long, and a case in the table of bad
  // files cuts exactly that many off to put another declaration in its place.
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
             " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
             " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
             " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
             " xmlns:html=\"http://www.w3.org/TR/REC-html40\""
             " xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\""
             " xmlns:k=\"urn:k57260:workbook-extension\">") +
         std::string(body) + "</Workbook>";
}

// A worksheet "facture" with `table` as the content of its Table.
std::string Sheet(std::string_view table, std::string_view after_table = "") {
  return "<Worksheet ss:Name=\"facture\"><Table>" + std::string(table) +
         "</Table>" + std::string(after_table) + "</Worksheet>";
}

// For bodies that should be accepted: a refusal leaves here as an exception, which fails the
// calling test.
excel::WorkbookData ParseBook(std::string_view body) {
  return Parse(Book(body), kFileName);
}

// Looks a cell up without inserting it. A place the reader stored nothing for yields a shared
// empty cell, so a missing cell and an empty one look alike here; a test that cares has to check
// the map itself. The reference points into `sheet`, so the workbook has to outlive it.
const excel::Cell& CellAt(const excel::SheetData& sheet, int32_t row,
                          int32_t column) {
  // Static because a reference to it is returned; a local object would be gone by the time the
  // caller reads it.
  static const excel::Cell kNone;
  const auto it = sheet.cells.find(CellRef{row, column});
  return it == sheet.cells.end() ? kNone : it->second;
}

void ExpectInvalid(const std::string& xml, const std::string& fault) {
  automation::ExpectRaises(
      [&] { Parse(xml, kFileName); }, 1004, "Microsoft Office Excel",
      "'Facture.xls' is not a valid workbook: " + fault + ".");
}

// Worksheets and chart sheets are different elements in different namespaces, yet they must land
// in one list in file order. A reader that gathered the two kinds separately would move Graphique1
// from second place to the end.
TEST(WorkbookReaderTest, Parse_WorksheetsAndChartSheets_TabOrderKept) {
  const excel::WorkbookData book = ParseBook(
      "<Worksheet ss:Name=\"facture\"/>"
      "<k:ChartSheet Name=\"Graphique1\" Protected=\"1\" "
      "ProtectionPassword=\"kap\"/>"
      "<Worksheet ss:Name=\"remise\"/>"
      "<Worksheet ss:Name=\"réponses\"/>");
  // Stops the test if the count is off, because the loop below indexes book.sheets by the size of
  // `expected` and would read past the end of a shorter list.
  ASSERT_EQ(book.sheets.size(), 4u);
  const std::vector<std::pair<std::string, excel::SheetKind>> expected = {
      {"facture", excel::SheetKind::kWorksheet},
      {"Graphique1", excel::SheetKind::kChart},
      {"remise", excel::SheetKind::kWorksheet},
      {"réponses", excel::SheetKind::kWorksheet}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(book.sheets[i].name, expected[i].first);
    EXPECT_EQ(book.sheets[i].kind, expected[i].second);
  }
  EXPECT_TRUE(book.sheets[1].protected_contents);
  // The file gives the password in clear, but what is kept after reading is a digest, so the test
  // asks whether "kap" opens it instead of comparing strings.
  EXPECT_TRUE(
      security::PasswordOpens(book.sheets[1].protection_password, "kap"));
  // This workbook has no ExcelWorkbook element, so the first sheet is the active one by default.
  EXPECT_EQ(book.active_sheet, 0);
}

// A cell or row without ss:Index takes the place after the one before it, and ss:Index jumps
// ahead. In the first row the cells fall in columns 1 and 2, then 5 by index, then 6 and 7. The
// second Row element jumps to row 4, where its cells count from column 1 again.
TEST(WorkbookReaderTest, Parse_CellValuesOfEveryType_ReadAtTheirPlaces) {
  const excel::WorkbookData book = ParseBook(Sheet(
      "<Row><Cell><Data ss:Type=\"String\">désignation et réf.</Data></Cell>"
      "<Cell><Data ss:Type=\"Number\">5100047195</Data></Cell>"
      "<Cell ss:Index=\"5\"><Data ss:Type=\"Boolean\">1</Data></Cell>"
      "<Cell><Data ss:Type=\"DateTime\">2003-05-14T12:00:00.000</Data></Cell>"
      "<Cell ss:Formula=\"=1/0\"><Data "
      "ss:Type=\"Error\">#DIV/0!</Data></Cell></Row>"
      "<Row ss:Index=\"4\"><Cell><ss:Data ss:Type=\"String\" "
      "xmlns=\"http://www.w3.org/TR/REC-html40\">"
      "<B>Total</B> <I>TTC</I></ss:Data></Cell>"
      "<Cell ss:Formula=\"=R[-3]C*2\"/>"
      "<Cell><Data ss:Type=\"String\"> </Data></Cell>"
      "<Cell><Data ss:Type=\"Boolean\">0</Data></Cell>"
      "<Cell><Data ss:Type=\"String\"></Data></Cell>"
      "<Cell><Data ss:Type=\"Number\"> -0.25 </Data></Cell></Row>"));
  const excel::SheetData& sheet = book.sheets.at(0);
  struct Expected {
    int32_t row, column;
    Variant value;
    std::string formula;
  };
  const std::vector<Expected> cells = {
      {1, 1, Variant("désignation et réf."), ""},
      {1, 2, Variant(5100047195.0), ""},
      {1, 5, Variant(true), ""},
      {1, 6, Variant(37755.5), ""},
      {1, 7, Variant(ErrorValue{2007}), "=1/0"},
      {4, 1, Variant("Total TTC"), ""},
      {4, 2, Variant(), "=R[-3]C*2"},
      {4, 3, Variant(" "), ""},
      {4, 4, Variant(false), ""},
      {4, 5, Variant(""), ""},
      {4, 6, Variant(-0.25), ""},
  };
  // With the presence check in the loop, equal sizes mean that the reader stored these cells and
  // no others.
  EXPECT_EQ(sheet.cells.size(), cells.size());
  for (const Expected& e : cells) {
    SCOPED_TRACE(testing::Message()
                 << "row " << e.row << " column " << e.column);
    // Asserted first because CellAt answers for a missing cell with an empty one, which would blur
    // what went wrong.
    ASSERT_TRUE(sheet.cells.contains(CellRef{e.row, e.column}));
    EXPECT_EQ(CellAt(sheet, e.row, e.column).value, e.value);
    EXPECT_EQ(CellAt(sheet, e.row, e.column).formula(), e.formula);
  }
}

// Links are split at the '#': what stands before it is the address and what follows is the place
// within the target. The screen tip comes from the x namespace and the link text from the k
// extension, though both describe the same link as ss:HRef.
TEST(WorkbookReaderTest, Parse_CommentsAndLinks_KeptWithTheirCells) {
  const excel::WorkbookData book = ParseBook(Sheet(
      "<Row ss:Index=\"17\"><Cell ss:HRef=\"Rappel.doc\" "
      "x:HRefScreenTip=\"Voir le rappel\" "
      "k:HRefText=\"le rappel\"><Data ss:Type=\"String\">le "
      "rappel</Data></Cell>"
      "<Cell ss:HRef=\"#remise!A3\"/>"
      "<Cell ss:HRef=\"http://example.com/page.htm#section\"/></Row>"
      "<Row ss:Index=\"70\"><Cell ss:Index=\"3\"><Comment ss:Author=\"KAP\">"
      "<ss:Data xmlns=\"http://www.w3.org/TR/REC-html40\"><Font "
      "html:Face=\"Tahoma\">Ne pas "
      "supprimer ce commentaire.</Font><Font> Merci "
      "!</Font></ss:Data></Comment></Cell>"
      "<Cell><Comment/></Cell></Row>"));
  const excel::SheetData& sheet = book.sheets.at(0);
  // Keyed by column in row 17. A reference that begins with '#' has an empty address, so
  // "#remise!A3" gives "" and "remise!A3"; one without '#' has an empty second part.
  const std::vector<std::pair<int32_t, excel::CellHyperlink>> links = {
      {1, {"Rappel.doc", "", "Voir le rappel", "le rappel"}},
      {2, {"", "remise!A3", "", ""}},
      {3, {"http://example.com/page.htm", "section", "", ""}},
  };
  for (const auto& [column, link] : links) {
    SCOPED_TRACE(column);
    // The hyperlink is dereferenced on the next line, so a cell that lost its link has to end the
    // test here.
    ASSERT_TRUE(CellAt(sheet, 17, column).hyperlink());
    EXPECT_EQ(*CellAt(sheet, 17, column).hyperlink(), link);
  }
  ASSERT_TRUE(CellAt(sheet, 70, 3).comment());
  // The comment's text is split over two Font elements, and the second starts with a space. The
  // runs are joined exactly as they stand, and the formatting is dropped.
  EXPECT_EQ(
      *CellAt(sheet, 70, 3).comment(),
      (excel::CellComment{"KAP", "Ne pas supprimer ce commentaire. Merci !"}));
  ASSERT_TRUE(CellAt(sheet, 70, 4).comment());
  // An empty Comment element still counts as a comment, one with neither author nor text. It must
  // not be mistaken for a cell without a comment.
  EXPECT_EQ(*CellAt(sheet, 70, 4).comment(), excel::CellComment{});
  // The comment's own ss:Data element must not be taken for the cell's value, which stays empty.
  EXPECT_TRUE(CellAt(sheet, 70, 3).value.IsEmpty());
}

// One worksheet with its styles, and what the reader should conclude about which cells are locked.
struct LockCase {
  std::string name;
  std::string styles;  // Style elements besides Default
  std::string table;
  std::vector<std::pair<std::string, bool>> probes;  // cell address → locked
  // Upper bound on the length of lock_runs. It fails a reader that gets the flags right but stores
  // them cell by cell instead of in merged areas.
  size_t max_runs;
};

// A cell's own style decides first, then its row's, then its column's, then the Default style, and
// a cell is locked when none of them says otherwise. The rule holds for places without a Cell
// element too, which is why the probes reach as far as IV65536, the last cell of a sheet.
TEST(WorkbookReaderTest,
     Parse_ProtectionStyles_LockRunsFollowCellRowColumnAndDefault) {
  const std::string unlocked =
      "<Style ss:ID=\"u\"><Protection ss:Protected=\"0\"/></Style>";
  const std::string locked =
      "<Style ss:ID=\"l\"><Protection ss:Protected=\"1\"/></Style>";
  // Says nothing about protection, so a cell in this style must take the flag from the Default
  // style: locked in the first case below, unlocked in the second.
  const std::string font =
      "<Style ss:ID=\"bold\"><Font ss:Bold=\"1\"/></Style>";
  // Span and merge attributes count the extra places, not the total. Column 2 with Span 2 covers B
  // to D, row 5 with Span 9 covers rows 5 to 14, and a cell at B2 with MergeAcross 2 and MergeDown
  // 1 covers B2 to D3. The run limits follow from the shapes: a block of four cells is one run,
  // while a locked row 3 cuts the unlocked column B into two, rows 1 to 2 and 4 to 65536. A sheet
  // with nothing unlocked needs no run.
  const std::vector<LockCase> cases = {
      {"nothing unlocked",
       font,
       "<Row><Cell ss:StyleID=\"bold\"/></Row>",
       {{"A1", true}, {"IV65536", true}},
       0},
      {"default style unlocked",
       "<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Protection "
       "ss:Protected=\"0\"/></Style>" +
           font,
       "<Row><Cell ss:StyleID=\"bold\"/></Row>",
       {{"A1", false}, {"IV65536", false}},
       1},
      {"whole column",
       unlocked,
       "<Column ss:Index=\"2\" ss:StyleID=\"u\"/>",
       {{"A1", true}, {"B1", false}, {"B65536", false}, {"C1", true}},
       1},
      {"columns with a span",
       unlocked,
       "<Column ss:Index=\"2\" ss:Span=\"2\" ss:StyleID=\"u\"/>",
       {{"A9", true}, {"B9", false}, {"D9", false}, {"E9", true}},
       1},
      {"whole row",
       unlocked,
       "<Row ss:Index=\"5\" ss:StyleID=\"u\"/>",
       {{"A4", true}, {"A5", false}, {"IV5", false}, {"A6", true}},
       1},
      {"rows with a span",
       unlocked,
       "<Row ss:Index=\"5\" ss:Span=\"9\" ss:StyleID=\"u\"/>",
       {{"A4", true}, {"C5", false}, {"C14", false}, {"C15", true}},
       1},
      {"one cell",
       unlocked,
       "<Row ss:Index=\"3\"><Cell ss:Index=\"3\" ss:StyleID=\"u\"/></Row>",
       {{"C3", false}, {"B3", true}, {"D3", true}, {"C2", true}, {"C4", true}},
       1},
      {"a block of cells",
       unlocked,
       "<Row ss:Index=\"2\"><Cell ss:Index=\"2\" ss:StyleID=\"u\"/><Cell "
       "ss:StyleID=\"u\"/></Row>"
       "<Row><Cell ss:Index=\"2\" ss:StyleID=\"u\"/><Cell "
       "ss:StyleID=\"u\"/></Row>",
       {{"B2", false}, {"C3", false}, {"D2", true}, {"B4", true}},
       1},
      {"row style wins over column style",
       unlocked + locked,
       "<Column ss:Index=\"2\" ss:StyleID=\"u\"/><Row ss:Index=\"3\" "
       "ss:StyleID=\"l\"/>",
       {{"B2", false}, {"B3", true}, {"B4", false}, {"C3", true}},
       2},
      {"cell style wins over row style",
       unlocked + locked,
       "<Row ss:Index=\"3\" ss:StyleID=\"u\"><Cell ss:Index=\"2\" "
       "ss:StyleID=\"l\"/></Row>",
       {{"A3", false}, {"B3", true}, {"C3", false}},
       2},
      {"a cell without style takes its row's",
       unlocked,
       "<Row ss:StyleID=\"u\"><Cell><Data "
       "ss:Type=\"Number\">1</Data></Cell></Row>",
       {{"A1", false}, {"B1", false}, {"A2", true}},
       1},
      {"a cell without style takes its column's",
       unlocked,
       "<Column ss:StyleID=\"u\"/><Row><Cell><Data "
       "ss:Type=\"Number\">1</Data></Cell></Row>",
       {{"A1", false}, {"A2", false}, {"B1", true}},
       1},
      {"a style inherits its parent's flag",
       unlocked + "<Style ss:ID=\"child\" ss:Parent=\"u\"><Font "
                  "ss:Bold=\"1\"/></Style>",
       "<Row><Cell ss:StyleID=\"child\"/></Row>",
       {{"A1", false}, {"B1", true}},
       1},
      {"a merged cell's style covers the merged cells",
       unlocked,
       "<Row ss:Index=\"2\"><Cell ss:Index=\"2\" ss:MergeAcross=\"2\" "
       "ss:MergeDown=\"1\" "
       "ss:StyleID=\"u\"/></Row>",
       {{"B2", false}, {"D3", false}, {"E2", true}, {"B4", true}},
       1},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const excel::WorkbookData book =
        ParseBook("<Styles>" + c.styles + "</Styles>" + Sheet(c.table));
    // Refers into `book`, which lives until the end of this pass of the loop.
    const std::vector<excel::LockRun>& runs = book.sheets.at(0).lock_runs;
    for (const auto& [address, expected] : c.probes) {
      SCOPED_TRACE(address);
      EXPECT_EQ(testing::IsLocked(runs, testing::Ref(address)), expected);
    }
    // A limit and not an exact count, so a reader that merges areas better still passes.
    EXPECT_LE(runs.size(), c.max_runs);
  }
}

// A sheet can be marked as protected by the attribute ss:Protected or by the element
// ProtectContents in its options, and one of them is enough. Files in which the two contradict
// each other are refused; that case stands in the table of bad files.
TEST(WorkbookReaderTest, Parse_SheetProtection_EitherPlaceProtects) {
  // Each row gives the attribute, the option and the expected result. An empty ProtectContents
  // element counts as True, since its presence alone sets the flag, while an explicit False leaves
  // the sheet open.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"", "", false},
      {" ss:Protected=\"1\"", "", true},
      {" ss:Protected=\"0\"", "", false},
      {"", "<ProtectContents>True</ProtectContents>", true},
      {"", "<ProtectContents/>", true},
      {"", "<ProtectContents>False</ProtectContents>", false},
      {" ss:Protected=\"1\"", "<ProtectContents>True</ProtectContents>", true},
  };
  for (const auto& [attribute, option, expected] : cases) {
    SCOPED_TRACE(attribute + option);
    // ProtectObjects is False in every row and must not be confused with ProtectContents. The
    // password sits in the k:Sheet extension and is read whether or not the sheet is protected,
    // which is why it is checked for the unprotected rows too.
    const excel::WorkbookData book = ParseBook(
        "<Worksheet ss:Name=\"réponses\"" + attribute +
        "><WorksheetOptions "
        "xmlns=\"urn:schemas-microsoft-com:office:excel\"><Selected/>" +
        option +
        "<ProtectObjects>False</ProtectObjects></WorksheetOptions>"
        "<k:Sheet ProtectionPassword=\"secret\"/></Worksheet>");
    EXPECT_EQ(book.sheets.at(0).protected_contents, expected);
    EXPECT_TRUE(security::PasswordOpens(book.sheets.at(0).protection_password,
                                        "secret"));
  }
}

TEST(WorkbookReaderTest,
     Parse_WorkbookOptions_ProtectionPasswordSharingAndActiveSheet) {
  // Without the option elements the flags are off, and the password is an empty string, not the
  // digest of an empty one.
  const excel::WorkbookData plain =
      ParseBook("<Worksheet ss:Name=\"facture\"/>");
  EXPECT_FALSE(plain.protect_structure);
  EXPECT_FALSE(plain.shared);
  EXPECT_EQ(plain.password, "");

  // The options come from two places: the active sheet and the protection flags from the
  // spreadsheet's own ExcelWorkbook element, the passwords, sharing and change list from
  // k:Workbook. ExcelWorkbook stands before the worksheets, so the reader meets the active sheet's
  // number before it knows how many sheets there are.
  const excel::WorkbookData book = ParseBook(
      "<ExcelWorkbook "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\"><WindowHeight>9000"
      "</WindowHeight><ActiveSheet>1</ActiveSheet><ProtectStructure>True</"
      "ProtectStructure>"
      "<ProtectWindows>False</ProtectWindows></ExcelWorkbook>"
      "<Worksheet ss:Name=\"facture\"/><Worksheet ss:Name=\"remise\"/>"
      "<k:Workbook Password=\"kap814\" StructurePassword=\"kap\" Shared=\"1\" "
      "ListChangesOnNewSheet=\"1\"/>");
  // The number counts from 0, so 1 means the second sheet, "remise".
  EXPECT_EQ(book.active_sheet, 1);
  EXPECT_TRUE(book.protect_structure);
  EXPECT_FALSE(book.protect_windows);
  // The password for opening the file and the one for its structure are separate fields; different
  // texts show that they are not swapped.
  EXPECT_TRUE(security::PasswordOpens(book.password, "kap814"));
  EXPECT_TRUE(security::PasswordOpens(book.structure_password, "kap"));
  EXPECT_TRUE(book.shared);
  EXPECT_TRUE(book.list_changes_on_new_sheet);
}

// A digest in a form the writer never produced (rounds the file chose, a hash
// of another length) is refused as the file is read, wherever a password
// goes; a digest the writer produced, now or before, reads as it is.
TEST(WorkbookReaderTest, Parse_PasswordDigestOfAnotherForm_Refused) {
  // Includes the '$' on both sides, so that a digest is put together as scheme, rounds, salt and
  // hash with no further separators.
  const std::string salt = "$000102030405060708090a0b0c0d0e0f$";
  // 64 hexadecimal digits are 32 bytes, the output size of SHA-256. The refused form below with
  // "aa" added has 66 digits.
  const std::string hash(64, 'a');
  struct Place {
    std::string before;
    std::string after;
    std::string attribute;  // as the fault names it
  };
  // The places where the format can carry a password, each split into the XML before and after the
  // value so that a digest can be set between them. A new password attribute in the format needs a
  // row here.
  const Place places[] = {
      {"<Worksheet ss:Name=\"f\"><k:Sheet ProtectionPassword=\"",
       "\"/></Worksheet>", "'ProtectionPassword' of sheet 'f'"},
      {"<Worksheet ss:Name=\"f\"/><k:ChartSheet Name=\"c\" "
       "ProtectionPassword=\"",
       "\"/>", "'ProtectionPassword' of sheet 'c'"},
      {"<Worksheet ss:Name=\"f\"/><k:Workbook Password=\"", "\"/>",
       "'Password' of the workbook"},
      {"<Worksheet ss:Name=\"f\"/><k:Workbook StructurePassword=\"", "\"/>",
       "'StructurePassword' of the workbook"},
  };
  for (const auto& [before, after, attribute] : places) {
    SCOPED_TRACE(attribute);
    // The first two forms differ from an accepted digest only in the number of rounds. That number
    // is the work a password check costs, so a file that could choose it freely could make opening
    // slow or the digest weak. The last element is spelled as std::string because a braced list in
    // a range-based for needs elements of one type.
    for (const std::string& digest :
         {"pbkdf2-sha256$10000000" + salt + hash,
          "pbkdf2-sha256$1" + salt + hash,
          "pbkdf2-sha256$20000" + salt + hash + "aa",
          std::string("pbkdf2-sha256$")}) {
      SCOPED_TRACE(digest);
      // The message names the attribute and its owner but does not repeat the digest.
      ExpectInvalid(Book(before + digest + after),
                    "the attribute " + attribute +
                        " holds a password digest in a form this "
                        "application does not write (line 1)");
    }
    // Both round counts have to stay readable. If the writer moves to another count, files saved
    // with these must still open.
    for (const char* rounds : {"20000", "600000"}) {
      const std::string digest =
          "pbkdf2-sha256$" + std::string(rounds) + salt + hash;
      EXPECT_NO_THROW(ParseBook(before + digest + after));
    }
  }
}

// Each password written in clear costs a digest as the file is read: a file
// may hold only a few, so that opening it stays quick.
TEST(WorkbookReaderTest, Parse_PasswordsInClear_AtMostEight) {
  // The sheets are built once and used twice: as they stand they must pass, and with one more
  // password they must fail. That pins the limit from both sides.
  std::string sheets;
  for (int i = 1; i <= 8; ++i) {
    sheets += "<Worksheet ss:Name=\"f" + std::to_string(i) +
              "\"><k:Sheet ProtectionPassword=\"p\"/></Worksheet>";
  }
  // An empty password is no password: it costs nothing.
  sheets +=
      "<Worksheet ss:Name=\"g\"><k:Sheet ProtectionPassword=\"\"/>"
      "</Worksheet>";
  // Eight sheets with a password and one with an empty password make nine sheets that are
  // accepted.
  EXPECT_EQ(ParseBook(sheets).sheets.size(), 9u);
  // The ninth password belongs to the workbook and not to a sheet, which shows that one count runs
  // over the whole file.
  ExpectInvalid(Book(sheets + "<k:Workbook Password=\"p\"/>"),
                "the file holds more than 8 passwords in clear (line 1)");
}

// A custom property's name is the name of its XML element. An element name cannot hold a space, so
// it is written as _x0020_ and decoded on reading: Numéro_x0020_client becomes "Numéro client".
TEST(WorkbookReaderTest, Parse_DocumentProperties_CustomOnesWithTheirTypes) {
  const excel::WorkbookData book = ParseBook(
      "<DocumentProperties "
      "xmlns=\"urn:schemas-microsoft-com:office:office\"><Title>Facture"
      "</Title><Subject>Exercice</Subject><Author>KAP</Author><LastAuthor>x</"
      "LastAuthor>"
      "<Company>KAP formation</Company><Created>2003-05-14T08:00:00Z</Created>"
      "</DocumentProperties>"
      "<CustomDocumentProperties "
      "xmlns=\"urn:schemas-microsoft-com:office:office\">"
      "<Numéro_x0020_client dt:dt=\"i4\">4512</Numéro_x0020_client>"
      "<Taux dt:dt=\"float\">19.6</Taux>"
      "<Payée dt:dt=\"boolean\">1</Payée>"
      "<Échéance dt:dt=\"dateTime.tz\">2003-06-30T00:00:00Z</Échéance>"
      "<Service dt:dt=\"string\">Comptabilité</Service>"
      "<Note>sans type</Note>"
      "</CustomDocumentProperties><Worksheet ss:Name=\"facture\"/>");
  EXPECT_EQ(book.properties.title, "Facture");
  EXPECT_EQ(book.properties.subject, "Exercice");
  EXPECT_EQ(book.properties.author, "KAP");
  EXPECT_EQ(book.properties.company, "KAP formation");
  EXPECT_EQ(book.properties.created, "2003-05-14T08:00:00Z");
  // The dt:dt attribute chooses both the property type and the type of the value: i4 gives a
  // 32-bit integer, float a double, boolean a bool. A date becomes a day number, 37802 for
  // 2003-06-30, which is 47 days after the 37755 of 2003-05-14 in the cell test. Without dt:dt the
  // value is a string. The order is that of the file.
  const std::vector<excel::CustomProperty> expected = {
      {"Numéro client", excel::PropertyType::kNumber, Variant(int32_t{4512})},
      {"Taux", excel::PropertyType::kFloat, Variant(19.6)},
      {"Payée", excel::PropertyType::kBoolean, Variant(true)},
      {"Échéance", excel::PropertyType::kDate, Variant(37802.0)},
      {"Service", excel::PropertyType::kString, Variant("Comptabilité")},
      {"Note", excel::PropertyType::kString, Variant("sans type")},
  };
  // Needed before the loop, which indexes the properties that were read by the size of `expected`.
  ASSERT_EQ(book.custom_properties.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(book.custom_properties[i].name, expected[i].name);
    EXPECT_EQ(book.custom_properties[i].type, expected[i].type);
    EXPECT_EQ(book.custom_properties[i].value, expected[i].value);
  }
}

// The position of a shape in the k:Sheet element is its place in the stacking order, so shapes of
// different kinds have to stay in one list. The mixture of check boxes, pictures and a rectangle
// would show a reader that sorted them by kind.
TEST(WorkbookReaderTest, Parse_Shapes_EveryKindInZOrder) {
  const excel::WorkbookData book = ParseBook(
      "<Worksheet ss:Name=\"réponses\"><k:Sheet>"
      "<k:CheckBox Name=\"Case à cocher 1\" Left=\"12\" Top=\"30.5\" "
      "Width=\"90\" Height=\"17.25\" "
      "Text=\"Oui\" Value=\"On\"/>"
      "<k:CheckBox Name=\"Case à cocher 2\" Left=\"12\" Top=\"50\" "
      "Width=\"90\" Height=\"17\" "
      "Value=\"Mixed\"/>"
      "<k:CheckBox Name=\"Case à cocher 3\" Left=\"12\" Top=\"70\" "
      "Width=\"90\" Height=\"17\"/>"
      "<k:Picture Name=\"Picture 2\" Left=\"200\" Top=\"10\" Width=\"120\" "
      "Height=\"80\" "
      "Rotation=\"15\" LockAspectRatio=\"1\" Contrast=\"0.7\" "
      "Brightness=\"0.4\" CropLeft=\"3\" "
      "CropRight=\"4\" CropTop=\"5\" CropBottom=\"6\" Source=\"logo.bmp\"/>"
      "<k:Rectangle Name=\"Rectangle 5\" Left=\"1\" Top=\"2\" Width=\"3\" "
      "Height=\"4\" Text=\"A\"/>"
      "<k:Picture Name=\"Picture 3\" Left=\"0\" Top=\"0\" Width=\"10\" "
      "Height=\"10\"/>"
      "</k:Sheet></Worksheet>");
  const std::vector<excel::ShapeData>& shapes = book.sheets.at(0).shapes;
  // The expected shapes start from testing::Shape, which takes name, kind, left, top, width and
  // height, and then set only what the XML adds. The states On and Mixed are read as 1 and 2.
  excel::ShapeData box1 = testing::Shape(
      "Case à cocher 1", excel::ShapeKind::kCheckBox, 12, 30.5, 90, 17.25);
  box1.text = "Oui";
  box1.check_value = 1;
  excel::ShapeData box2 = testing::Shape(
      "Case à cocher 2", excel::ShapeKind::kCheckBox, 12, 50, 90, 17);
  box2.check_value = 2;
  // Has neither Text nor Value in the file, so it must equal the helper's shape with no field
  // changed.
  excel::ShapeData box3 = testing::Shape(
      "Case à cocher 3", excel::ShapeKind::kCheckBox, 12, 70, 90, 17);
  excel::ShapeData picture =
      testing::Shape("Picture 2", excel::ShapeKind::kPicture, 200, 10, 120, 80);
  picture.rotation = 15;
  picture.lock_aspect_ratio = true;
  // Contrast, brightness, then the crops left, right, top and bottom, then the source. The crops
  // 3, 4, 5 and 6 differ so that two swapped sides would show.
  picture.picture = excel::PictureSettings{0.7, 0.4, 3, 4, 5, 6, "logo.bmp"};
  excel::ShapeData rectangle =
      testing::Shape("Rectangle 5", excel::ShapeKind::kRectangle, 1, 2, 3, 4);
  rectangle.text = "A";
  excel::ShapeData neutral =
      testing::Shape("Picture 3", excel::ShapeKind::kPicture, 0, 0, 10, 10);
  // A picture without any picture attributes still gets a settings object, filled with the
  // defaults. Leaving the field unset would be a different shape.
  neutral.picture = excel::PictureSettings{};
  const std::vector<excel::ShapeData> expected = {box1,    box2,      box3,
                                                  picture, rectangle, neutral};
  ASSERT_EQ(shapes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    // Compares whole shapes, so an attribute that leaks from one shape into its neighbour fails as
    // well.
    EXPECT_EQ(shapes[i], expected[i]);
  }
}

// Code is kept character for character once XML escaping is undone, because line breaks and
// indentation are part of the module's text. The two modules take the two ways to write special
// characters, entities and a CDATA section.
TEST(WorkbookReaderTest, Parse_MacroModules_NameAndText) {
  const excel::WorkbookData book = ParseBook(
      "<Worksheet ss:Name=\"facture\"/>"
      "<k:Module Name=\"module1\">Sub AEffacer()\n  If x &lt; 2 Then "
      "Range(\"A1\").Select\n"
      "End Sub\n</k:Module>"
      "<k:Module Name=\"Outils_2\"><![CDATA[Sub B()\n  s = \"<&>\"\nEnd "
      "Sub]]></k:Module>");
  ASSERT_EQ(book.modules.size(), 2u);
  EXPECT_EQ(book.modules[0].name, "module1");
  // The escaped "&lt;" has become "<", and the line break before the closing tag is kept as the
  // last character.
  EXPECT_EQ(book.modules[0].code,
            "Sub AEffacer()\n  If x < 2 Then Range(\"A1\").Select\nEnd Sub\n");
  EXPECT_EQ(book.modules[1].name, "Outils_2");
  // Inside CDATA the characters < & > stand for themselves and must not be decoded again. This
  // text ends without a line break, and none is added.
  EXPECT_EQ(book.modules[1].code, "Sub B()\n  s = \"<&>\"\nEnd Sub");
}

TEST(WorkbookReaderTest, Parse_AnyPrefixes_NamesMatchedByNamespace) {
  // The same content under prefixes of the file's own choosing; look-alikes in
  // other namespaces are not read.
  const excel::WorkbookData book = Parse(
      "<a:Workbook xmlns:a=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:e=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns:other=\"urn:other\">"
      "<other:Worksheet a:Name=\"ignored\"/>"
      "<a:Worksheet a:Name=\"facture\" other:Protected=\"1\"><a:Table><a:Row>"
      "<a:Cell e:HRefScreenTip=\"astuce\" a:HRef=\"Rappel.doc\"><a:Data "
      "a:Type=\"Number\">3"
      "</a:Data></a:Cell></a:Row></a:Table>"
      "<e:WorksheetOptions><e:ProtectContents>True</e:ProtectContents></"
      "e:WorksheetOptions>"
      "</a:Worksheet>"
      "<Worksheet xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "a:Name=\"remise\"/>"
      "</a:Workbook>",
      kFileName);
  // The file has three elements with the local name Worksheet. The first is in another namespace
  // and yields no sheet. The last one declares the spreadsheet namespace on itself, and a
  // declaration already holds for the element that carries it.
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "facture");
  EXPECT_EQ(book.sheets[1].name, "remise");
  EXPECT_TRUE(book.sheets[0].protected_contents);
  EXPECT_EQ(CellAt(book.sheets[0], 1, 1).value, Variant(3.0));
  // The attributes e:HRefScreenTip and a:HRef come in the opposite order to the other link tests.
  // The tip is read before its link is known and must still reach it.
  EXPECT_EQ(CellAt(book.sheets[0], 1, 1).hyperlink()->screen_tip, "astuce");
}

// Elements and attributes of the spreadsheet's own namespaces that the reader has no use for are
// passed over without a fault. The k namespace is stricter: unknown names in it are refused, as
// the table of bad files shows.
TEST(WorkbookReaderTest, Parse_WhatTheSpreadsheetAlsoWrites_Ignored) {
  const excel::WorkbookData book = ParseBook(
      "<OfficeDocumentSettings "
      "xmlns=\"urn:schemas-microsoft-com:office:office\"/>"
      "<Styles><Style ss:ID=\"s21\"><Alignment ss:Vertical=\"Bottom\"/><Font "
      "ss:Bold=\"1\"/>"
      "<NumberFormat ss:Format=\"Short Date\"/></Style></Styles>"
      "<Names><NamedRange ss:Name=\"Total\" "
      "ss:RefersTo=\"=facture!R1C1\"/></Names>"
      "<Worksheet ss:Name=\"facture\"><Table ss:ExpandedColumnCount=\"2\" "
      "ss:ExpandedRowCount=\"1\" x:FullColumns=\"1\" "
      "ss:DefaultRowHeight=\"12.75\">"
      "<Column ss:Width=\"60\"/><Row ss:AutoFitHeight=\"0\"><Cell "
      "ss:StyleID=\"s21\">"
      "<Data ss:Type=\"String\">a</Data><NamedCell "
      "ss:Name=\"Total\"/></Cell><Cell>"
      "<PhoneticText "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\">x</PhoneticText></Cell>"
      "</Row></Table><WorksheetOptions "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\">"
      "<PageSetup><Header "
      "x:Margin=\"0.4\"/></PageSetup><Panes><Pane><Number>3</Number></Pane>"
      "</Panes></WorksheetOptions><DataValidation "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\">"
      "<Range>R1C1</Range></DataValidation></Worksheet>");
  ASSERT_EQ(book.sheets.size(), 1u);
  // The second Cell holds nothing but a PhoneticText element, so it gets no entry. A cell is worth
  // storing for a value, a formula, a link or a comment, as the tests above show.
  EXPECT_EQ(book.sheets[0].cells.size(), 1u);
  EXPECT_EQ(CellAt(book.sheets[0], 1, 1).value, Variant("a"));
}

TEST(WorkbookReaderTest, Parse_OtherEncodings_ConvertedToUtf8) {
  // In ISO-8859-1 the letter é is the single byte E9, which is not valid UTF-8 at this place, so
  // the name comes out right only if the declared encoding is honoured. The escape \xE9 ends
  // before the 'p' because 'p' is not a hexadecimal digit.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Workbook "
      "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
      "ss:Name=\"r\xE9ponses\"/>"
      "</Workbook>";
  EXPECT_EQ(Parse(latin1, kFileName).sheets.at(0).name, "réponses");

  // Has no XML declaration, so the encoding can be told only from the byte order mark put in front
  // below.
  const std::u16string text =
      u"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      u"xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
      u"ss:Name=\"r\u00e9ponses\"/>"
      u"</Workbook>";
  // The bytes FF FE mark UTF-16 with the low byte first, and the loop writes each unit in that
  // order. The letter é, U+00E9, becomes E9 00. Plain letters bring a zero byte too, so the rule
  // that a file holds no NUL byte cannot be applied to the raw bytes of such a file.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(Parse(utf16, kFileName).sheets.at(0).name, "réponses");
}

// One file to be refused. `xml` is the complete file content, not a body, so cases can also spoil
// the declaration or the root; `fault` is what ExpectInvalid expects, without the file name and
// the closing period.
struct BadCase {
  std::string name;
  std::string xml;
  std::string fault;
};

// Builds `depth` elements one inside the other. They are in the x namespace, whose unknown
// elements are passed over, so the depth is the only thing to object to.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<x:Deep>";
    close += "</x:Deep>";
  }
  return open + close;
}

// Builds sheets named S1, S2 and so on. The names differ, so the limit on the number of sheets is
// reached before anything else is wrong.
std::string ManySheets(int count) {
  std::string sheets;
  for (int i = 1; i <= count; ++i)
    sheets += "<Worksheet ss:Name=\"S" + std::to_string(i) + "\"/>";
  return sheets;
}

// Parse raises one error and stops, so a case should break a single rule; a second fault in the
// same file could be the one reported. The texts are compared in full, down to the line number,
// and rewording a message in the reader means changing it here.
TEST(WorkbookReaderTest, Parse_BadFiles_RefusedNamingTheFault) {
  // The smallest acceptable content. A workbook without a sheet is refused for that reason alone,
  // so cases about styles, options or modules add this to leave their own fault as the only one.
  const std::string sheet = "<Worksheet ss:Name=\"facture\"/>";
  // A good file to be cut short. Dropping the last 5 characters leaves "</Work" as the closing
  // tag, and cutting 4 characters into "ss:Type" leaves an attribute without a value, so the two
  // truncated cases fail in different ways.
  const std::string valid =
      Book(Sheet("<Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>"));
  // Several limits are tested one step beyond: row 65535 with MergeDown 2 ends at 65537, a cell at
  // column 255 with MergeAcross 2 and a Column at 250 with Span 7 both end at 257, and 64 nested
  // elements inside the root make 65 levels. A row number too long for an integer is held at
  // 2147483647 and reported as beyond the last row, instead of wrapping round to a small one.
  // Names are compared without regard to case, accented letters included, so réponses and RÉPONSES
  // collide.
  const std::vector<BadCase> cases = {
      {"not XML", "Facture 2003, total 45 EUR",
       "the file holds no XML element"},
      {"empty", "", "the file holds no XML element"},
      {"truncated", valid.substr(0, valid.size() - 5),
       "the XML is malformed (Start-end tags mismatch) at line 1"},
      {"truncated in a tag", valid.substr(0, valid.find("ss:Type") + 4),
       "the XML is malformed (Error parsing element attribute) at line 1"},
      {"truncated on a later line",
       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
       "<Worksheet\n ss:Name=",
       "the XML is malformed (Error parsing element attribute) at line 3"},
      {"another root", "<html><body>Facture</body></html>",
       "the file is not a spreadsheet workbook (its root element is 'html') "
       "(line 1)"},
      {"a workbook of another namespace", "<Workbook xmlns=\"urn:other\"/>",
       "the file is not a spreadsheet workbook (its root element is not in the "
       "namespace "
       "urn:schemas-microsoft-com:office:spreadsheet) (line 1)"},
      {"a root of our own namespace",
       "<k:Workbook xmlns:k=\"urn:k57260:workbook-extension\"/>",
       "the file is not a spreadsheet workbook (its root element is not in the "
       "namespace "
       "urn:schemas-microsoft-com:office:spreadsheet) (line 1)"},
      {"text before the root", "Facture: " + Book(sheet),
       "the file holds text outside its root element"},
      {"a declaration after text", " " + Book(sheet),
       "the XML declaration is not at the start of the file"},
      {"two roots", Book(sheet) + "<Workbook/>",
       "the file holds more than one root element (line 1)"},
      {"text after the root", Book(sheet) + "total",
       "the file holds text outside its root element"},
      {"duplicate attribute", Book("<Worksheet ss:Name=\"a\" ss:Name=\"b\"/>"),
       "element 'Worksheet' has the attribute 'ss:Name' twice (line 1)"},
      {"duplicate attribute under two prefixes",
       Book("<Worksheet ss:Name=\"a\" "
            "xmlns:s2=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "s2:Name=\"b\"/>"),
       "element 'Worksheet' has the attribute 'Name' twice (line 1)"},
      {"a row beyond 65536", Book(Sheet("<Row ss:Index=\"70000\"/>")),
       "row 70000 of sheet 'facture' is beyond the last row (65536) (line 1)"},
      {"rows spanning beyond 65536",
       Book(Sheet("<Row ss:Index=\"65536\" ss:Span=\"1\"/>")),
       "row 65537 of sheet 'facture' is beyond the last row (65536) (line 1)"},
      {"a huge row number",
       Book(Sheet("<Row ss:Index=\"99999999999999999999999\"/>")),
       "row 2147483647 of sheet 'facture' is beyond the last row (65536) (line "
       "1)"},
      {"a cell merged below the last row",
       Book(Sheet("<Row ss:Index=\"65535\"><Cell ss:MergeDown=\"2\"/></Row>")),
       "row 65537 of sheet 'facture' is beyond the last row (65536) (line 1)"},
      {"a column beyond IV",
       Book(Sheet("<Row ss:Index=\"3\"><Cell ss:Index=\"257\"/></Row>")),
       "column 257 in row 3 of sheet 'facture' is beyond the last column (IV) "
       "(line 1)"},
      {"a cell merged beyond IV",
       Book(Sheet("<Row><Cell ss:Index=\"255\" ss:MergeAcross=\"2\"/></Row>")),
       "column 257 in row 1 of sheet 'facture' is beyond the last column (IV) "
       "(line 1)"},
      {"a column element beyond IV",
       Book(Sheet("<Column ss:Index=\"250\" ss:Span=\"7\"/>")),
       "column 257 of sheet 'facture' is beyond the last column (IV) (line 1)"},
      {"row zero", Book(Sheet("<Row ss:Index=\"0\"/>")),
       "row 0 of sheet 'facture' does not exist (line 1)"},
      {"a negative index", Book(Sheet("<Row ss:Index=\"-4\"/>")),
       "the attribute 'Index' of sheet 'facture' is '-4', not a whole number "
       "(line 1)"},
      {"rows out of order",
       Book(Sheet("<Row ss:Index=\"5\"/><Row ss:Index=\"3\"/>")),
       "row 3 of sheet 'facture' overlaps the row before it (line 1)"},
      {"cells out of order",
       Book(Sheet("<Row><Cell ss:Index=\"4\"/><Cell ss:Index=\"2\"/></Row>")),
       "cell B1 of sheet 'facture' overlaps the cell before it (line 1)"},
      {"a cell inside a merged one",
       Book(Sheet(
           "<Row><Cell ss:MergeAcross=\"2\"/><Cell ss:Index=\"3\"/></Row>")),
       "cell C1 of sheet 'facture' overlaps the cell before it (line 1)"},
      {"cells in a spanning row",
       Book(Sheet("<Row ss:Span=\"2\"><Cell/></Row>")),
       "row 1 of sheet 'facture' spans several rows and holds cells (line 1)"},
      {"an unknown cell type",
       Book(Sheet("<Row><Cell ss:Index=\"3\"><Data "
                  "ss:Type=\"Currency\">5</Data></Cell></Row>")),
       "cell C1 of sheet 'facture' has the unknown data type 'Currency' (line "
       "1)"},
      {"data without type",
       Book(Sheet("<Row><Cell><Data>5</Data></Cell></Row>")),
       "cell A1 of sheet 'facture' has data without ss:Type (line 1)"},
      {"a number that is not one",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"Number\">1,5</Data></Cell></Row>")),
       "the value '1,5' of cell A1 of sheet 'facture' is not a number (line "
       "1)"},
      {"a Boolean that is not one",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"Boolean\">TRUE</Data></Cell></Row>")),
       "the value 'TRUE' of cell A1 of sheet 'facture' is not a Boolean (0 or "
       "1) (line 1)"},
      {"a date before 1900",
       Book(Sheet(
           "<Row><Cell><Data "
           "ss:Type=\"DateTime\">1850-01-01T00:00:00.000</Data></Cell></Row>")),
       "the value '1850-01-01T00:00:00.000' of cell A1 of sheet 'facture' is "
       "not a date and time "
       "from 1900 on (1900-01-01T00:00:00.000) (line 1)"},
      {"an unknown error value",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"Error\">#OOPS</Data></Cell></Row>")),
       "the value '#OOPS' of cell A1 of sheet 'facture' is not an error value "
       "(#DIV/0!, #N/A, "
       "#NAME?, #NULL!, #NUM!, #REF!, #VALUE!) (line 1)"},
      {"two values in a cell",
       Book(Sheet("<Row><Cell><Data ss:Type=\"Number\">1</Data><Data "
                  "ss:Type=\"Number\">2</Data>"
                  "</Cell></Row>")),
       "the element 'Data' appears twice in cell A1 of sheet 'facture' (line "
       "1)"},
      {"a screen tip without link",
       Book(Sheet("<Row><Cell x:HRefScreenTip=\"astuce\"/></Row>")),
       "cell A1 of sheet 'facture' has a screen tip or link text but no "
       "ss:HRef (line 1)"},
      {"a text too long",
       Book(Sheet("<Row><Cell><Data ss:Type=\"String\">" +
                  std::string(32768, 'a') + "</Data></Cell></Row>")),
       "the value of cell A1 of sheet 'facture' is longer than 32767 "
       "characters (line 1)"},
      {"an entity bomb",
       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY "
       "lol2 "
       "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\"><!ENTITY lol3 "
       "\"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>" +
           Book(Sheet("<Row><Cell><Data "
                      "ss:Type=\"String\">&lol3;</Data></Cell></Row>")),
       "a document type declaration (DOCTYPE) is not allowed"},
      {"an external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY secret SYSTEM "
       "\"file:///etc/passwd\">]>" +
           Book(Sheet("<Row><Cell><Data "
                      "ss:Type=\"String\">&secret;</Data></Cell></Row>")),
       "a document type declaration (DOCTYPE) is not allowed"},
      {"a DOCTYPE", "<!DOCTYPE Workbook SYSTEM \"workbook.dtd\">" + Book(sheet),
       "a document type declaration (DOCTYPE) is not allowed"},
      {"an undeclared entity",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"String\">&lol;</Data></Cell></Row>")),
       "the entity '&lol;' is not defined (line 1)"},
      {"an entity without end",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"String\">R&D</Data></Cell></Row>")),
       "the entity '&D' is not defined (line 1)"},
      {"a reference to character zero",
       Book(Sheet(
           "<Row><Cell><Data ss:Type=\"String\">a&#0;b</Data></Cell></Row>")),
       "the character reference '&#0;' is not defined (line 1)"},
      {"a reference to a surrogate", Book("<Worksheet ss:Name=\"&#xD800;\"/>"),
       "the character reference '&#xD800;' is not defined (line 1)"},
      {"text that is not UTF-8", Book("<Worksheet ss:Name=\"r\xE9ponses\"/>"),
       "the text is not valid UTF-8 (line 1)"},
      {"an encoding we do not convert",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" +
           Book(sheet).substr(38),
       "the encoding 'windows-1252' is not supported (use UTF-8) (line 1)"},
      {"a NUL byte", Book(sheet) + std::string(1, '\0'),
       "the file holds a NUL byte"},
      {"an undeclared prefix", Book("<Worksheet s:Name=\"a\"/>"),
       "the prefix 's' is not declared (line 1)"},
      {"a bad qualified name", Book("<Worksheet ss:Name=\"a\" a:b:c=\"1\"/>"),
       "the name 'a:b:c' is not a valid qualified name (line 1)"},
      {"nesting too deep", Book(sheet + Nested(64)),
       "elements are nested deeper than 64 levels (line 1)"},
      {"no sheet", Book(""), "the workbook has no sheet (line 1)"},
      {"too many sheets", Book(ManySheets(1025)),
       "the workbook has more than 1024 sheets (line 1)"},
      {"a sheet without name", Book("<Worksheet/>"),
       "a sheet has no name (line 1)"},
      {"an empty sheet name", Book("<Worksheet ss:Name=\"\"/>"),
       "a sheet has an empty name (line 1)"},
      {"a sheet name too long",
       Book("<Worksheet ss:Name=\"" + std::string(32, 'a') + "\"/>"),
       "the sheet name '" + std::string(32, 'a') +
           "' is longer than 31 characters (line 1)"},
      {"a sheet name with a slash", Book("<Worksheet ss:Name=\"2003/05\"/>"),
       "the sheet name '2003/05' holds one of the characters : \\ / ? * [ ] "
       "(line 1)"},
      {"a sheet name in apostrophes",
       Book("<Worksheet ss:Name=\"'facture'\"/>"),
       "the sheet name ''facture'' begins or ends with an apostrophe (line 1)"},
      {"two sheets of one name",
       Book(sheet + "<Worksheet ss:Name=\"FACTURE\"/>"),
       "two sheets are named 'FACTURE' (line 1)"},
      {"two accented sheets of one name",
       Book("<Worksheet ss:Name=\"réponses\"/><k:ChartSheet "
            "Name=\"RÉPONSES\"/>"),
       "two sheets are named 'RÉPONSES' (line 1)"},
      {"an undefined style",
       Book(Sheet("<Row><Cell ss:StyleID=\"s99\"/></Row>")),
       "cell A1 of sheet 'facture' refers to the style 's99', which is not "
       "defined (line 1)"},
      {"an undefined parent style",
       Book("<Styles><Style ss:ID=\"a\" ss:Parent=\"b\"/></Styles>" + sheet),
       "a style names the parent 'b', which is not defined (line 1)"},
      {"parent styles in a cycle",
       Book("<Styles><Style ss:ID=\"a\" ss:Parent=\"b\"/><Style ss:ID=\"b\" "
            "ss:Parent=\"a\"/>"
            "</Styles>" +
            sheet),
       "the parents of the styles form a cycle (line 1)"},
      {"a style defined twice",
       Book("<Styles><Style ss:ID=\"a\"/><Style ss:ID=\"a\"/></Styles>" +
            sheet),
       "the style 'a' is defined twice (line 1)"},
      {"a protection flag that is not one",
       Book("<Styles><Style ss:ID=\"a\"><Protection "
            "ss:Protected=\"yes\"/></Style></Styles>" +
            sheet),
       "the attribute 'Protected' of the style 'a' is 'yes', not 0 or 1 (line "
       "1)"},
      {"a table smaller than its cells",
       Book("<Worksheet ss:Name=\"facture\"><Table "
            "ss:ExpandedRowCount=\"2\"><Row ss:Index=\"3\"/>"
            "</Table></Worksheet>"),
       "sheet 'facture' uses row 3, beyond its ss:ExpandedRowCount (2) (line "
       "1)"},
      {"a table narrower than its cells",
       Book("<Worksheet ss:Name=\"facture\"><Table "
            "ss:ExpandedColumnCount=\"2\"><Row><Cell "
            "ss:Index=\"3\"/></Row></Table></Worksheet>"),
       "sheet 'facture' uses column C, beyond its ss:ExpandedColumnCount (2) "
       "(line 1)"},
      {"a table wider than the sheet",
       Book("<Worksheet ss:Name=\"facture\"><Table "
            "ss:ExpandedColumnCount=\"300\"/></Worksheet>"),
       "the attribute 'ExpandedColumnCount' of sheet 'facture' is 300, beyond "
       "256 (line 1)"},
      {"two tables",
       Book("<Worksheet ss:Name=\"facture\"><Table/><Table/></Worksheet>"),
       "the element 'Table' appears twice in sheet 'facture' (line 1)"},
      {"protection that disagrees",
       Book("<Worksheet ss:Name=\"facture\" "
            "ss:Protected=\"0\"><WorksheetOptions "
            "xmlns=\"urn:schemas-microsoft-com:office:excel\"><ProtectContents>"
            "True"
            "</ProtectContents></WorksheetOptions></Worksheet>"),
       "sheet 'facture' is protected according to one of ss:Protected and "
       "ProtectContents and "
       "not the other (line 1)"},
      {"a workbook option that is not a flag",
       Book(
           "<ExcelWorkbook "
           "xmlns=\"urn:schemas-microsoft-com:office:excel\"><ProtectStructure>"
           "oui</ProtectStructure></ExcelWorkbook>" +
           sheet),
       "'ProtectStructure' is 'oui', not True or False (line 1)"},
      {"an active sheet that does not exist",
       Book("<ExcelWorkbook "
            "xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1"
            "</ActiveSheet></ExcelWorkbook>" +
            sheet),
       "the active sheet 1 does not exist (the sheets count from 0 to 0)"},
      {"an unknown element of our namespace",
       Book(sheet + "<k:Chart Name=\"x\"/>"),
       "the element 'k:Chart' is not part of the workbook extension (line 1)"},
      {"a shape outside a sheet", Book(sheet + "<k:CheckBox Name=\"x\"/>"),
       "the element 'k:CheckBox' stands where it cannot be read (line 1)"},
      {"a module inside a sheet",
       Book("<Worksheet ss:Name=\"facture\"><k:Sheet><k:Module "
            "Name=\"m\"/></k:Sheet></Worksheet>"),
       "the element 'k:Module' stands where it cannot be read (line 1)"},
      {"an attribute of our namespace elsewhere",
       Book("<Worksheet ss:Name=\"facture\" k:Hidden=\"1\"/>"),
       "the attribute 'k:Hidden' is not part of the workbook extension (line "
       "1)"},
      {"a misspelt shape attribute",
       Book("<Worksheet ss:Name=\"réponses\"><k:Sheet><k:CheckBox Name=\"Case "
            "à cocher 1\" "
            "Captoin=\"Oui\"/></k:Sheet></Worksheet>"),
       "a CheckBox of sheet 'réponses' has the unknown attribute 'Captoin' "
       "(line 1)"},
      {"a check box in an unknown state",
       Book("<Worksheet ss:Name=\"réponses\"><k:Sheet><k:CheckBox Name=\"Case "
            "à cocher 1\" "
            "Value=\"1\"/></k:Sheet></Worksheet>"),
       "the attribute 'Value' of the CheckBox 'Case à cocher 1' of sheet "
       "'réponses' is '1', not On, "
       "Off or Mixed (line 1)"},
      {"a shape without name",
       Book("<Worksheet ss:Name=\"facture\"><k:Sheet><k:Oval "
            "Left=\"1\"/></k:Sheet></Worksheet>"),
       "a Oval of sheet 'facture' has no name (line 1)"},
      {"a negative width",
       Book("<Worksheet ss:Name=\"facture\"><k:Sheet><k:Picture Name=\"Picture "
            "2\" Width=\"-5\"/>"
            "</k:Sheet></Worksheet>"),
       "the attribute 'Width' of the Picture 'Picture 2' of sheet 'facture' is "
       "negative (line 1)"},
      {"a contrast beyond 1",
       Book("<Worksheet ss:Name=\"facture\"><k:Sheet><k:Picture Name=\"Picture "
            "2\" Contrast=\"1.5\"/>"
            "</k:Sheet></Worksheet>"),
       "the attribute 'Contrast' of the Picture 'Picture 2' of sheet 'facture' "
       "is not between 0 "
       "and 1 (line 1)"},
      {"a rotation that is not a number",
       Book("<Worksheet ss:Name=\"facture\"><k:Sheet><k:Line Name=\"Line 1\" "
            "Rotation=\"droite\"/>"
            "</k:Sheet></Worksheet>"),
       "the attribute 'Rotation' of the Line 'Line 1' of sheet 'facture' is "
       "'droite', not a "
       "number (line 1)"},
      {"a module without name", Book(sheet + "<k:Module>Sub A()</k:Module>"),
       "a macro module has no name (line 1)"},
      {"a module name with a space",
       Book(sheet + "<k:Module Name=\"module 1\"/>"),
       "the macro module name 'module 1' is not a name of at most 31 letters, "
       "digits and "
       "underscores beginning with a letter (line 1)"},
      {"two modules of one name",
       Book(sheet + "<k:Module Name=\"Module1\"/><k:Module Name=\"module1\"/>"),
       "two macro modules are named 'module1' (line 1)"},
      {"a custom property of unknown type",
       Book("<CustomDocumentProperties "
            "xmlns=\"urn:schemas-microsoft-com:office:office\"><Taux "
            "dt:dt=\"money\">5</Taux></CustomDocumentProperties>" +
            sheet),
       "the custom property 'Taux' has the unknown type 'money' (line 1)"},
      {"a whole number property that is not one",
       Book("<CustomDocumentProperties "
            "xmlns=\"urn:schemas-microsoft-com:office:office\"><Client "
            "dt:dt=\"i4\">4512.5</Client></CustomDocumentProperties>" +
            sheet),
       "the value '4512.5' of the custom property 'Client' is not a whole "
       "number (line 1)"},
      {"two custom properties of one name",
       Book("<CustomDocumentProperties "
            "xmlns=\"urn:schemas-microsoft-com:office:office\"><Client>a"
            "</Client><client>b</client></CustomDocumentProperties>" +
            sheet),
       "the custom property 'client' appears twice (line 1)"},
      {"our workbook options twice",
       Book(sheet + "<k:Workbook Shared=\"1\"/><k:Workbook/>"),
       "the element 'k:Workbook' appears twice in the workbook (line 1)"},
      {"an unknown workbook option",
       Book(sheet + "<k:Workbook Partage=\"1\"/>"),
       "the workbook has the unknown attribute 'Partage' (line 1)"},
  };
  for (const BadCase& c : cases) {
    // The messages of many cases look alike, so the case name is what tells a failure apart in the
    // log.
    SCOPED_TRACE(c.name);
    ExpectInvalid(c.xml, c.fault);
  }
}

// Reads the example straight out of the format description, so the document and the reader cannot
// drift apart unnoticed. Editing the example there may mean changing the expectations here.
TEST(WorkbookReaderTest, Parse_TheDocumentedExample_ReadsAsDescribed) {
  // K57260_SOURCE_DIR has to be a string defined by the build, because the document is read from
  // the source tree. If the file cannot be opened, the text stays empty and the assertion on
  // `start` fails.
  std::ifstream in(std::string(K57260_SOURCE_DIR) + "/docs/workbook-format.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  // Takes the first block fenced as xml, so the workbook has to come before any other XML block in
  // the document.
  const size_t start = doc.find("```xml\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence, "```xml" with its line break, is 7 characters long. The XML therefore
  // begins at start + 7, and the search for the closing fence begins there too, so that it does
  // not find the opening one again.
  const size_t end = doc.find("```", start + 7);
  const excel::WorkbookData book =
      Parse(doc.substr(start + 7, end - start - 7), kFileName);

  ASSERT_EQ(book.sheets.size(), 1u);
  const excel::SheetData& sheet = book.sheets[0];
  EXPECT_EQ(sheet.name, "facture");
  EXPECT_TRUE(sheet.protected_contents);
  EXPECT_EQ(CellAt(sheet, 70, 3).comment()->text,
            "Ne pas supprimer ce commentaire. Merci !");
  // Row 12, column 6 is F12, and RC[-1] is the cell to its left, E12. The formula is kept in this
  // relative form and not converted.
  EXPECT_EQ(CellAt(sheet, 12, 6).formula(), "=RC[-1]*1.196");
  // Column E is unlocked from top to bottom, and D12 is unlocked on its own: its neighbours C12 to
  // the left and D11 above stay locked.
  for (const auto& [address, locked] :
       std::vector<std::pair<std::string, bool>>{{"D12", false},
                                                 {"E1", false},
                                                 {"E65536", false},
                                                 {"C12", true},
                                                 {"D11", true}}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(testing::IsLocked(sheet.lock_runs, testing::Ref(address)),
              locked);
  }
  ASSERT_EQ(sheet.shapes.size(), 2u);
  EXPECT_EQ(sheet.shapes[0].name, "Case à cocher 1");
  EXPECT_EQ(sheet.shapes[0].check_value, -4146);
  EXPECT_EQ(sheet.shapes[1].name, "Picture 2");
  ASSERT_EQ(book.modules.size(), 1u);
  EXPECT_EQ(book.modules[0].name, "module1");
  EXPECT_NE(book.modules[0].code.find("Sub Bonjour()"), std::string::npos);
}

// Cuts a sample workbook at every length. A cut may end inside a tag, a name or a character of
// several bytes; Parse must then either return or raise its usual error. An exception of another
// type is not caught below and fails the test, as a crash would.
TEST(WorkbookReaderTest, Parse_EveryPrefixOfAWorkbook_ReadWholeOrRefused) {
  const std::string xml = Write(testing::SampleWorkbook());
  // The complete text has to be readable, otherwise the loop would only show that a bad file is
  // refused at every length.
  ASSERT_NO_THROW(Parse(xml, kFileName));
  // Starts with the empty file and ends one character short of the complete one, which was read
  // above. The work grows with the square of the sample's size, so a much larger sample would make
  // this test slow.
  for (size_t length = 0; length < xml.size(); ++length) {
    try {
      // A prefix that is accepted is no failure, since the end of the text may hold nothing that
      // matters, such as a closing line break.
      Parse(std::string_view(xml).substr(0, length), kFileName);
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), 1004) << "at length " << length;
    }
  }
}

// The reader's work grows with the attributes of a file, not with their
// square: many prefixed attributes on the element that declares their prefix
// once cost a few looks each, wherever that element stands.
TEST(WorkbookReaderCostTest, Parse_ManyPrefixedAttributes_FewLooksEach) {
  // Writes attributes such as p:a0 and p:a1. The names have to differ, because an attribute given
  // twice is refused before the cost can be measured.
  auto attributes = [](std::string_view prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += " " + std::string(prefix) + ":a" + std::to_string(i) + "=\"1\"";
    return text;
  };
  // The declaration of p stands among the attributes that use it. A reader that searched the
  // element's attributes for the declaration each time it met the prefix would take quadratic time
  // here if the search ran the length of the list.
  auto on_cell = [&](int count) {
    return Book(Sheet("<Row><Cell xmlns:p=\"urn:p\"" + attributes("p", count) +
                      "><Data ss:Type=\"Number\">1</Data></Cell></Row>"));
  };
  // Written out instead of calling Book, because the attributes have to go on the root element
  // itself, next to the declaration of ss.
  auto on_root = [&](int count) {
    return "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"" +
           attributes("ss", count) + ">" + Sheet("") + "</Workbook>";
  };
  // Gives each attribute a prefix of its own, declared just before it, so the number of
  // declarations grows with the count as well. A search through the list of declarations for each
  // prefix would show here.
  auto each_declared = [&](int count) {
    std::string declarations;
    for (int i = 0; i < count; ++i)
      declarations += " xmlns:p" + std::to_string(i) + "=\"urn:p" +
                      std::to_string(i) + "\" p" + std::to_string(i) +
                      ":a=\"1\"";
    return Book(Sheet("<Row><Cell" + declarations + "/></Row>"));
  };
  // The lambdas have different types, and std::function lets them share one array.
  const struct {
    std::string name;
    std::function<std::string(int)> xml;
  } cases[] = {{"on a cell declaring their prefix", on_cell},
               {"on the root declaring their prefix", on_root},
               {"each with a prefix of its own", each_declared}};
  for (const auto& c : cases) {
    // Two sizes, so that work growing with the square would rise about sixfold while the limit
    // rises two and a half times.
    for (const int count : {20'000, 50'000}) {
      SCOPED_TRACE(c.name + ", " + std::to_string(count));
      // Made anew for each file, so that the looks of one run cannot be counted in the next.
      ReadCost cost;
      ASSERT_NO_THROW(Parse(c.xml(count), kFileName, &cost));
      // At most 16 looks for each attribute of the file (the last case has
      // two a count); reading in proportion to the square would take billions.
      EXPECT_LE(cost.attribute_visits, 16 * 2 * (count + 16));
    }
  }
}

}  // namespace
}  // namespace sim::workbook_file
