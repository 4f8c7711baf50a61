/*
 * Grades a custom toolbar by the number of its controls. Preparation deletes any toolbar of that
 * name, and each check looks it up again through the application.
 */
#include "questions/toolbar_question.h"

#include "automation/trap.h"
#include "excel/command_bars.h"

namespace k57260 {

namespace {

constexpr char kToolbar[] = "Facture KAP";
// One control gives "A" and three give "B".
constexpr int32_t kControls = 2;

}  // namespace

Question0816::Question0816()
    : QuestionBase("Question0816", {{"05726816.xls", "Facture.xls"}}) {}

void Question0816::ExtraPrepareSteps() {
  // Errors are ignored: most attempts start without the toolbar.
  automation::ResumeNext(
      [&] { oApplication->CommandBars()->Item(kToolbar)->Delete(); });
}

void Question0816::Check() {
  // Looks the toolbar up on each call, so it must be called inside Redirect, where a failed lookup
  // becomes "C".
  auto count = [&] {
    return oApplication->App()
        ->CommandBars()
        ->Item(kToolbar)
        ->Controls()
        ->Count();
  };
  Redirect(
      [&] {
        if (count() < kControls) {
          CauseErreur_ = "A";
        } else if (count() > kControls) {
          CauseErreur_ = "B";
        }
      },
      [&](const automation::Error&) { CauseErreur_ = "C"; });
}

}  // namespace k57260
