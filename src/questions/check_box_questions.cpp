/*
 * Checks answers given by ticking numbered boxes, with one routine shared by all the questions
 * here. Each constructor hands over its working files and a CheckBoxAnswer; Check brings the
 * answer sheet forward, reads the boxes into a list, restores the learner's view and only then
 * compares the list with the expected one. Two questions add steps of their own to Prepare: 803
 * tidies the task pane, and 820 opens the workbook that its check later finds by name.
 */
#include "questions/check_box_questions.h"

#include <algorithm>
#include <utility>

#include "automation/trap.h"
#include "automation/variant.h"
#include "excel/command_bars.h"
#include "excel/shapes.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "excel/worksheet.h"

namespace k57260 {

namespace {

constexpr int32_t kOn = excel::xlOn;
constexpr int32_t kOff = excel::xlOff;

}  // namespace

CheckBoxQuestion::CheckBoxQuestion(std::string classe,
                                   std::initializer_list<Fichier> fichiers,
                                   CheckBoxAnswer answer)
    : QuestionBase(std::move(classe), fichiers), answer_(std::move(answer)) {}

// Without a name the result follows the active workbook, so Check must not bring another one
// forward between its steps.
automation::Ref<excel::Workbook> CheckBoxQuestion::AnswerWorkbook() {
  if (answer_.workbook)
    return oApplication->Workbooks()->Item(*answer_.workbook);
  return oApplication->App()->ActiveWorkbook();
}

void CheckBoxQuestion::Check() {
  std::string learner_workbook;
  std::string learner_sheet;
  // Both names are noted before the answer workbook comes forward, as the active sheet changes
  // with it.
  if (answer_.workbook) {
    learner_workbook = oApplication->App()->ActiveWorkbook()->Name();
    learner_sheet = oApplication->App()->ActiveSheet()->Name();
    oApplication->Workbooks()->Item(*answer_.workbook)->Activate();
  } else {
    learner_sheet =
        oApplication->App()->ActiveWorkbook()->ActiveSheet()->Name();
  }

  // Excel selects a shape only on the active sheet, so this must come before the loop, which reads
  // each box through Selection.
  AnswerWorkbook()->Sheets()->Item(answer_.sheet)->Select();
  AnswerWorkbook()->Worksheets()->Item(answer_.sheet)->Unprotect();
  std::vector<int32_t> states;
  for (size_t i = 1; i <= answer_.expected.size(); ++i) {
    AnswerWorkbook()
        ->Sheets()
        ->Item(answer_.sheet)
        ->Shapes()
        ->Item("Case à cocher " + std::to_string(i))
        ->Select();
    states.push_back(
        automation::CLng(oApplication->App()->Selection()->Value()));
  }

  // The workbook goes first, because the learner's sheet is then looked up in whichever workbook
  // is active.
  if (answer_.workbook)
    oApplication->Workbooks()->Item(learner_workbook)->Activate();
  oApplication->App()
      ->ActiveWorkbook()
      ->Sheets()
      ->Item(learner_sheet)
      ->Select();

  // A grey box reads xlMixed, not xlOff, so one grey box among clear ones ends in "B". Each answer
  // below has at least one ticked box, so this test cannot reject a right answer.
  if (std::ranges::all_of(states, [](int32_t s) { return s == kOff; })) {
    CauseErreur_ = "A";
  } else if (states != answer_.expected) {
    CauseErreur_ = "B";
  }
  // Protects the sheet even if the learner had left it unprotected. An error raised by an earlier
  // step skips this line.
  AnswerWorkbook()->Sheets()->Item(answer_.sheet)->Protect();
}

Question0803::Question0803()
    : CheckBoxQuestion("Question0803", {{"05726803.xls", "Facture.xls"}},
                       {std::nullopt, "réponses", {kOff, kOn, kOn, kOn}}) {}

void Question0803::ExtraPrepareSteps() {
  // Errors are ignored from here on. A condition that fails lets the steps it
  // guards run (and fail silently in turn), as resuming at the next statement
  // does.
  bool enabled = true;
  automation::ResumeNext([&] {
    enabled = oApplication->CommandBars()->Item("Task Pane")->Enabled();
  });
  if (!enabled) return;
  automation::ResumeNext([&] {
    oApplication->CommandBars()
        ->Item("Task Pane")
        ->SetPosition(excel::msoBarRight);
  });
  // Trapped apart from the docking, so that a failure to dock does not keep the pane from being
  // hidden.
  automation::ResumeNext([&] {
    oApplication->CommandBars()->Item("Task Pane")->SetVisible(false);
  });
}

Question0804::Question0804()
    : CheckBoxQuestion("Question0804", {{"05726804.xls", "Facture.xls"}},
                       {std::nullopt, "réponses", {kOn, kOff, kOn}}) {}

Question0805::Question0805()
    : CheckBoxQuestion("Question0805", {{"05726805.xls", "Facture.xls"}},
                       {std::nullopt, "facture", {kOn, kOn, kOff}}) {}

Question0806::Question0806()
    : CheckBoxQuestion("Question0806", {{"05726806.xls", "Facture.xls"}},
                       {std::nullopt, "réponses", {kOff, kOn, kOff}}) {}

Question0815::Question0815()
    : CheckBoxQuestion("Question0815", {{"05726815.xls", "Facture.xls"}},
                       {std::nullopt, "facture", {kOn, kOff, kOff}}) {}

Question0817::Question0817()
    : CheckBoxQuestion("Question0817", {{"05726817.xls", "Facture.xls"}},
                       {std::nullopt, "facture", {kOff, kOn, kOff}}) {}

Question0820::Question0820()
    : CheckBoxQuestion(
          "Question0820",
          {{"05726820.xls", "Facture.xls"}, {"15726820.xls", "Réponses.xls"}},
          {"Réponses.xls", "réponses", {kOn, kOff, kOff}}) {}

void Question0820::ExtraPrepareSteps() {
  // The folder and the name are joined as they stand, so sPathDossier must end with a separator.
  // The workbook has to be open before it can be found by name, here and in Check.
  oApplication->Workbooks()->Open(sPathDossier + "Réponses.xls");
  oApplication->Workbooks()->Item("Réponses.xls")->Activate();
}

Question0822::Question0822()
    : CheckBoxQuestion("Question0822", {{"05726822.xls", "Facture.xls"}},
                       {std::nullopt, "facture", {kOn, kOff, kOn}}) {}

Question0823::Question0823()
    : CheckBoxQuestion(
          "Question0823",
          {{"05726823.xls", "Finance.xls"}, {"15726823.htm", "Valeurs.htm"}},
          {std::nullopt, "réponses", {kOn, kOff, kOn}}) {}

}  // namespace k57260
