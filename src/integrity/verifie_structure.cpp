/*
 * Runs a fixed sequence of tests on the open workbooks and stops at the first that fails, so the
 * letter recorded depends on the order of the tests. The workbook is first located by the working
 * name in the active question's files, which fills the reference that the layout tests read.
 * Questions 820 and 823 then branch to sheet layouts of their own, and the rest share the invoice
 * layout. Sheet and workbook names are compared in lower case, while notes and the picture name
 * must match exactly.
 */
#include "integrity/verifie_structure.h"

#include <initializer_list>
#include <string>

#include "automation/strings.h"
#include "excel/range.h"
#include "excel/shapes.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "excel/worksheet.h"
#include "questions/question.h"

namespace k57260 {
namespace {

using automation::LCase;
using automation::Ref;
using automation::Variant;

bool IsOneOf(int32_t question, std::initializer_list<int32_t> numbers) {
  for (int32_t n : numbers)
    if (question == n) return true;
  return false;
}

// A name test: the lower-cased sheet name against a lower-case literal.
bool IsNamed(const Ref<excel::Worksheet>& sheet, std::string_view name) {
  return LCase(sheet->Name()) == name;
}

Ref<excel::Worksheet> SheetAt(const Ref<excel::Workbook>& workbook,
                              int32_t index) {
  return workbook->Sheets()->Item(Variant(index));
}

// Some sheet of the workbook bears the name (scan over a fresh sheet count).
bool HasSheetNamed(const Ref<excel::Workbook>& workbook,
                   std::string_view name) {
  const int32_t count = workbook->Sheets()->Count();
  for (int32_t i = 1; i <= count; ++i)
    if (IsNamed(SheetAt(workbook, i), name)) return true;
  return false;
}

// The sheet of that name exists and stands at `position`.
bool SheetStandsAt(const Ref<excel::Workbook>& workbook, std::string_view name,
                   int32_t position) {
  // The scan comes first so that a missing sheet gives False instead of error 9 from Item: with
  // only facture left, position 2 is not asked for. Callers test positions in rising order, so a
  // different name found after those guarantees that the position exists.
  return HasSheetNamed(workbook, name) &&
         IsNamed(SheetAt(workbook, position), name);
}

bool HasMarkerNote(const Ref<excel::Workbook>& workbook, int32_t position) {
  return SheetAt(workbook, position)->Range("C70")->NoteText() == kMarkerNote;
}

int32_t ShapeCount(const Ref<excel::Workbook>& workbook, int32_t position) {
  return SheetAt(workbook, position)->Shapes()->Count();
}

class Check {
 public:
  explicit Check(ModuleState& state)
      : state_(state), question_(state.mlQuestion) {}

  bool Run() {
    const std::string name = NameUnderCheck();
    if (!FindWorkbook(name)) return Fail("C");
    // Has to precede the active-workbook test, from which 820 is exempt.
    if (question_ == 820) return RunAnswerWorkbook();
    if (!IsActive(name)) return Fail("A");
    if (question_ == 823) return RunImport();
    return RunInvoice();
  }

 private:
  std::string NameUnderCheck() {
    // Item counts from 1; for 820 the first working file is the invoice and the second the answer
    // workbook.
    const int32_t entry = question_ == 820 ? 2 : 1;
    return state_.moQuestion->FichiersDeTravail()->Item(entry).NomDest;
  }

  // Looks the workbook up by name once some open workbook bears that name.
  bool FindWorkbook(const std::string& name) {
    const Ref<excel::Workbooks> workbooks = state_.moApplication->Workbooks();
    const int32_t count = workbooks->Count();
    const std::string wanted = LCase(name);
    for (int32_t i = 1; i <= count; ++i) {
      if (LCase(workbooks->Item(Variant(i))->Name()) == wanted) {
        // Reached only for a name known to be open; asking Item directly would raise error 9 for a
        // closed workbook, where the check has to record C.
        workbook_ = state_.moApplication->Workbooks()->Item(Variant(name));
        return true;
      }
    }
    return false;
  }

  bool IsActive(const std::string& name) {
    return LCase(state_.moApplication->ActiveWorkbook()->Name()) == LCase(name);
  }

  // "Facture.xls" of every question but 820 and 823.
  bool RunInvoice() {
    if (!SheetStandsAt(workbook_, "facture", 1)) return Fail("B");
    if (IsOneOf(question_, {805, 815, 817, 822}) &&
        ShapeCount(workbook_, 1) != 6)
      return Fail("D");
    if (!SheetStandsAt(workbook_, "remise", 2)) return Fail("E");
    if (IsOneOf(question_, {803, 804, 806})) {
      if (!SheetStandsAt(workbook_, "réponses", 3)) return Fail("G");
      if (ShapeCount(workbook_, 3) != (question_ == 803 ? 5 : 4))
        return Fail("D");
    }
    // 815, 817 and 822 are exempt from the note on facture and rely on its six shapes alone; 805
    // has to pass both tests.
    if (!IsOneOf(question_, {815, 817, 822}) && !HasMarkerNote(workbook_, 1))
      return Fail("D");
    if (!HasMarkerNote(workbook_, 2)) return Fail("D");
    if (IsOneOf(question_, {811, 812}) && !ActiveInvoiceHasPicture())
      return Fail("I");
    return true;
  }

  // The scan does not stop at a match: the last matching shape counts.
  bool ActiveInvoiceHasPicture() {
    // Run has already matched the active workbook to the name under check, so this reads the same
    // invoice as workbook_.
    const Ref<excel::Shapes> shapes = state_.moApplication->ActiveWorkbook()
                                          ->Sheets()
                                          ->Item(Variant("facture"))
                                          ->Shapes();
    const int32_t count = shapes->Count();
    int32_t found = 0;
    for (int32_t k = 1; k <= count; ++k)
      if (shapes->Item(Variant(k))->Name() == "Picture 2") found = k;
    return found != 0;
  }

  // "Finance.xls" of question 823.
  bool RunImport() {
    if (!SheetStandsAt(workbook_, "importation", 1)) return Fail("H");
    if (!HasMarkerNote(workbook_, 1)) return Fail("D");
    if (!SheetStandsAt(workbook_, "réponses", 2)) return Fail("F");
    if (ShapeCount(workbook_, 2) != 4) return Fail("D");
    return true;
  }

  // "Réponses.xls" of question 820, which may stand behind "Facture.xls".
  bool RunAnswerWorkbook() {
    if (!SheetStandsAt(workbook_, "réponses", 1)) return Fail("J");
    if (ShapeCount(workbook_, 1) != 4) return Fail("D");
    return true;
  }

  bool Fail(const char* letter) {
    // The only write to the module's state. An automation error raised by a test bypasses it, so
    // the earlier value then remains.
    state_.msCauseErreur = letter;
    return false;
  }

  ModuleState& state_;
  const int32_t question_;
  // Empty until FindWorkbook succeeds, which Run requires before it enters a layout test.
  Ref<excel::Workbook> workbook_;
};

}  // namespace

bool VerifieStructure(ModuleState& state) { return Check(state).Run(); }

}  // namespace k57260
