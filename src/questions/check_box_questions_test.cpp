/*
 * Runs the check box questions against a simulated Excel, with one table, Members, giving each
 * question's workbooks, sheet and right answer. LayExercise builds the files from a table row,
 * Start prepares the question, SetBoxes plays the learner and Check returns the code, in that
 * order. CasesFor derives the combinations to try from the right answer, so a new row is covered
 * by the table-driven tests without further cases. Other tests look at what a check leaves active
 * or protected, at faults in the middle of it, and at Prepare.
 */
#include "questions/check_box_questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/command_bars.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/command_bars.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;
namespace sx = ::sim::excel;

constexpr int32_t kOn = excel::xlOn;
constexpr int32_t kOff = excel::xlOff;
// The state of a grey box, neither ticked nor clear. It appears in no right answer.
constexpr int32_t kMixed = excel::xlMixed;

// Each question as the learner meets it: where its boxes are and the right
// answer.
struct Member {
  int32_t number;
  std::string main_book;    // what Prepare opens first
  std::string answer_book;  // where the boxes live
  std::string sheet;
  std::vector<int32_t> expected;
};

// Some tests pick rows by position: index 0 is 803, 1 is 804 and 6 is 820. Inserting or reordering
// rows changes what those tests cover.
const std::vector<Member>& Members() {
  static const std::vector<Member> members = {
      {803, "Facture.xls", "Facture.xls", "réponses", {kOff, kOn, kOn, kOn}},
      {804, "Facture.xls", "Facture.xls", "réponses", {kOn, kOff, kOn}},
      {805, "Facture.xls", "Facture.xls", "facture", {kOn, kOn, kOff}},
      {806, "Facture.xls", "Facture.xls", "réponses", {kOff, kOn, kOff}},
      {815, "Facture.xls", "Facture.xls", "facture", {kOn, kOff, kOff}},
      {817, "Facture.xls", "Facture.xls", "facture", {kOff, kOn, kOff}},
      {820, "Facture.xls", "Réponses.xls", "réponses", {kOn, kOff, kOff}},
      {822, "Facture.xls", "Facture.xls", "facture", {kOn, kOff, kOn}},
      {823, "Finance.xls", "Finance.xls", "réponses", {kOn, kOff, kOn}},
  };
  return members;
}

// The exercise's workbooks in the learner folder: the answer sheet carries the
// boxes, all clear, and is protected; every workbook has a sheet "notes" to
// wander off to.
void LayExercise(Exercise& ex, const Member& m) {
  auto answer_sheet = testing::Sheet(m.sheet);
  for (size_t i = 1; i <= m.expected.size(); ++i) {
    // Numbered from 1, to match the names "Case à cocher 1" onwards that the check and SetBoxes
    // look up.
    answer_sheet.shapes.push_back(testing::CheckBox(static_cast<int>(i)));
  }
  answer_sheet.protected_contents = true;
  if (m.answer_book == m.main_book) {
    std::vector<sx::SheetData> sheets = {answer_sheet, testing::Sheet("notes")};
    // The exercise workbook gets a facture sheet in front when the boxes live elsewhere: 804 has
    // facture, réponses, notes, while 805 has only facture, with the boxes on it, and notes.
    if (m.sheet != "facture")
      sheets.insert(sheets.begin(), testing::Sheet("facture"));
    ex.Lay(m.main_book, testing::Book(sheets));
  } else {
    ex.Lay(m.main_book,
           testing::Book({testing::Sheet("facture"), testing::Sheet("notes")}));
    ex.Lay(m.answer_book,
           testing::Book({answer_sheet, testing::Sheet("notes")}));
  }
}

// The learner ticks, clears or greys the boxes.
void SetBoxes(Exercise& ex, const Member& m,
              const std::vector<int32_t>& states) {
  for (size_t i = 0; i < states.size(); ++i) {
    // States count from 0 and box names from 1, so states[0] goes to "Case à cocher 1".
    ex.Shape(m.answer_book, m.sheet, "Case à cocher " + std::to_string(i + 1))
        ->ControlFormat()
        .As<sx::SimControlFormat>()
        ->SetValue(states[i]);
  }
}

struct BoxCase {
  std::string name;
  std::vector<int32_t> states;
  std::string code;
};

// The answers worth trying for one question, derived from its right answer.
std::vector<BoxCase> CasesFor(const Member& m) {
  const std::vector<int32_t> none(m.expected.size(), kOff);
  std::vector<BoxCase> cases = {{"none ticked", none, "A"},
                                {"the right answer", m.expected, ""}};
  auto ticked = [](int32_t s) { return s == kOn; };
  // Ticks the first clear box: for 804, on-off-on becomes on-on-on. The search result is used
  // unchecked, so every right answer must contain a clear box, as all the rows of Members do.
  std::vector<int32_t> more = m.expected;
  *std::find(more.begin(), more.end(), kOff) = kOn;
  cases.push_back({"one box more", more, "B"});
  // Left out when a single box is ticked, as for 806: clearing it would give the "none ticked"
  // case, whose code is "A" and not "B".
  if (std::count_if(m.expected.begin(), m.expected.end(), ticked) > 1) {
    std::vector<int32_t> less = m.expected;
    *std::find(less.begin(), less.end(), kOn) = kOff;
    cases.push_back({"one box less", less, "B"});
  }
  std::vector<int32_t> grey_alone = none;
  // One grey box is enough to miss the "A" branch, which wants every box clear. No expected state
  // is grey, so the comparison that follows gives "B".
  grey_alone[0] = kMixed;
  cases.push_back({"one grey box, the others clear", grey_alone, "B"});
  // Keeps the right ticks and greys the first clear box: for 804, on-grey-on. It shows that grey
  // is not accepted as clear.
  std::vector<int32_t> grey_instead = m.expected;
  *std::find(grey_instead.begin(), grey_instead.end(), kOff) = kMixed;
  cases.push_back({"right answer but a clear box grey", grey_instead, "B"});
  return cases;
}

// Five cases for each of the nine questions, and a sixth for the five that have more than one
// ticked box, make 50 runs. Each needs a new exercise, because a code once written stays on the
// question.
TEST(CheckBoxQuestionsTest, TestePoint_BoxStates_CodeOfTheCombination) {
  for (const Member& m : Members()) {
    for (const BoxCase& c : CasesFor(m)) {
      SCOPED_TRACE(std::to_string(m.number) + ": " + c.name);
      Exercise ex;
      LayExercise(ex, m);
      ex.Start(m.number);
      SetBoxes(ex, m, c.states);
      EXPECT_EQ(ex.Check(), c.code);
      EXPECT_FALSE(ex.question->BravoNuance());
    }
  }
}

TEST(CheckBoxQuestionsTest,
     TestePoint_LearnerElsewhereAndSheetUnprotected_PutBack) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.number);
    Exercise ex;
    LayExercise(ex, m);
    ex.Start(m.number);
    // Unprotected beforehand, so the protection found at the end can only come from the check.
    ex.Worksheet(m.answer_book, m.sheet)->Unprotect();
    // For 820 this is a different workbook from the one with the boxes, so both the workbook and
    // the sheet have to be put back. For the others only the sheet changes.
    ex.GoTo(m.main_book, "notes");
    SetBoxes(ex, m, m.expected);
    EXPECT_EQ(ex.Check(), "");
    EXPECT_EQ(ex.ActiveWorkbookName(), m.main_book);
    EXPECT_EQ(ex.ActiveSheetName(), "notes");
    EXPECT_TRUE(ex.Worksheet(m.answer_book, m.sheet)->ProtectContents());
  }
}

TEST(CheckBoxQuestionsTest,
     TestePoint_WrongAnswerOnAnswerSheet_StaysAndProtected) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.number);
    Exercise ex;
    LayExercise(ex, m);
    ex.Start(m.number);
    ex.GoTo(m.answer_book, m.sheet);
    // The boxes are still clear as laid, hence "A" for every question.
    EXPECT_EQ(ex.Check(), "A");
    EXPECT_EQ(ex.ActiveWorkbookName(), m.answer_book);
    EXPECT_EQ(ex.ActiveSheetName(), m.sheet);
    EXPECT_TRUE(ex.Worksheet(m.answer_book, m.sheet)->ProtectContents());
  }
}

// A right combination writes nothing and the check does not clear the code first, so the "A" of
// the first attempt is still there after the second.
TEST(CheckBoxQuestionsTest, TestePoint_SecondCheckRight_EarlierCodeKept) {
  const Member& m = Members()[1];  // 804
  Exercise ex;
  LayExercise(ex, m);
  ex.Start(m.number);
  EXPECT_EQ(ex.Check(), "A");
  SetBoxes(ex, m, m.expected);
  EXPECT_EQ(ex.Check(), "A");
}

TEST(CheckBoxQuestionsTest,
     TestePoint_MissingBox_ReraisedAndSheetLeftUnprotected) {
  const Member& m = Members()[1];  // 804
  Exercise ex;
  LayExercise(ex, m);
  ex.Start(m.number);
  // The sheet is unprotected so that the learner can delete a box from it.
  ex.Worksheet(m.answer_book, m.sheet)->Unprotect();
  ex.Shape(m.answer_book, m.sheet, "Case à cocher 3")->Delete();
  ex.GoTo(m.main_book, "notes");
  const Error missing(automation::errors::kInvalidArg, testing::kExcelSource,
                      "The item with the specified name wasn't found.");
  automation::ExpectRaises([&] { ex.question->TestePoint(); },
                           testing::Reraised(missing, m.number, "TestePoint"));
  // The handler undoes nothing: the answer sheet stays selected and
  // unprotected.
  EXPECT_EQ(ex.ActiveSheetName(), m.sheet);
  // Boxes 1 and 2 are read, then the lookup of box 3 raises, before the learner's sheet is
  // selected again and before Protect. No states are compared either, so the code stays empty.
  EXPECT_FALSE(ex.Worksheet(m.answer_book, m.sheet)->ProtectContents());
  EXPECT_EQ(ex.question->CauseErreur(), "");
}

// Question 820 brings its answer workbook forward before reading the boxes;
// the handler undoes nothing, so a check that breaks down leaves that
// workbook in front, its answer sheet selected and unprotected, whatever the
// learner had active.
TEST(CheckBoxQuestionsTest,
     TestePoint820ErrorDuringCheck_AnswerWorkbookAndSheetLeftActive) {
  const Member& m = Members()[6];  // 820
  struct Case {
    const char* what;
    std::function<void(Exercise&)> fault;
    std::string code;  // "AA", or empty when the error is passed on
  };
  const Case cases[] = {
      {"a box that reads as a type mismatch",
       [](Exercise& ex) {
         // A type mismatch is the fault that the handler turns into the code "AA" instead of
         // passing it on.
         ex.excel->instance().FailMember(
             "CheckBox.Value", Error::TypeMismatch(testing::kExcelSource));
       },
       "AA"},
      {"a box deleted",
       [&](Exercise& ex) {
         ex.Worksheet(m.answer_book, m.sheet)->Unprotect();
         ex.Shape(m.answer_book, m.sheet, "Case à cocher 2")->Delete();
         // Protected again, so that the unprotected sheet found at the end is the work of the
         // check and not of this deletion.
         ex.Worksheet(m.answer_book, m.sheet)->Protect();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exercise ex;
    LayExercise(ex, m);
    ex.Start(m.number);
    c.fault(ex);
    // The learner is put in the exercise workbook after the fault is set up, so finding the answer
    // workbook in front afterwards shows that the check moved there and did not come back.
    ex.GoTo(m.main_book, "notes");
    bool passed_on = false;
    try {
      ex.question->TestePoint();
    } catch (const Error&) {
      passed_on = true;
    }
    // Exactly one of the two outcomes is expected: an error passed on with no code, or a code with
    // no error.
    EXPECT_EQ(passed_on, c.code.empty());
    EXPECT_EQ(ex.question->CauseErreur(), c.code);
    EXPECT_EQ(ex.ActiveWorkbookName(), m.answer_book);
    EXPECT_EQ(ex.ActiveSheetName(), m.sheet);
    EXPECT_FALSE(ex.Worksheet(m.answer_book, m.sheet)->ProtectContents());
  }
}

TEST(CheckBoxQuestionsTest,
     TestePoint_OtherWorkbookActive_AnswerSheetLookedForThere) {
  const Member& m = Members()[0];  // 803
  Exercise ex;
  LayExercise(ex, m);
  ex.Start(m.number);
  // The new workbook becomes the active one. Question 803 names no answer workbook, so its sheet
  // "réponses" is looked up there and not found.
  ex.excel->Workbooks()->Add();
  automation::ExpectRaises(
      [&] { ex.question->TestePoint(); },
      testing::Reraised(Error::SubscriptOutOfRange(testing::kExcelSource),
                        m.number, "TestePoint"));
}

TEST(CheckBoxQuestionsTest, TestePoint_FaultReadingABox_CommonHandler) {
  // One question of each kind: 804 reads the active workbook and 820 a workbook given by name, so
  // both ways through the check meet the fault.
  for (const Member& m : {Members()[1], Members()[6]}) {  // 804 and 820
    for (const Error& fault : testing::Faults()) {
      SCOPED_TRACE(std::to_string(m.number) + ": " +
                   std::to_string(fault.number()));
      Exercise ex;
      LayExercise(ex, m);
      ex.Start(m.number);
      ex.excel->instance().FailMember("CheckBox.Value", fault);
      testing::ExpectCommonHandler(ex, fault);
      // Nothing after Prepare, but an empty collection once a check has run, even one that failed.
      ASSERT_FALSE(ex.question->ComplementInfo().IsNothing());
      EXPECT_EQ(ex.question->ComplementInfo()->count(), 0);
    }
  }
}

TEST(CheckBoxQuestionsTest, Prepare_MainWorkbookOpenAndActive) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.number);
    Exercise ex;
    LayExercise(ex, m);
    ex.Start(m.number);
    // 820 puts its answer workbook in front of the exercise workbook.
    EXPECT_EQ(ex.ActiveWorkbookName(), m.answer_book);
    // For 820 the exercise workbook is no longer in front, so its presence is tested separately.
    EXPECT_NE(ex.Workbook(m.main_book), nullptr);
    // Only workbooks are opened: 823's page stays a file.
    EXPECT_EQ(ex.excel->Workbooks()->Count(),
              m.main_book == m.answer_book ? 1 : 2);
    EXPECT_EQ(ex.question->PathDossierParDefaut(), ex.Folder());
    EXPECT_TRUE(ex.question->ComplementInfo().IsNothing());
  }
}

TEST(CheckBoxQuestionsTest, Prepare_MissingAnswerWorkbook_ReraisedWithPrepare) {
  Exercise ex;
  // Réponses.xls is left out on purpose, so the exercise workbook opens and the extra step of 820
  // then fails.
  ex.Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
  // Created and prepared by hand instead of through Start, so that the error raised by Prepare can
  // be caught and examined here.
  ex.question = CreateQuestion(ex.platform, 820);
  automation::Ref<excel::Application> app = ex.excel;
  try {
    ex.question->Prepare(app, ex.Folder(), std::nullopt);
    ADD_FAILURE() << "Prepare returned";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), automation::errors::kApplicationDefined);
    // The error came from Excel inside the extra step, yet its source names Prepare, the method
    // the caller used.
    EXPECT_EQ(e.source(),
              SourceText("Question0820", "Prepare", testing::kExcelSource));
  }
  // Nothing is undone: the exercise workbook opened before stays open.
  EXPECT_NE(ex.Workbook("Facture.xls"), nullptr);
}

TEST(CheckBoxQuestionsTest,
     Prepare803_TaskPane_DockedRightAndHiddenWhenEnabled) {
  struct Case {
    const char* name;
    bool enabled;
    int32_t position_after;
    bool visible_after;
  };
  // The position tells the two apart: the disabled pane stays at the top because the extra step
  // returns before docking it. That early return also skips the hiding, so there the pane is
  // hidden by being disabled.
  const std::vector<Case> cases = {
      {"enabled", true, excel::msoBarRight, false},
      {"disabled", false, excel::msoBarTop, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exercise ex;
    LayExercise(ex, Members()[0]);
    auto pane = ex.excel->CommandBars()->Item("Task Pane");
    pane->SetPosition(excel::msoBarTop);
    pane->SetVisible(true);
    pane->SetEnabled(c.enabled);
    ex.Start(803);
    EXPECT_EQ(pane->Position(), c.position_after);
    EXPECT_EQ(pane->Visible(), c.visible_after);
  }
}

TEST(CheckBoxQuestionsTest, Prepare803_NoTaskPane_CompletesQuietly) {
  // An instance whose few command bars do not include the task pane.
  Exercise ex(sx::ExcelOptions{.command_bar_count = 3});
  LayExercise(ex, Members()[0]);
  // Looking up the pane fails, which leaves the enabled flag true, so docking and hiding are tried
  // as well. All three errors are swallowed and Prepare finishes.
  ex.Start(803);
  EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
}

TEST(CheckBoxQuestionsTest, Construction_WorkingFiles) {
  struct Case {
    int32_t number;
    std::vector<std::pair<std::string, std::string>> files;
  };
  const std::vector<Case> cases = {
      {803, {{"05726803.xls", "Facture.xls"}}},
      {804, {{"05726804.xls", "Facture.xls"}}},
      {805, {{"05726805.xls", "Facture.xls"}}},
      {806, {{"05726806.xls", "Facture.xls"}}},
      {815, {{"05726815.xls", "Facture.xls"}}},
      {817, {{"05726817.xls", "Facture.xls"}}},
      {820,
       {{"05726820.xls", "Facture.xls"}, {"15726820.xls", "Réponses.xls"}}},
      {822, {{"05726822.xls", "Facture.xls"}}},
      {823, {{"05726823.xls", "Finance.xls"}, {"15726823.htm", "Valeurs.htm"}}},
  };
  Exercise ex;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto files = CreateQuestion(ex.platform, c.number)->FichiersDeTravail();
    // Stops the test on a wrong count, so the loop below does not ask for files that are not
    // there.
    ASSERT_EQ(files->count(), static_cast<int32_t>(c.files.size()));
    for (size_t i = 0; i < c.files.size(); ++i) {
      // The collection counts from 1 and the expected list from 0.
      const Fichier f = files->Item(static_cast<int32_t>(i + 1));
      EXPECT_EQ(f.NomSource, c.files[i].first);
      EXPECT_EQ(f.NomDest, c.files[i].second);
      EXPECT_FALSE(f.Modele);
    }
  }
}

}  // namespace
}  // namespace k57260
