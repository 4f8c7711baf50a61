/*
 * Judges the hyperlink in A17 of the second sheet, and closes the letter in a running Word when
 * the exercise is prepared and again when it is closed. Both hooks share CloseWordDocument and the
 * reference in oWord; Check() does not touch Word.
 */
#include "questions/hyperlink_question.h"

#include <string>

#include "automation/strings.h"
#include "automation/trap.h"
#include "excel/range.h"
#include "excel/sheets.h"
#include "excel/worksheet.h"

namespace k57260 {

namespace {

// Must stay in lower case, as Check() compares it with a lower-cased address.
constexpr char kDocument[] = "rappel.doc";

}  // namespace

Question0808::Question0808(automation::ObjectServices& objects)
    : QuestionBase("Question0808", {{"05726808.xls", "Facture.xls"},
                                    {"15726808.doc", "Rappel.doc"}}),
      objects_(objects) {}

void Question0808::ExtraPrepareSteps() { CloseWordDocument(); }

void Question0808::ExtraFermerSteps() { CloseWordDocument(); }

void Question0808::CloseWordDocument() {
  // Attaching only: with no Word running the reference keeps its value.
  automation::ResumeNext([&] {
    oWord = objects_.GetObject(word::kApplicationClass).As<word::Application>();
  });
  for (const std::string& name :
       {std::string(kDocument), "~$" + std::string(kDocument)}) {
    // Each name has its own trap, so a failure on the letter does not keep its owner file from
    // being tried.
    automation::ResumeNext(
        [&] { oWord->Documents()->Item(name)->Close(/*save_changes=*/true); });
  }
}

void Question0808::Check() {
  // The lookup runs at each call, inside Redirect, so a missing sheet or link ends as "C".
  auto hyperlink = [&] {
    return oApplication->App()
        ->Sheets()
        ->Item(int16_t{2})
        ->Range("A17")
        ->Hyperlinks()
        ->Item(int16_t{1});
  };
  Redirect(
      [&] {
        if (automation::LCase(hyperlink()->Address()) != kDocument) {
          CauseErreur_ = "A";
        } else if (hyperlink()->ScreenTip().empty()) {
          CauseErreur_ = "B";
        }
      },
      [&](const automation::Error&) { CauseErreur_ = "C"; });
}

}  // namespace k57260
