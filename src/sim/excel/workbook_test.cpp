/*
 * Drives the simulated spreadsheet's workbooks, sheets, document properties and macro modules
 * through the same interfaces a macro would use, and compares results and raised errors with exact
 * expected values. The ExcelTest fixture supplies app_, the running instance, and shell_, whose
 * locks() tell which files are held; googletest builds a new fixture for each test, so no workbook
 * or "Classeur" number carries over. Workbooks come either from in-memory data or, in the file
 * tests, from real files in a temporary folder. Where a test needs a member that the interface
 * lacks, it casts the reference to the Sim class with As and goes on working with the same object.
 */
#include "sim/excel/workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/excel/excel_testing.h"
#include "sim/files/temp_folder.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/workbook_file.h"

namespace sim::excel {
namespace {

using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::Book;
using testing::Excel1004;
using testing::ExcelNumber;
using testing::ExcelTest;
using testing::Sheet;
namespace errors = automation::errors;

// Walks the collection by 1-based position, the way a macro does, so the result shows the order
// seen from outside and not the internal vector. An empty collection gives an empty list.
std::vector<std::string> Names(Ref<xl::Sheets> sheets) {
  std::vector<std::string> names;
  for (int32_t i = 1; i <= sheets->Count(); ++i)
    names.push_back(sheets->Item(Variant(i))->Name());
  return names;
}

// The workbook counterpart of Names. The order is that of opening, which activating a workbook
// must not change.
std::vector<std::string> BookNames(Ref<xl::Workbooks> books) {
  std::vector<std::string> names;
  for (int32_t i = 1; i <= books->Count(); ++i)
    names.push_back(books->Item(Variant(i))->Name());
  return names;
}

// `name` is the file name of the workbook being refused, in its own spelling, not the name of the
// one already open: opening FACTURE.xls while Facture.xls is open puts FACTURE.xls in the message.
std::string SameName(const std::string& name) {
  return "A document with the name '" + name +
         "' is already open. You cannot open two documents with the same name, "
         "even if the "
         "documents are in different folders. To open the second document, "
         "either close the "
         "document that's currently open, or rename one of the documents.";
}

// The same text is expected from three places: opening a file, unprotecting a workbook's structure
// and unprotecting a sheet.
const std::string kWrongPassword =
    "The password you supplied is not correct. Verify that the CAPS LOCK key "
    "is off and be "
    "sure to use the correct capitalization.";

using ExcelWorkbooksTest = ExcelTest;

TEST_F(ExcelWorkbooksTest, Item_IndexOrNameInAnyCase_TheWorkbook) {
  OpenSheets({"facture"}, "Facture.xls");
  OpenSheets({"réponses"}, "Réponses.xls");
  Ref<xl::Workbooks> books = app_->Workbooks();
  EXPECT_EQ(books->Count(), 2);
  struct Case {
    Variant index;
    std::string name;
  };
  // An index may be an integer of either width or a fraction, 2.4 selecting the second workbook.
  // Names match without letter case, accented letters included, so É finds é.
  const Case cases[] = {
      {Variant(int16_t{1}), "Facture.xls"},
      {Variant(int32_t{2}), "Réponses.xls"},
      {Variant(2.4), "Réponses.xls"},
      {Variant("facture.xls"), "Facture.xls"},
      {Variant("FACTURE.XLS"), "Facture.xls"},
      {Variant("RÉPONSES.xls"), "Réponses.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::DebugString(c.index));
    EXPECT_EQ(books->Item(c.index)->Name(), c.name);
  }
  // With two workbooks open, 0, 3 and -1 lie just outside or below the range 1 to 2. A name has to
  // match in full: a missing extension or a trailing space already makes it unknown.
  for (Variant bad :
       {Variant(int32_t{0}), Variant(int32_t{3}), Variant(int32_t{-1}),
        Variant("Facture"), Variant("Facture.xls "), Variant("")}) {
    SCOPED_TRACE(automation::DebugString(bad));
    ExpectRaises([&] { books->Item(bad); },
                 ExcelNumber(errors::kSubscriptOutOfRange));
  }
  // An empty Variant is neither a number nor a name, so the error is a type mismatch and not a
  // subscript out of range.
  ExpectRaises([&] { books->Item(Variant()); },
               ExcelNumber(errors::kTypeMismatch));
}

TEST_F(ExcelWorkbooksTest, Add_ThreeTimes_NumberedNewestActiveWithThreeSheets) {
  Ref<xl::Workbooks> books = app_->Workbooks();
  for (int i = 1; i <= 3; ++i) {
    Ref<xl::Workbook> book = books->Add();
    EXPECT_EQ(book->Name(), "Classeur" + std::to_string(i));
    EXPECT_TRUE(automation::SameObject(app_->ActiveWorkbook(), book));
  }
  EXPECT_EQ(Names(app_->ActiveWorkbook()->Sheets()),
            (std::vector<std::string>{"Feuil1", "Feuil2", "Feuil3"}));
  // Of the three sheets the first one is active, with A1 as its active cell, even though a sheet
  // collection's own Add activates the last sheet added.
  EXPECT_EQ(app_->ActiveSheet()->Name(), "Feuil1");
  EXPECT_EQ(app_->ActiveCell()->Address(), "$A$1");
  EXPECT_EQ(app_->Windows()->Count(), 3);
  // A new workbook has no file until it is saved, so there is nothing to lock.
  EXPECT_TRUE(shell_.locks().empty());
}

TEST_F(ExcelWorkbooksTest,
       Close_ActiveWorkbook_MostRecentlyActiveOtherTakesOver) {
  for (std::string name : {"A.xls", "B.xls", "C.xls"})
    OpenSheets({"feuille"}, name);
  Ref<xl::Workbooks> books = app_->Workbooks();
  // Opening leaves C, B, A as the order of recent use. Activating A gives A, C, B, and activating
  // C gives C, A, B. Closing C must therefore bring A forward, although B is its neighbour in
  // opening order.
  books->Item(Variant("A.xls"))->Activate();
  books->Item(Variant("C.xls"))->Activate();
  EXPECT_EQ(BookNames(books),
            (std::vector<std::string>{"A.xls", "B.xls", "C.xls"}));

  books->Item(Variant("C.xls"))->Close(false);
  EXPECT_EQ(app_->ActiveWorkbook()->Name(), "A.xls");
  // Closing a workbook in the background must leave the active one alone, yet still drop B from
  // the recent order, or a later close could activate a workbook that is gone.
  books->Item(Variant("B.xls"))->Close(false);  // not the active one
  EXPECT_EQ(app_->ActiveWorkbook()->Name(), "A.xls");
  EXPECT_EQ(BookNames(books), std::vector<std::string>{"A.xls"});
  books->Item(Variant(1))->Close(false);
  // With no workbook left the application answers Nothing and does not raise an error.
  EXPECT_TRUE(app_->ActiveWorkbook().IsNothing());
  EXPECT_EQ(books->Count(), 0);
}

TEST_F(ExcelWorkbooksTest, Close_WithoutSaving_FileReleasedAndObjectDead) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture"});
  // The sheet and the cell are fetched while the workbook is open, because the test is about
  // references that outlive the close.
  Ref<xl::Worksheet> sheet = app_->ActiveSheet();
  Ref<xl::Range> cell = app_->Range("A1");
  cell->SetValue(Variant("changé"));
  EXPECT_EQ(shell_.locks().count("/work/Facture.xls"), 1u);

  book->Close(false);

  EXPECT_TRUE(shell_.locks().empty());
  // The closed state has to reach objects below the workbook: the sheet and the range raise the
  // same error as the workbook itself.
  const Error deleted(-2147221080, "Microsoft Office Excel",
                      "Automation error");
  ExpectRaises([&] { book->Name(); }, deleted);
  ExpectRaises([&] { sheet->Name(); }, deleted);
  ExpectRaises([&] { cell->Value(); }, deleted);
}

TEST_F(ExcelWorkbooksTest, OpenData_NameAlreadyOpen_RefusedAndFirstKept) {
  OpenSheets({"facture"}, "Facture.xls");
  // The folder and the letter case both differ from the open workbook, so the clash is found on
  // the file name alone, without regard to case.
  ExpectRaises(
      [&] {
        app_->workbooks().OpenData(Book({Sheet("autre")}),
                                   "/ailleurs/FACTURE.xls");
      },
      Excel1004(SameName("FACTURE.xls")));
  EXPECT_EQ(app_->Workbooks()->Count(), 1);
  EXPECT_EQ(app_->ActiveSheet()->Name(), "facture");
  // A refused opening must not leave its file locked, since no workbook would exist whose closing
  // could release it.
  EXPECT_EQ(shell_.locks().count("/ailleurs/FACTURE.xls"), 0u);
  ExpectRaises([&] { app_->workbooks().OpenData(Book({}), "/work/Vide.xls"); },
               Excel1004("'Vide.xls' has no sheet."));
}

// Points the instance's current folder at a temporary folder, so that relative names in the tests
// resolve to real files there.
class ExcelWorkbookFilesTest : public ExcelTest {
 protected:
  // folder_ is initialised before the constructor body runs, although it is declared further down,
  // so its path is ready here. The base fixture has been built by then too, which makes app_
  // usable.
  ExcelWorkbookFilesTest() { app_->SetCurrentFolder(folder_.path()); }
  // Joins without adding a separator, and so relies on folder_.path() ending in one.
  std::string Path(const std::string& name) { return folder_.path() + name; }
  // Writes the file directly, bypassing the instance: no workbook is opened and no lock is taken.
  void Write(const std::string& name, const WorkbookData& data) {
    workbook_file::Save(data, Path(name));
  }
  files::TempFolder folder_{"simexcel-"};
};

TEST_F(ExcelWorkbookFilesTest,
       Open_FileInCurrentFolder_ActiveAndLockedUntilClosed) {
  WorkbookData data = Book({Sheet("facture"), Sheet("remise")});
  // Cells are keyed by row, then column, both from 1, so {3, 1} is the A3 read below. The sheets
  // vector and active_sheet count from 0, so 1 means "remise".
  data.sheets[1].cells[{3, 1}].value = Variant(12.5);
  data.active_sheet = 1;
  Write("Facture.xls", data);

  Ref<xl::Workbook> book = app_->Workbooks()->Open("Facture.xls");

  EXPECT_EQ(book->Name(), "Facture.xls");
  EXPECT_TRUE(automation::SameObject(app_->ActiveWorkbook(), book));
  EXPECT_EQ(app_->ActiveSheet()->Name(), "remise");
  EXPECT_EQ(app_->Range("A3")->Value(), Variant(12.5));
  // The file was opened by a relative name, but the lock is held under its full path.
  EXPECT_EQ(shell_.locks().count(Path("Facture.xls")), 1u);
  // The same file again: the open workbook comes forward.
  app_->Workbooks()->Add();
  // The first opening used the relative name and this one the full path, so the two must resolve
  // to the same file to be recognised. The workbook added just before had become active, which
  // makes the switch back visible.
  EXPECT_TRUE(automation::SameObject(
      app_->Workbooks()->Open(Path("Facture.xls")), book));
  EXPECT_TRUE(automation::SameObject(app_->ActiveWorkbook(), book));
  EXPECT_EQ(app_->Workbooks()->Count(), 2);
  book->Close(false);
  EXPECT_TRUE(shell_.locks().empty());
}

TEST_F(ExcelWorkbookFilesTest,
       Open_MissingOrSameNameElsewhere_1004AndNothingOpened) {
  const std::string missing = Path("Absent.xls");
  ExpectRaises(
      [&] { app_->Workbooks()->Open(missing); },
      Excel1004(
          "'" + missing +
          "' could not be found. Check the spelling of the file name, and "
          "verify that the file location is correct."));
  Write("Facture.xls", Book({Sheet("facture")}));
  std::filesystem::create_directory(Path("autre"));
  Write("autre/Facture.xls", Book({Sheet("autre")}));
  app_->Workbooks()->Open("Facture.xls");
  // Same file name in another folder: this is a clash and not a second opening of the same file,
  // so it raises where the full path of the open file would merely activate it.
  ExpectRaises([&] { app_->Workbooks()->Open(Path("autre/Facture.xls")); },
               Excel1004(SameName("Facture.xls")));
  EXPECT_EQ(app_->Workbooks()->Count(), 1);
  EXPECT_EQ(shell_.locks().count(Path("autre/Facture.xls")), 0u);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it.
  std::ofstream(Path("Texte.xls")) << "pas un classeur";
  // Only part of the description is fixed here, namely that it names the file, so the error is
  // caught and taken apart instead of being compared whole with ExpectRaises.
  try {
    app_->Workbooks()->Open("Texte.xls");
    ADD_FAILURE() << "a text file opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.source(), "Microsoft Office Excel");
    EXPECT_NE(e.description().find("Texte.xls"), std::string::npos)
        << e.description();
  }
  EXPECT_EQ(app_->Workbooks()->Count(), 1);
}

// A file with an open password opens only with it, as the application's
// prompt lets it; a file without one opens whatever password is given.
TEST_F(ExcelWorkbookFilesTest, Open_PasswordOfTheFile_CheckedAsItOpens) {
  WorkbookData data = Book({Sheet("facture")});
  data.password = security::DigestPassword("kap814");
  Write("Facture.xls", data);
  Write("Libre.xls", Book({Sheet("libre")}));
  // The overload with a password belongs to SimWorkbooks and not to the interface. A cast to a
  // reference throws std::bad_cast on a mismatch, so the test would fail here and not go on with a
  // null pointer.
  auto& books = dynamic_cast<SimWorkbooks&>(*app_->Workbooks());

  // No password, an empty one, the right letters in the wrong case and a prefix one character
  // short: each is refused alike. The checks at the end of the loop require that a refused attempt
  // leaves neither a workbook nor a lock behind.
  for (const std::optional<std::string>& wrong :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("KAP814"),
        std::optional<std::string>("kap81")}) {
    SCOPED_TRACE(wrong.value_or("(none)"));
    ExpectRaises([&] { books.Open("Facture.xls", wrong); },
                 Excel1004(kWrongPassword));
    ExpectRaises([&] { app_->Workbooks()->Open("Facture.xls"); },
                 Excel1004(kWrongPassword));
    EXPECT_EQ(app_->Workbooks()->Count(), 0);
    EXPECT_TRUE(shell_.locks().empty());
  }
  EXPECT_TRUE(books.Open("Facture.xls", "kap814")->HasPassword());
  EXPECT_EQ(books.Open("Libre.xls", "any")->Name(), "Libre.xls");
  EXPECT_EQ(app_->Workbooks()->Count(), 2);
}

TEST_F(ExcelWorkbookFilesTest,
       SaveAs_ChangedWorkbook_WrittenRenamedAndRelocked) {
  Write("Facture.xls", Book({Sheet("facture")}));
  auto book = app_->Workbooks()->Open("Facture.xls").As<SimWorkbook>();
  // Text that reads as a number is stored as one when entered. 5100047195 is beyond the range of a
  // 32-bit integer, so the file holds it as a double, found below under row 7, column 4.
  app_->Range("D7")->SetValue(Variant("5100047195"));
  book->SetPassword("secret");
  book->SaveAs("Copie.xls", xl::xlShared);

  EXPECT_EQ(book->Name(), "Copie.xls");
  EXPECT_EQ(book->FullName(), Path("Copie.xls"));
  EXPECT_TRUE(book->Saved());
  // The lock follows the workbook to its new file and the old file is released. Without that, the
  // original would stay locked with no open workbook behind it.
  EXPECT_EQ(shell_.locks().count(Path("Copie.xls")), 1u);
  EXPECT_EQ(shell_.locks().count(Path("Facture.xls")), 0u);
  WorkbookData saved = workbook_file::Read(Path("Copie.xls"));
  EXPECT_EQ(saved.sheets[0].cells.at({7, 4}).value, Variant(5100047195.0));
  // Only a digest of the password is kept, in memory and in the file.
  EXPECT_TRUE(security::PasswordOpens(saved.password, "secret"));
  EXPECT_EQ(saved.password.find("secret"), std::string::npos);
  EXPECT_TRUE(saved.shared);
  EXPECT_TRUE(book->HasPassword());
  EXPECT_TRUE(book->MultiUserEditing());
}

TEST_F(ExcelWorkbookFilesTest, Close_SaveChanges_DefaultSavesFalseDiscards) {
  Write("Facture.xls", Book({Sheet("facture")}));
  // An empty `kept` means that nothing may reach the file; the cell then gets "perdu", which must
  // be gone after closing.
  struct Case {
    std::string name;
    std::optional<bool> save_changes;
    Variant kept;
  };
  // The cases share one file and build on each other. The discarding case has to come first,
  // because it expects no cell A1 at all; "un" is then saved, and "deux" replaces it when the
  // argument is omitted.
  const Case cases[] = {
      {"SaveChanges False", false, Variant()},
      {"SaveChanges True", true, Variant("un")},
      {"omitted", std::nullopt, Variant("deux")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->Workbooks()->Open("Facture.xls");
    app_->Range("A1")->SetValue(c.kept.IsEmpty() ? Variant("perdu") : c.kept);
    app_->ActiveWorkbook()->Close(c.save_changes);
    EXPECT_EQ(
        workbook_file::Read(Path("Facture.xls")).sheets[0].cells.count({1, 1}),
        c.kept.IsEmpty() ? 0u : 1u);
    if (!c.kept.IsEmpty()) {
      EXPECT_EQ(workbook_file::Read(Path("Facture.xls"))
                    .sheets[0]
                    .cells.at({1, 1})
                    .value,
                c.kept);
    }
  }
  // A new workbook closed with SaveChanges True lands in the current folder.
  app_->Workbooks()->Add()->Close(true);
  // Closing with True needs no file name from the caller: the workbook's own name supplies it. The
  // saved file must not stay locked either, as the workbook is closed.
  EXPECT_TRUE(std::filesystem::exists(Path("Classeur1.xls")));
  EXPECT_TRUE(shell_.locks().empty());
}

using ExcelSheetsTest = ExcelTest;

TEST_F(ExcelSheetsTest, ChartSheets_CountedBySheetsNotWorksheets) {
  Open("Facture.xls",
       Book({Sheet("facture"), Sheet("Graph1", SheetKind::kChart),
             Sheet("remise")}));
  Ref<xl::Workbook> book = app_->ActiveWorkbook();
  EXPECT_EQ(Names(book->Sheets()),
            (std::vector<std::string>{"facture", "Graph1", "remise"}));
  EXPECT_EQ(Names(book->Worksheets()),
            (std::vector<std::string>{"facture", "remise"}));
  // Positions in Worksheets skip the chart: "remise" is the third tab but the second worksheet.
  EXPECT_EQ(book->Worksheets()->Item(Variant(2))->Name(), "remise");
  ExpectRaises([&] { book->Worksheets()->Item(Variant("Graph1")); },
               ExcelNumber(errors::kSubscriptOutOfRange));
  // A chart is handed out as a Worksheet too, so its cell members exist but raise an error when
  // called. It can still be selected, and there is then no active cell.
  Ref<xl::Worksheet> chart = book->Sheets()->Item(Variant(2));
  ExpectRaises([&] { chart->Range("A1"); }, ExcelNumber(errors::kNotSupported));
  ExpectRaises([&] { chart->Cells(); }, ExcelNumber(errors::kNotSupported));
  chart->Select();
  EXPECT_EQ(app_->ActiveSheet()->Name(), "Graph1");
  EXPECT_TRUE(app_->ActiveCell().IsNothing());
}

TEST_F(ExcelSheetsTest, Item_WrongNameOrIndex_SubscriptOutOfRange) {
  OpenSheets({"facture", "remise", "réponses"});
  Ref<xl::Sheets> sheets = app_->ActiveWorkbook()->Sheets();
  EXPECT_EQ(sheets->Item(Variant("RÉPONSES"))->Name(), "réponses");
  EXPECT_EQ(sheets->Item(Variant("Facture"))->Name(), "facture");
  // Looking a sheet up by position and by name must lead to the same object, since macros compare
  // references for identity.
  EXPECT_TRUE(automation::SameObject(sheets->Item(Variant(int16_t{1})),
                                     sheets->Item(Variant("facture"))));
  // Letter case is ignored but accents are not: "RÉPONSES" finds "réponses", while "reponses" does
  // not.
  for (Variant bad : {Variant(int32_t{0}), Variant(int32_t{4}),
                      Variant("reponses"), Variant("facture ")}) {
    SCOPED_TRACE(automation::DebugString(bad));
    ExpectRaises([&] { sheets->Item(bad); },
                 ExcelNumber(errors::kSubscriptOutOfRange));
  }
}

TEST_F(ExcelSheetsTest, Select_SheetOfAnotherWorkbook_RefusedActivateSwitches) {
  OpenSheets({"facture", "remise"}, "Facture.xls");
  Ref<xl::Worksheet> remise =
      app_->ActiveWorkbook()->Sheets()->Item(Variant("remise"));
  OpenSheets({"réponses"}, "Réponses.xls");
  // Select works only inside the active workbook, and its failure changes nothing. Activate has no
  // such limit: it brings the sheet's workbook forward and makes the sheet active in it.
  ExpectRaises([&] { remise->Select(); },
               Excel1004("Select method of Worksheet class failed"));
  EXPECT_EQ(app_->ActiveWorkbook()->Name(), "Réponses.xls");
  remise->Activate();
  EXPECT_EQ(app_->ActiveWorkbook()->Name(), "Facture.xls");
  EXPECT_EQ(app_->ActiveSheet()->Name(), "remise");
  app_->ActiveWorkbook()->Sheets()->Item(Variant(1))->Select();
  EXPECT_EQ(app_->ActiveSheet()->Name(), "facture");
}

TEST_F(ExcelSheetsTest, Rename_BadNames_RefusedAndNameKept) {
  OpenSheets({"facture", "remise"});
  auto sheet = app_->ActiveSheet().As<SimWorksheet>();
  sheet->SetName("Facture");  // the same name in other letter case is allowed
  EXPECT_EQ(sheet->Name(), "Facture");
  const std::string invalid = "Application-defined or object-defined error";
  struct Case {
    std::string name;
    std::string error;
  };
  // The 32-character name is one over the limit; the 31-character name set after the loop is the
  // longest one accepted. "REMISE" clashes with the other sheet although the letter case differs.
  const Case cases[] = {
      {"", invalid},
      {"a:b", invalid},
      {"a/b", invalid},
      {"a?b", invalid},
      {"[x]", invalid},
      {std::string(32, 'x'), invalid},
      {"REMISE",
       "Cannot rename a sheet to the same name as another sheet, a referenced "
       "object library or "
       "a workbook referenced by Visual Basic."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaises([&] { sheet->SetName(c.name); }, Excel1004(c.error));
    EXPECT_EQ(sheet->Name(), "Facture");
  }
  sheet->SetName(std::string(31, 'x'));
}

TEST_F(ExcelSheetsTest, AddDeleteMove_LearnerManagement_TabOrderFollows) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture", "remise"});
  auto sheets = book->Sheets().As<SimSheets>();
  Ref<xl::Worksheet> added = sheets->Add();  // before the active sheet
  EXPECT_EQ(added->Name(), "Feuil1");
  EXPECT_EQ(app_->ActiveSheet()->Name(), "Feuil1");
  EXPECT_EQ(Names(book->Sheets()),
            (std::vector<std::string>{"Feuil1", "facture", "remise"}));
  // Charts are numbered apart from worksheets, so the first chart is Graph1 although Feuil1
  // already exists.
  sheets->Add(nullptr, sheets->Item(Variant("remise")), 1, xl::xlChart);
  EXPECT_EQ(
      Names(book->Sheets()),
      (std::vector<std::string>{"Feuil1", "facture", "remise", "Graph1"}));

  auto remise = sheets->Item(Variant("remise")).As<SimWorksheet>();
  remise->Move(sheets->Item(Variant(1)), nullptr);
  EXPECT_EQ(
      Names(book->Sheets()),
      (std::vector<std::string>{"remise", "Feuil1", "facture", "Graph1"}));
  // Moving to the right shifts the target: Graph1 is the fourth tab before the move and the third
  // once "remise" is taken out. The moved sheet must land directly behind it, not one place off.
  remise->Move(nullptr, sheets->Item(Variant("Graph1")));
  EXPECT_EQ(
      Names(book->Sheets()),
      (std::vector<std::string>{"Feuil1", "facture", "Graph1", "remise"}));
  // With neither a sheet before nor one after there is no destination, and the move is refused.
  ExpectRaises([&] { remise->Move(nullptr, nullptr); },
               Excel1004("Move method of Worksheet class failed"));

  // The sheets are looked up by name because each deletion shifts the positions of those behind
  // it.
  sheets->Item(Variant("Feuil1")).As<SimWorksheet>()->Delete();
  sheets->Item(Variant("Graph1")).As<SimWorksheet>()->Delete();
  EXPECT_EQ(Names(book->Sheets()),
            (std::vector<std::string>{"facture", "remise"}));
  EXPECT_EQ(app_->ActiveSheet()->Name(),
            "remise");  // the one after the deleted Graph1
}

TEST_F(ExcelSheetsTest, Delete_LastSheetOrProtectedStructure_Refused) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture", "remise"});
  // Copies of the shared pointers, not references into the vector: the sheet objects have to
  // survive the deletion that takes them out of the workbook.
  auto facture = book->sheets()[0];
  auto remise = book->sheets()[1];
  book->Protect("clé", true, false);
  EXPECT_TRUE(book->ProtectStructure());
  // Each refused operation raises the message of the member that was called, so the same
  // protection shows up as three different errors.
  ExpectRaises([&] { remise->Delete(); },
               Excel1004("Delete method of Worksheet class failed"));
  ExpectRaises(
      [&] { remise->SetName("x"); },
      Excel1004("Unable to set the Name property of the Worksheet class"));
  ExpectRaises([&] { book->Sheets().As<SimSheets>()->Add(); },
               Excel1004("Method 'Add' of object 'Sheets' failed"));
  // The password is compared with its letter case, unlike sheet names.
  ExpectRaises([&] { book->Unprotect("CLÉ"); }, Excel1004(kWrongPassword));
  book->Unprotect("clé");
  EXPECT_FALSE(book->ProtectStructure());
  remise->Delete();
  // The structure is free again, but a workbook must keep at least one sheet. The error is the
  // same as under protection.
  ExpectRaises([&] { facture->Delete(); },
               Excel1004("Delete method of Worksheet class failed"));
  EXPECT_EQ(book->Sheets()->Count(), 1);
  ExpectRaises(
      [&] { remise->Name(); },
      Error(-2147221080, "Microsoft Office Excel", "Automation error"));
}

TEST_F(ExcelSheetsTest, Protect_WithAndWithoutPassword_UnprotectNeedsIt) {
  OpenSheets({"réponses"});
  Ref<xl::Worksheet> sheet = app_->ActiveSheet();
  EXPECT_FALSE(sheet->ProtectContents());
  sheet->Unprotect();  // not protected: nothing to do
  sheet->Protect();
  EXPECT_TRUE(sheet->ProtectContents());
  sheet->Unprotect("n'importe");  // protected without password
  EXPECT_FALSE(sheet->ProtectContents());

  sheet->Protect("kap");
  // Protecting again without a password must not remove the one set before, or the Unprotect calls
  // that follow would succeed.
  sheet->Protect();  // already protected: stays as it is
  ExpectRaises([&] { sheet->Unprotect(); }, Excel1004(kWrongPassword));
  ExpectRaises([&] { sheet->Unprotect("KAP"); }, Excel1004(kWrongPassword));
  EXPECT_TRUE(sheet->ProtectContents());
  sheet->Unprotect("kap");
  EXPECT_FALSE(sheet->ProtectContents());
}

using ExcelWorkbookFlagsTest = ExcelTest;

TEST_F(ExcelWorkbookFlagsTest, Flags_FromDocumentAndLearner_Read) {
  WorkbookData data = Book({Sheet("facture")});
  // Data opened from memory is not checked for a password, so none has to be given here. The test
  // reads only whether one is set.
  data.password = "ouvrir";
  data.shared = true;
  data.protect_structure = true;
  data.list_changes_on_new_sheet = true;
  Ref<xl::Workbook> book = Open("Facture.xls", std::move(data));
  EXPECT_TRUE(book->HasPassword());
  EXPECT_TRUE(book->MultiUserEditing());
  EXPECT_TRUE(book->ProtectStructure());
  EXPECT_TRUE(book->ListChangesOnNewSheet());

  auto learner = book.As<SimWorkbook>();
  learner->SetPassword("");
  learner->ExclusiveAccess();
  // The protection came from the document without a password, so none is needed to lift it.
  learner->Unprotect(std::nullopt);
  book->SetListChangesOnNewSheet(false);
  EXPECT_FALSE(book->HasPassword());
  EXPECT_FALSE(book->MultiUserEditing());
  EXPECT_FALSE(book->ProtectStructure());
  EXPECT_FALSE(book->ListChangesOnNewSheet());
  EXPECT_FALSE(learner->Saved());
}

TEST_F(ExcelWorkbookFlagsTest, CustomProperties_AddAndRead_TypesAndErrors) {
  Ref<xl::Workbook> book = Open("Facture.xls", Book({Sheet("facture")}));
  auto properties =
      book->CustomDocumentProperties().As<SimCustomDocumentProperties>();
  EXPECT_EQ(properties->Count(), 0);
  ExpectRaises([&] { properties->Item(Variant(1)); },
               ExcelNumber(errors::kInvalidProcedureCall));

  struct Case {
    std::string name;
    int32_t type;
    Variant given;
    Variant stored;
  };
  // The given value is converted to the declared type on the way in: the text "42" becomes the
  // integer 42, the integer 2 becomes 2.0 and the integer 7 becomes the text "7".
  const Case cases[] = {
      {"approuvé", xl::msoPropertyTypeBoolean, Variant(true), Variant(true)},
      {"nombre", xl::msoPropertyTypeNumber, Variant("42"),
       Variant(int32_t{42})},
      {"réel", xl::msoPropertyTypeFloat, Variant(int32_t{2}), Variant(2.0)},
      {"date", xl::msoPropertyTypeDate, Variant(45000.0), Variant(45000.0)},
      {"texte", xl::msoPropertyTypeString, Variant(int32_t{7}), Variant("7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    properties->Add(c.name, false, c.type, c.given);
  }
  EXPECT_EQ(properties->Count(), 5);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Ref<xl::DocumentProperty> p =
        properties->Item(Variant(static_cast<int32_t>(i + 1)));
    EXPECT_EQ(p->Name(), cases[i].name);
    EXPECT_EQ(p->Type(), cases[i].type);
    EXPECT_EQ(p->Value(), cases[i].stored);
  }
  EXPECT_EQ(properties->Item(Variant("APPROUVÉ"))->Name(), "approuvé");
  // An unknown property raises an invalid procedure call, whereas an unknown sheet or workbook
  // raises a subscript out of range.
  ExpectRaises([&] { properties->Item(Variant("approuve")); },
               ExcelNumber(errors::kInvalidProcedureCall));

  const Error failed(errors::kFail, "Microsoft Office Excel",
                     "Method 'Add' of object 'DocumentProperties' failed");
  // A taken name in other letter case, a link to content, an unknown type and an empty name all
  // end in the same general failure. Only a value that does not convert, such as "x" for a number,
  // gives a type mismatch.
  ExpectRaises([&] { properties->Add("Approuvé", false, 2, Variant(false)); },
               failed);
  ExpectRaises([&] { properties->Add("lien", true, 4, Variant("x")); }, failed);
  ExpectRaises([&] { properties->Add("type", false, 6, Variant("x")); },
               failed);
  ExpectRaises([&] { properties->Add("", false, 4, Variant("x")); }, failed);
  ExpectRaises([&] { properties->Add("nombre2", false, 1, Variant("x")); },
               ExcelNumber(errors::kTypeMismatch));
  // None of the refused calls may have left a property behind.
  EXPECT_EQ(properties->Count(), 5);

  auto first = properties->Item(Variant(1)).As<SimDocumentProperty>();
  first->Delete();
  EXPECT_EQ(properties->Count(), 4);
  ExpectRaises(
      [&] { first->Name(); },
      Error(-2147221080, "Microsoft Office Excel", "Automation error"));
}

// The exercises' workbook, built the way a learner would, read back through the
// interfaces.
TEST_F(ExcelWorkbookFlagsTest,
       ExerciseShape_BuiltByTheLearner_ReadThroughTheInterfaces) {
  const std::string marker = "Ne pas supprimer ce commentaire. Merci !";
  auto book = app_->Workbooks()->Add().As<SimWorkbook>();
  auto sheets = book->Sheets().As<SimSheets>();
  auto first = sheets->Item(Variant(1)).As<SimWorksheet>();
  first->SetName("facture");
  sheets->Item(Variant(2)).As<SimWorksheet>()->SetName("remise");
  sheets->Item(Variant(3)).As<SimWorksheet>()->SetName("réponses");
  for (int32_t i = 1; i <= 2; ++i)
    sheets->Item(Variant(i))->Range("C70").As<SimRange>()->AddComment(marker);
  // Cells are locked unless told otherwise, so this block becomes the only unlocked part of the
  // sheet. The Locked checks further down depend on it.
  first->Range("C11:F24")->SetLocked(false);
  first->Range("D6")->SetValue(Variant("Prix à la livraison "));
  first->Range("D7")->SetValue(Variant("5100047195"));
  auto answers = sheets->Item(Variant("réponses"));
  auto shapes = answers->Shapes().As<SimShapes>();
  for (int i = 0; i < 3; ++i)
    shapes->AddFormControl(xl::xlCheckBox, 10, 20 + 20 * i, 80, 15);
  answers->Protect();

  // From here on the workbook is read as a macro would find it. No other sheet was activated since
  // it was added, so app_->Range and app_->Cells refer to "facture".
  Ref<xl::Workbook> w = app_->ActiveWorkbook();
  Ref<xl::Sheets> s = w->Sheets();
  EXPECT_EQ(Names(s),
            (std::vector<std::string>{"facture", "remise", "réponses"}));
  EXPECT_EQ(s->Item(Variant(int16_t{1}))->Range("C70")->NoteText(), marker);
  EXPECT_EQ(s->Item(Variant(int16_t{2}))->Range("C70")->Comment()->Text(),
            marker);
  EXPECT_TRUE(
      s->Item(Variant(int16_t{3}))->Range("C70")->Comment().IsNothing());
  EXPECT_EQ(app_->Range("C11:F24")->Locked(), Variant(false));
  // The range covers both locked and unlocked cells, and a mixed answer is Null. A1:F10 ends one
  // row above the unlocked block and is therefore True throughout.
  EXPECT_EQ(app_->Range("A1:IV65536")->Locked(), Variant::Null());
  EXPECT_EQ(app_->Range("A1:F10")->Locked(), Variant(true));
  EXPECT_EQ(app_->Cells()->RangeAt("F24")->Locked(), Variant(false));
  EXPECT_EQ(app_->Range("D6")->Value(), Variant("Prix à la livraison "));
  // The value is held as a number, and turning it back into text must give all ten digits without
  // an exponent.
  EXPECT_EQ(automation::CStr(app_->Range("D7")->Value()), "5100047195");
  EXPECT_EQ(s->Item(Variant("réponses"))->Shapes()->Count(), 3);
  EXPECT_EQ(s->Item(Variant("réponses"))->Shapes()->Item(Variant(3))->Name(),
            "Case à cocher 3");
  EXPECT_TRUE(w->Worksheets()->Item(Variant("réponses"))->ProtectContents());
}

using ExcelWorkbookModulesTest = ExcelTest;

// The modules as "name: code", in order.
std::vector<std::string> ModuleTexts(const SimWorkbook& book) {
  std::vector<std::string> texts;
  for (const MacroModule& m : book.modules())
    texts.push_back(m.name + ": " + m.code);
  return texts;
}

TEST_F(ExcelWorkbookModulesTest,
       SetModules_NamesTakenInAnyCase_RefusedUnchanged) {
  WorkbookData data = Book({Sheet("facture")});
  data.modules = {{"Module1", "Sub A()\nEnd Sub\n"}};
  std::shared_ptr<SimWorkbook> book = Open("Facture.xls", std::move(data));
  const std::vector<std::string> before = {"Module1: Sub A()\nEnd Sub\n"};
  EXPECT_EQ(ModuleTexts(*book), before);
  EXPECT_TRUE(book->Saved());

  struct Case {
    std::vector<MacroModule> modules;
    std::string what;
  };
  // Clashes are looked for within the new list, not against the modules it replaces. The message
  // names the later of the two in its own spelling: in the second case "outils", the third entry,
  // clashes with "Outils", the first.
  const std::vector<Case> cases = {
      {{{"Module1", ""}, {"MODULE1", ""}},
       "the workbook already has a module MODULE1"},
      {{{"Outils", ""}, {"Module1", ""}, {"outils", "x"}},
       "the workbook already has a module outils"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Misuse by the macro editor is reported as std::invalid_argument and not as an automation
    // error, so the exception is caught by hand.
    try {
      book->SetModules(c.modules);
      ADD_FAILURE() << "set";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.what);
    }
    EXPECT_EQ(ModuleTexts(*book), before);
  }
  EXPECT_TRUE(book->Saved());

  // Reusing "Module1" is allowed here because the whole list is replaced.
  book->SetModules({{"Module1", "' vide\n"}, {"Outils", ""}});
  EXPECT_EQ(ModuleTexts(*book),
            (std::vector<std::string>{"Module1: ' vide\n", "Outils: "}));
  EXPECT_FALSE(book->Saved());
  // What is saved is what the workbook now holds.
  EXPECT_EQ(book->ToData().modules.size(), 2u);
}

TEST_F(ExcelWorkbookModulesTest, RenameModule_CodeKeptBadNamesRefused) {
  WorkbookData data = Book({Sheet("facture")});
  data.modules = {{"Module1", "Sub A()\nEnd Sub\n"}, {"Module2", ""}};
  std::shared_ptr<SimWorkbook> book = Open("Facture.xls", std::move(data));

  struct Case {
    std::string name;
    std::string new_name;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"Module9", "Outils", "the workbook has no module Module9"},
      {"Module1", "module2", "the workbook already has a module module2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.new_name);
    try {
      book->RenameModule(c.name, c.new_name);
      ADD_FAILURE() << "renamed";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.what);
    }
  }
  // A refused renaming must not mark the workbook as changed.
  EXPECT_TRUE(book->Saved());

  // Its own name in another letter case is no clash.
  book->RenameModule("module1", "MODULE1");
  // The module is now called MODULE1 and is still found as Module1. Renaming keeps its code and
  // its place in the list.
  book->RenameModule("Module1", "Outils");
  EXPECT_EQ(
      ModuleTexts(*book),
      (std::vector<std::string>{"Outils: Sub A()\nEnd Sub\n", "Module2: "}));
  EXPECT_FALSE(book->Saved());
}

}  // namespace
}  // namespace sim::excel
