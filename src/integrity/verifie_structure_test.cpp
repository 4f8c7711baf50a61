/*
 * Exercises the integrity check against a simulated Excel, one learner action at a time. Start
 * opens a question's working files and points the module's state at them, an action then alters
 * the workbook through the fixture's helpers, and Verify turns the result into a letter or
 * kPasses. Most tests are tables of cases that RunCases repeats for the listed questions, with a
 * new Start for each pair of case and question. The last tests cover chart sheets and an absent
 * question, where the check may raise an automation error instead of giving a letter.
 */
#include "integrity/verifie_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/testing/desktop_fixture.h"
#include "automation/error_testing.h"
#include "automation/strings.h"
#include "excel/fwd.h"
#include "integrity/testing/exercise_books.h"
#include "sim/excel/excel_testing.h"
#include "sim/excel/range.h"
#include "sim/excel/shapes.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260 {
namespace {

namespace sx = ::sim::excel;
using testing::BookUnderCheck;
using testing::ExerciseBook;
using testing::WorkingBook;
using testing::WorkingFiles;

// What msCauseErreur holds before each check: a passing check leaves it.
constexpr char kEarlier[] = "earlier";
// The outcome of a check that passes.
constexpr char kPasses[] = "passes";

// The question numbers from 801 to 823 in rising order, without the excluded ones; Numbers({820,
// 823}) gives 21 of the 23.
std::vector<int32_t> Numbers(std::initializer_list<int32_t> excluded = {}) {
  std::vector<int32_t> numbers;
  for (int32_t n = 801; n <= 823; ++n)
    if (std::find(excluded.begin(), excluded.end(), n) == excluded.end())
      numbers.push_back(n);
  return numbers;
}

// Every question, those whose workbook is the invoice, those whose first sheet
// carries the marker note, those whose answer sheet has counted drawing
// objects.
const std::vector<int32_t> kAll = Numbers();
const std::vector<int32_t> kInvoice = Numbers({820, 823});
const std::vector<int32_t> kFirstSheetMarked = Numbers({815, 817, 820, 822});
const std::vector<int32_t> kCountedShapes = {803, 804, 805, 806, 815,
                                             817, 820, 822, 823};

// The sheet whose drawing objects the check counts.
std::string AnswerSheet(int32_t number) {
  // Has to agree with the sheet that the check counts: these four questions keep their six check
  // boxes on facture itself, while the other counted ones have a separate réponses sheet.
  switch (number) {
    case 805:
    case 815:
    case 817:
    case 822:
      return "facture";
    default:
      return "réponses";
  }
}

// A learner action and the outcome it must give for each of its questions.
struct Case {
  // Goes into the trace together with the question number, so a failure inside the loops of
  // RunCases can be told apart.
  const char* what;
  std::vector<int32_t> numbers;
  // Runs after Start, so it may use number_ and the helpers, which then refer to the question
  // being tested.
  std::function<void()> act;
  std::string expected;
};

class VerifieStructureTest : public sx::testing::ExcelTest {
 protected:
  // A fresh instance with the exercise of question `number` open as its
  // Prepare leaves it (every working workbook open, the one under check
  // active), and the module's state pointing at it.
  // `book` gives the contents of each working file.
  void Start(int32_t number,
             const std::function<sx::WorkbookData(const Fichier&)>& book = {}) {
    // Set before anything else because Under finds the workbook through it.
    number_ = number;
    app_ = sx::StartExcel(shell_);
    for (const Fichier& f : WorkingFiles(number))
      Open(f.NomDest, book ? book(f) : WorkingBook(number, f.NomDest));
    Under()->Activate();
    // A new state keeps a letter or an object of the previous question from reaching this one.
    state_ = ModuleState{};
    state_.moApplication = app_;
    state_.mlQuestion = number;
    // The check takes the workbook's name from this question, so it gets the same list of files
    // that was opened above.
    state_.moQuestion =
        std::make_shared<testing::FakeQuestion>(WorkingFiles(number));
  }

  // The letter the check leaves, or kPasses; a passing check must leave the
  // module's earlier code.
  std::string Verify() {
    // A known value beforehand shows whether the check wrote the field: a pass must leave it, and
    // a failure must replace it with a letter.
    state_.msCauseErreur = kEarlier;
    if (!VerifieStructure(state_)) return state_.msCauseErreur;
    EXPECT_EQ(state_.msCauseErreur, kEarlier);
    return kPasses;
  }

  // The learner's objects.
  std::shared_ptr<sx::SimWorkbook> Under() {
    return app_->workbooks().FindByName(BookUnderCheck(number_));
  }
  // A wrong sheet name in a case is recorded as a test failure here, with the name in the message.
  std::shared_ptr<sx::SimWorksheet> SheetOf(const std::string& name) {
    auto sheet = Under()->FindSheet(name);
    EXPECT_NE(sheet, nullptr) << name;
    return sheet;
  }
  std::shared_ptr<sx::SimSheets> Sheets() {
    return Under()->Sheets().As<sx::SimSheets>().shared();
  }
  std::shared_ptr<sx::SimShapes> ShapesOf(const std::string& sheet) {
    return SheetOf(sheet)->Shapes().As<sx::SimShapes>().shared();
  }
  // Takes the 1-based position that the check uses, while sheets() is 0-based: Marker(2) reaches
  // sheets().at(1). Going by position keeps it independent of the sheet's name.
  std::shared_ptr<sx::SimRange> Marker(int32_t position) {
    return Under()
        ->sheets()
        .at(position - 1)
        ->Range("C70")
        .As<sx::SimRange>()
        .shared();
  }
  void Rename(const std::string& from, const std::string& to) {
    SheetOf(from)->SetName(to);
  }
  // Places the sheet behind the one now at `position`, so it suits a move towards the end:
  // MoveTo("facture", 2) on facture, remise gives remise, facture.
  void MoveTo(const std::string& name, int32_t position) {
    SheetOf(name)->Move(nullptr, Under()->sheets().at(position - 1));
  }
  // A new worksheet added behind the others, then `name` moved behind it.
  void MoveLast(const std::string& name) {
    // The added sheet makes the move change something. In a two-sheet invoice remise is last
    // already and would stay second; with the new sheet the order becomes facture, new sheet,
    // remise, and the check finds remise in third place.
    Sheets()->Add(nullptr, Under()->sheets().back());
    SheetOf(name)->Move(nullptr, Under()->sheets().back());
  }
  void AddCheckBox(const std::string& sheet) {
    ShapesOf(sheet)->AddFormControl(excel::xlCheckBox, 400, 400, 90, 17);
  }
  void DeleteFirstShape(const std::string& sheet) {
    ShapesOf(sheet)->Item(1).As<sx::SimShape>()->Delete();
  }
  // Looks the shape up by its name, so it finds the exercise's picture only as long as no action
  // has renamed or deleted it.
  std::shared_ptr<sx::SimShape> Picture2() {
    return ShapesOf("facture")->Item("Picture 2").As<sx::SimShape>().shared();
  }
  // The exercise reopened from a workbook in another shape.
  void Reopen(sx::WorkbookData data, const std::string& name) {
    // The old workbook has to go first, since Excel refuses to open a second workbook of the same
    // name; False discards its changes.
    Under()->Close(false);
    Open(name, std::move(data))->Activate();
  }

  // Runs every case for each of its questions on a fresh exercise.
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      for (int32_t n : c.numbers) {
        SCOPED_TRACE(std::string(c.what) + ", question " + std::to_string(n));
        // Starting again for each question keeps one action's damage out of the next run.
        Start(n);
        c.act();
        EXPECT_EQ(Verify(), c.expected);
      }
    }
  }

  // The question that Start prepared last; the helpers and the case actions read it.
  int32_t number_ = 0;
  ModuleState state_;
};

// The baseline for the other tests: if the untouched exercise did not pass, a letter after an
// action would not prove that the action caused it.
TEST_F(VerifieStructureTest, UntouchedExercise_PassesAndLeavesEarlierCode) {
  for (int32_t n : kAll) {
    SCOPED_TRACE(n);
    Start(n);
    EXPECT_EQ(Verify(), kPasses);
  }
}

// Feeds the check the course's own files in place of the built ones, so the names, counts and
// notes it expects are also held against real workbooks. For 801, 05726801.xls is read from the
// course folder and opened as Facture.xls.
TEST_F(VerifieStructureTest, CourseWorkbooks_UnderTheirWorkingNames_Pass) {
  const std::string course = std::string(K57260_SOURCE_DIR) + "/course/";
  for (int32_t n : kAll) {
    SCOPED_TRACE(n);
    Start(n, [&](const Fichier& f) {
      return sim::workbook_file::Read(course + f.NomSource);
    });
    EXPECT_EQ(Verify(), kPasses);
  }
}

// C is decided before A. With its only workbook closed a question has no active workbook left, and
// the check has to answer C from the scan without asking for one. For 820 the invoice is still
// open after the closing, so the scan must go by name and not merely by count.
TEST_F(VerifieStructureTest, WorkbookClosedOrBehindAnother_CorA) {
  const std::vector<Case> cases = {
      {"closed", kAll, [&] { Under()->Close(false); }, "C"},
      {"behind another workbook", Numbers({820}),
       [&] { Open("Autre.xls", ExerciseBook(801)); }, "A"},
      // The answer workbook may stand behind the invoice or anything else.
      {"behind another workbook",
       {820},
       [&] { Open("Autre.xls", ExerciseBook(801)); },
       kPasses},
      {"behind the invoice",
       {820},
       [&] { app_->workbooks().FindByName("Facture.xls")->Activate(); },
       kPasses},
      {"its name in capitals", kAll,
       [&] {
         // The workbook is opened again under the capital name because the test needs another file
         // name with the same contents; Réponses.xls also puts the accented letter through the
         // case folding.
         Reopen(ExerciseBook(number_),
                automation::UCase(BookUnderCheck(number_)));
       },
       kPasses},
  };
  RunCases(cases);
}

// Letters follow the order of the tests. Moving facture to second place also displaces remise, yet
// the result is B because position 1 is examined first. Sheets added behind the expected ones do
// no harm, since only fixed positions are read, whereas one added in front of réponses shifts it
// to position 2 and gives J.
TEST_F(VerifieStructureTest, SheetNamesAndOrder_TheirLetters) {
  const std::vector<Case> cases = {
      {"facture renamed Facture", kInvoice,
       [&] { Rename("facture", "Facture"); }, kPasses},
      {"facture renamed FACTURE", kInvoice,
       [&] { Rename("facture", "FACTURE"); }, kPasses},
      {"facture renamed Factures", kInvoice,
       [&] { Rename("facture", "Factures"); }, "B"},
      {"facture moved to second place", kInvoice, [&] { MoveTo("facture", 2); },
       "B"},
      {"remise renamed Remises", kInvoice, [&] { Rename("remise", "Remises"); },
       "E"},
      {"remise renamed REMISE", kInvoice, [&] { Rename("remise", "REMISE"); },
       kPasses},
      {"remise deleted", kInvoice, [&] { SheetOf("remise")->Delete(); }, "E"},
      {"remise moved to the last place", kInvoice, [&] { MoveLast("remise"); },
       "E"},
      {"a sheet added behind the others", kInvoice,
       [&] { Sheets()->Add(nullptr, Under()->sheets().back()); }, kPasses},
      {"réponses renamed",
       {803, 804, 806},
       [&] { Rename("réponses", "Rép"); },
       "G"},
      {"réponses deleted",
       {803, 804, 806},
       [&] { SheetOf("réponses")->Delete(); },
       "G"},
      {"réponses moved to the last place",
       {803, 804, 806},
       [&] { MoveLast("réponses"); },
       "G"},
      {"RÉPONSES in capitals",
       {803, 804, 806, 820, 823},
       [&] { Rename("réponses", "RÉPONSES"); },
       kPasses},
      {"importation renamed",
       {823},
       [&] { Rename("importation", "Import"); },
       "H"},
      {"IMPORTATION in capitals",
       {823},
       [&] { Rename("importation", "IMPORTATION"); },
       kPasses},
      {"importation moved to second place",
       {823},
       [&] { MoveTo("importation", 2); },
       "H"},
      {"réponses renamed", {823}, [&] { Rename("réponses", "Réponse"); }, "F"},
      {"réponses deleted", {823}, [&] { SheetOf("réponses")->Delete(); }, "F"},
      {"réponses moved to the last place",
       {823},
       [&] { MoveLast("réponses"); },
       "F"},
      {"réponses renamed", {820}, [&] { Rename("réponses", "Réponse"); }, "J"},
      {"a sheet added in front",
       {820},
       [&] { Sheets()->Add(Under()->sheets().front()); },
       "J"},
  };
  RunCases(cases);
}

// Unlike sheet names, the note is compared character by character, so a change of case or of one
// space gives D. Writing the same text again passes, because only the text is read and not who
// wrote it or when.
TEST_F(VerifieStructureTest, MarkerNotes_DeletedOrEditedGiveD) {
  const std::vector<Case> cases = {
      {"first sheet's note deleted", kFirstSheetMarked,
       [&] { Marker(1)->ClearComments(); }, "D"},
      {"first sheet's note edited", kFirstSheetMarked,
       [&] {
         // Differs from kMarkerNote only by the missing space before the exclamation mark.
         Marker(1)->SetNoteText("Ne pas supprimer ce commentaire. Merci!");
       },
       "D"},
      {"first sheet's note in lower case", kFirstSheetMarked,
       [&] {
         Marker(1)->SetNoteText("ne pas supprimer ce commentaire. merci !");
       },
       "D"},
      // These questions examine only the second sheet's note.
      {"first sheet's note added",
       {815, 817, 822},
       [&] { Marker(1)->SetNoteText("Une note"); },
       kPasses},
      {"second sheet's note deleted", kInvoice,
       [&] { Marker(2)->ClearComments(); }, "D"},
      {"second sheet's note edited", kInvoice,
       [&] { Marker(2)->SetNoteText("Ne pas supprimer ce commentaire."); },
       "D"},
      {"note rewritten with the same text", kInvoice,
       [&] { Marker(2)->SetNoteText(std::string(kMarkerNote)); }, kPasses},
  };
  RunCases(cases);
}

// The count must be exact, so one shape more fails as one fewer does: 805 expects six on facture,
// and both seven and five give D. Shapes on remise are not counted for the invoice questions, nor
// are those on facture for the questions listed in the last case.
TEST_F(VerifieStructureTest, DrawingObjects_CountedOnAnswerSheets) {
  const std::vector<Case> cases = {
      {"a check box added on the answer sheet", kCountedShapes,
       [&] { AddCheckBox(AnswerSheet(number_)); }, "D"},
      {"a check box deleted on the answer sheet", kCountedShapes,
       [&] { DeleteFirstShape(AnswerSheet(number_)); }, "D"},
      {"a drawing object added on remise", kInvoice,
       [&] { AddCheckBox("remise"); }, kPasses},
      {"a drawing object added on facture",
       {801, 803, 804, 806, 811},
       [&] { AddCheckBox("facture"); },
       kPasses},
  };
  RunCases(cases);
}

// The picture's name is compared with its case, in contrast to the sheet names, so "picture 2"
// gives I. Any shape bearing the exact name satisfies the check, whether it is the exercise's own
// picture or one added later.
TEST_F(VerifieStructureTest, PictureName_ExactlyPicture2OrI) {
  const std::vector<Case> cases = {
      {"Picture 2 renamed Picture 3",
       {811, 812},
       [&] { Picture2()->SetName("Picture 3"); },
       "I"},
      {"Picture 2 renamed picture 2",
       {811, 812},
       [&] { Picture2()->SetName("picture 2"); },
       "I"},
      {"Picture 2 deleted", {811, 812}, [&] { Picture2()->Delete(); }, "I"},
      {"a second picture named Picture 2",
       {811, 812},
       [&] {
         // Shapes 1 and 2 now both match. The scan ends with the index of the second, which is
         // nonzero like the first, so the duplicate does no harm.
         ShapesOf("facture")
             ->AddPicture("logo.png", 10, 300, 60, 40)
             ->SetName("Picture 2");
       },
       kPasses},
      {"Picture 2 renamed, a second picture named Picture 2",
       {811, 812},
       [&] {
         // Renamed before the new picture takes the name, so the lookup can only find the
         // original. The match then lies at index 2, behind a shape that does not match.
         Picture2()->SetName("Ancienne");
         ShapesOf("facture")
             ->AddPicture("logo.png", 10, 300, 60, 40)
             ->SetName("Picture 2");
       },
       kPasses},
      // The other questions do not look for the picture.
      {"no picture", {801, 813}, [] {}, kPasses},
  };
  RunCases(cases);
}

// The check reads C70 through Range, which a chart sheet answers with 438. Each pair picks a sheet
// whose note is read after the earlier tests pass: 804 with its second sheet gets through the
// names, the four check boxes of réponses and the note on facture before remise raises.
TEST_F(VerifieStructureTest, ChartSheetWhereACellIsRead_Raises438) {
  struct ChartCase {
    int32_t number;
    // The trace adds 1 to it, so messages give the position as the check counts it.
    size_t sheet;  // 0-based, made a chart sheet
  };
  for (const ChartCase& c : std::vector<ChartCase>{
           {801, 0}, {801, 1}, {815, 1}, {804, 1}, {823, 0}}) {
    SCOPED_TRACE("question " + std::to_string(c.number) + ", sheet " +
                 std::to_string(c.sheet + 1));
    Start(c.number);
    sx::WorkbookData data = ExerciseBook(c.number);
    data.sheets.at(c.sheet).kind = sx::SheetKind::kChart;
    // A chart sheet has no cells, so the marker note goes with them.
    data.sheets.at(c.sheet).cells.clear();
    Reopen(std::move(data), BookUnderCheck(c.number));
    state_.msCauseErreur = kEarlier;
    automation::ExpectRaises([&] { VerifieStructure(state_); }, 438,
                             sx::kExcelSource);
    // The error leaves the check before a letter is recorded, so the earlier code must still
    // stand.
    EXPECT_EQ(state_.msCauseErreur, kEarlier);
  }
}

// Names and shape counts can still be read on a chart sheet, so the check passes as long as it
// does not touch a cell there. For 815 the chart sheet is facture, from which only the name and
// the six check boxes are needed.
TEST_F(VerifieStructureTest, ChartSheetWhereNoCellIsRead_Passes) {
  // 815 reads no note on its first sheet, 820 none at all.
  for (const auto& [number, sheet] :
       std::vector<std::pair<int32_t, size_t>>{{815, 0}, {820, 0}}) {
    SCOPED_TRACE(number);
    Start(number);
    sx::WorkbookData data = ExerciseBook(number);
    data.sheets.at(sheet).kind = sx::SheetKind::kChart;
    Reopen(std::move(data), BookUnderCheck(number));
    EXPECT_EQ(Verify(), kPasses);
  }
}

TEST_F(VerifieStructureTest, NoActiveQuestion_Raises91) {
  // The names under check come from the question's working files.
  Start(801);
  // Emptied after Start, so that the workbook is open and active and the question is all that is
  // lacking. The check reads it in its very first step, and the empty reference raises 91 before a
  // workbook is looked for.
  state_.moQuestion.Reset();
  automation::ExpectRaises([&] { VerifieStructure(state_); }, 91);
}

}  // namespace
}  // namespace k57260
