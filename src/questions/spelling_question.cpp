/*
 * Checks three corrected labels in a workbook while the spreadsheet uses the exercise's own custom
 * dictionary. Preparation installs that dictionary; a check selects each expected cell in turn,
 * compares the active cell's value and then restores the usual dictionary, whether the labels are
 * right or not.
 */
#include "questions/spelling_question.h"

#include <array>
#include <string_view>

#include "automation/trap.h"
#include "automation/variant.h"
#include "excel/range.h"

namespace k57260 {

namespace {

struct ExpectedText {
  std::string_view cell;
  std::string_view text;
};

// Checked in this order, and the first mismatch ends the check, leaving its cell selected.
constexpr std::array<ExpectedText, 3> kExpected = {{
    {"I14", "Prix total moyen"},
    {"I16", "Prix total minimum"},
    {"C36", "Pour vérification"},
}};

}  // namespace

Question0801::Question0801(win32::FileSystem& files)
    : QuestionBase("Question0801", {{"05726801.xls", "Facture.xls"},
                                    {"15726801.dic", "KAP.DIC"}}),
      files_(files) {}

void Question0801::ExtraPrepareSteps() {
  oApplication->App()->SpellingOptions()->SetUserDict(sPathDossier + "KAP.DIC");
}

void Question0801::Check() {
  // Selected outside Redirect, so a failure here goes to TestePoint's common handler instead of
  // giving "A".
  oApplication->App()->Range(std::string(kExpected[0].cell))->Select();
  Redirect(
      [&] {
        for (size_t i = 0; i < kExpected.size(); ++i) {
          if (i > 0)
            oApplication->App()
                ->Range(std::string(kExpected[i].cell))
                ->Select();
          // A number or an error value in the cell makes the comparison raise,
          // which the redirection also turns into "A".
          if (automation::IsTrue(automation::NotEqual(
                  oApplication->ActiveCell()->Value(), kExpected[i].text))) {
            NonCorrige();
            return;
          }
        }
        CauseErreur_ = "B";
        BravoNuance_ = true;
        RestoreDictionary();
      },
      [&](const automation::Error&) { NonCorrige(); });
}

void Question0801::NonCorrige() {
  CauseErreur_ = "A";
  RestoreDictionary();
}

void Question0801::RestoreDictionary() {
  // Set back before the file is deleted: if this raises, Kill is not reached and the exercise
  // dictionary stays.
  oApplication->App()->SpellingOptions()->SetUserDict("PERSO.DIC");
  automation::ResumeNext([&] { files_.Kill(sPathDossier + "KAP.DIC"); });
}

}  // namespace k57260
