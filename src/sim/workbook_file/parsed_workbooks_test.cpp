#include "sim/workbook_file/parsed_workbooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "automation/error.h"
#include "sim/files/temp_folder.h"
#include "sim/workbook_file/workbook_file.h"

namespace sim::workbook_file {
namespace {

namespace fs = std::filesystem;

// A workbook told apart by its one sheet's name.
excel::WorkbookData Book(const std::string& sheet) {
  excel::WorkbookData book;
  book.sheets.emplace_back();
  book.sheets.back().name = sheet;
  return book;
}

class ParsedWorkbooksTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const {
    return folder_.path() + name;
  }
  // The name of the first sheet of what `parsed` reads from `name`.
  std::string SheetOf(const std::string& name) {
    return parsed_.Read(Path(name)).sheets.at(0).name;
  }

  files::TempFolder folder_{"k57260-parsed-"};
  ParsedWorkbooks parsed_;
};

TEST_F(ParsedWorkbooksTest, SameBytes_ParsedOnceWhateverTheFile) {
  Save(Book("facture"), Path("05726811.xls"));
  fs::copy_file(Path("05726811.xls"), Path("Facture.xls"));
  EXPECT_EQ(SheetOf("05726811.xls"), "facture");
  EXPECT_EQ(SheetOf("Facture.xls"), "facture");
  EXPECT_EQ(SheetOf("05726811.xls"), "facture");
  EXPECT_EQ(parsed_.parses(), 1);
}

TEST_F(ParsedWorkbooksTest, FileRewritten_WhatItHoldsNow) {
  // The same size and, within the clock's grain, the same time: only the
  // bytes tell the two apart.
  Save(Book("facture"), Path("Facture.xls"));
  EXPECT_EQ(SheetOf("Facture.xls"), "facture");
  Save(Book("factura"), Path("Facture.xls"));
  EXPECT_EQ(SheetOf("Facture.xls"), "factura");
  EXPECT_EQ(parsed_.parses(), 2);
}

TEST_F(ParsedWorkbooksTest, EditsToAnOpenedCopy_NeverKept) {
  Save(Book("facture"), Path("Facture.xls"));
  excel::WorkbookData opened = parsed_.Read(Path("Facture.xls"));
  opened.sheets.at(0).name = "changed";
  opened.sheets.emplace_back();
  const excel::WorkbookData again = parsed_.Read(Path("Facture.xls"));
  ASSERT_EQ(again.sheets.size(), 1u);
  EXPECT_EQ(again.sheets[0].name, "facture");
}

TEST_F(ParsedWorkbooksTest, BadFile_RaisesOnEveryReadNamingThatFile) {
  for (const char* name : {"a.xls", "b.xls"})
    std::ofstream(Path(name)) << "not a workbook";
  for (const char* name : {"a.xls", "b.xls", "a.xls"}) {
    SCOPED_TRACE(name);
    try {
      parsed_.Read(Path(name));
      ADD_FAILURE() << "read";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(name), std::string::npos)
          << e.description();
    }
  }
  try {
    parsed_.Read(Path("missing.xls"));
    ADD_FAILURE() << "read";
  } catch (const automation::Error& e) {
    EXPECT_NE(e.description().find("could not be found"), std::string::npos);
  }
}

TEST_F(ParsedWorkbooksTest, Budget_BigFilesNotKeptAndAFullBudgetStartsAfresh) {
  // Five workbooks of one size, told apart by their sheet's name.
  for (char c : std::string("12345"))
    Save(Book(std::string("feuille") + c), Path(std::string(1, c) + ".xls"));
  const size_t size = fs::file_size(Path("1.xls"));

  ParsedWorkbooks small(size * 3);  // a file is over a quarter of it
  small.Read(Path("1.xls"));
  small.Read(Path("1.xls"));
  EXPECT_EQ(small.parses(), 2);

  ParsedWorkbooks four(size * 4);  // room for four files
  for (const char* name : {"1.xls", "2.xls", "3.xls", "4.xls", "5.xls"})
    four.Read(Path(name));
  EXPECT_EQ(four.parses(), 5);
  EXPECT_EQ(four.Read(Path("5.xls")).sheets.at(0).name, "feuille5");
  EXPECT_EQ(four.parses(), 5);  // kept after the others went
  EXPECT_EQ(four.Read(Path("1.xls")).sheets.at(0).name, "feuille1");
  EXPECT_EQ(four.parses(), 6);
}

}  // namespace
}  // namespace sim::workbook_file
