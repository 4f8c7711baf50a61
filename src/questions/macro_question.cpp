#include "questions/macro_question.h"

#include "automation/trap.h"
#include "excel/command_bars.h"

namespace k57260 {

namespace {

// The bar is named in both spellings; look-up ignores letter case.
constexpr char kBar[] = "stop recording";
constexpr char kStopBar[] = "Stop Recording";

// The workbook in quotes, its module and the macro: a macro of the same name
// elsewhere does not count.
constexpr char kMacro[] = "'Facture.xls'!module1.AEffacer";

}  // namespace

Question0810::Question0810()
    : QuestionBase("Question0810", {{"05726810.xls", "Facture.xls"}}) {}

void Question0810::ExtraPrepareSteps() {
  oApplication->App()->CommandBars()->Item(kBar)->SetVisible(true);
  // Errors are ignored from here on: with nothing recorded the stop fails.
  automation::ResumeNext([&] {
    oApplication->CommandBars()
        ->Item(kStopBar)
        ->Controls()
        ->Item(int16_t{1})
        ->Execute();
  });
  automation::ResumeNext(
      [&] { oApplication->CommandBars()->Item(kBar)->SetVisible(false); });
}

void Question0810::Check() {
  bool ran = false;
  Redirect(
      [&] {
        bBarreVisible =
            oApplication->App()->CommandBars()->Item(kBar)->Visible();
        oApplication->App()->Run(kMacro);
        oApplication->CommandBars()->Item(kBar)->SetVisible(bBarreVisible);
        ran = true;
      },
      [&](const automation::Error&) {
        CauseErreur_ = "A";
        oApplication->CommandBars()->Item(kBar)->SetVisible(bBarreVisible);
      });
  if (!ran) return;
  // A stop button that works means the recorder was still running; when it
  // fails the recorder was stopped and the check ends with nothing written.
  Redirect(
      [&] {
        oApplication->CommandBars()
            ->Item(kStopBar)
            ->Controls()
            ->Item(int16_t{1})
            ->Execute();
        CauseErreur_ = "B";
        oApplication->CommandBars()->Item(kBar)->SetVisible(false);
      },
      [](const automation::Error&) {});
}

}  // namespace k57260
