/*
 * Judges how the cells of the active sheet are locked and stops at the first verdict. Check looks
 * at the input area first, then at the sheet as a whole, then at the four ranges of the form, so a
 * locked input cell gives "A" even when the form is wrong too. Locked reads one flag for a whole
 * range.
 */
#include "questions/cell_locking_question.h"

#include <array>
#include <string>

#include "automation/variant.h"
#include "excel/range.h"

namespace k57260 {

namespace {

using automation::Variant;

// The form around the input area, which must stay entirely locked.
constexpr std::array<const char*, 4> kForm = {"A1:F10", "G1:Z35", "A25:F35",
                                              "A10:B10"};

}  // namespace

Question0813::Question0813()
    : QuestionBase("Question0813", {{"05726813.xls", "Facture.xls"}}) {}

Variant Question0813::Locked(const char* address) {
  return oApplication->App()->Range(address)->Locked();
}

void Question0813::Check() {
  using automation::Equal;
  using automation::IsTrue;
  if (IsTrue(Equal(Locked("C11:F24"), true))) {
    CauseErreur_ = "A";
    return;
  }
  // A mixed input area reads Null above; cell by cell, columns outer, finds its
  // first locked cell.
  for (char column = 'C'; column <= 'F'; ++column) {
    for (int row = 11; row <= 24; ++row) {
      const std::string address = column + std::to_string(row);
      if (IsTrue(Equal(oApplication->App()->Cells()->RangeAt(address)->Locked(),
                       true))) {
        CauseErreur_ = "A";
        return;
      }
    }
  }
  if (IsTrue(Equal(Locked("A1:IV65536"), false))) {
    CauseErreur_ = "B";
    return;
  }
  std::array<automation::Ref<excel::Range>, 4> form;
  for (size_t i = 0; i < kForm.size(); ++i)
    form[i] = oApplication->App()->Range(kForm[i]);
  std::array<Variant, 4> locked;
  for (size_t i = 0; i < form.size(); ++i) locked[i] = form[i]->Locked();
  const Variant all_locked = automation::And(
      automation::And(automation::And(locked[0], locked[1]), locked[2]),
      locked[3]);
  // A partly unlocked range reads Null, which is not true: with only G5 unlocked in G1:Z35, the
  // combined flag fails this test and the code is "B".
  if (!IsTrue(all_locked)) CauseErreur_ = "B";
}

}  // namespace k57260
