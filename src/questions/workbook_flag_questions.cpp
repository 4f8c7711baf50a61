/*
 * Marks one Boolean of the active workbook through a member pointer: each question's constructor
 * hands its getter to the shared base, and Check calls it on whichever workbook is active at that
 * moment.
 */
#include "questions/workbook_flag_questions.h"

#include <utility>

namespace k57260 {

WorkbookFlagQuestion::WorkbookFlagQuestion(
    std::string classe, std::initializer_list<Fichier> fichiers, Flag flag)
    : QuestionBase(std::move(classe), fichiers), flag_(flag) {}

void WorkbookFlagQuestion::Check() {
  auto workbook = oApplication->App()->ActiveWorkbook();
  if (!((*workbook).*flag_)()) CauseErreur_ = "A";
}

Question0814::Question0814()
    : WorkbookFlagQuestion("Question0814", {{"05726814.xls", "Facture.xls"}},
                           &excel::Workbook::HasPassword) {}

Question0819::Question0819()
    : WorkbookFlagQuestion("Question0819", {{"05726819.xls", "Facture.xls"}},
                           &excel::Workbook::MultiUserEditing) {}

}  // namespace k57260
