/*
 * Judges the custom properties of the active workbook in steps that stop at the first fault. No
 * step catches errors, so one raised while reading leaves Check().
 */
#include "questions/document_property_question.h"

#include "automation/strings.h"
#include "excel/workbook.h"

namespace k57260 {

namespace {

// Kept in lower case because it is compared with a lower-cased name; the accent counts, so
// "approuve" does not match.
constexpr char kName[] = "approuvé";

}  // namespace

Question0818::Question0818()
    : QuestionBase("Question0818", {{"05726818.xls", "Facture.xls"}}) {}

automation::Ref<excel::CustomDocumentProperties> Question0818::Properties() {
  return oApplication->App()->ActiveWorkbook()->CustomDocumentProperties();
}

void Question0818::Check() {
  if (oApplication->App()->ActiveWorkbook()->ProtectStructure()) {
    CauseErreur_ = "A";
    return;
  }
  if (Properties()->Count() == 0) {
    CauseErreur_ = "B";
    return;
  }
  const int32_t n = Properties()->Count();
  // The loop runs to the end: the last property of that name is the one judged.
  int32_t match = 0;
  // Item counts from 1, which leaves 0 free to mean that no name matched.
  for (int32_t i = 1; i <= n; ++i) {
    if (automation::LCase(Properties()->Item(i)->Name()) == kName) match = i;
  }
  if (match == 0) {
    CauseErreur_ = "C";
    return;
  }
  if (Properties()->Item(match)->Type() != excel::msoPropertyTypeBoolean) {
    CauseErreur_ = "D";
  }
}

}  // namespace k57260
