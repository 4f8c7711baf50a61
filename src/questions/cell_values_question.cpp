#include "questions/cell_values_question.h"

#include <array>
#include <string_view>

#include "automation/variant.h"
#include "excel/range.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace k57260 {

namespace {

struct Entry {
  const char* cell;
  std::string_view text;
};

constexpr std::array<Entry, 3> kEntries = {{
    {"D6", "Prix à la livraison "},
    {"D7", "5100047195"},
    {"D8", "59899999"},
}};

}  // namespace

Question0821::Question0821()
    : QuestionBase("Question0821", {{"05726821.xls", "Facture.xls"},
                                    {"15726821.xls", "Facture 2.xls"}}) {}

void Question0821::Check() {
  // Every cell is read and compared as text (a whole number as its digits, an
  // empty cell as ""), and the three results are combined; Null counts as no
  // difference. Deliberately, an error value is converted too: it reads as its
  // text ("Error 2042"), which is no entry, so a cell showing #N/A is a wrong
  // cell ("B"). Compared without conversion it would make the comparison fail
  // as a type mismatch, and the check would report itself broken ("AA") when
  // only the learner's entry is wrong.
  automation::Variant differs = false;
  for (const Entry& entry : kEntries) {
    const automation::Variant value = oApplication->App()
                                          ->ActiveWorkbook()
                                          ->Sheets()
                                          ->Item(int16_t{1})
                                          ->Range(entry.cell)
                                          ->Value();
    differs = automation::Or(
        differs, automation::NotEqual(automation::CStr(value), entry.text));
  }
  if (automation::IsTrue(differs)) {
    CauseErreur_ = "B";
    return;
  }
  if (!oApplication->App()->ActiveWorkbook()->ListChangesOnNewSheet()) {
    CauseErreur_ = "A";
  }
}

}  // namespace k57260
