#include "questions/comment_question.h"

#include "excel/range.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace k57260 {

Question0809::Question0809()
    : QuestionBase("Question0809", {{"05726809.xls", "Facture.xls"}}) {}

void Question0809::Check() {
  Redirect(
      [&] {
        // A cell without a comment has none to read the text of: that is the
        // fault.
        oApplication->App()
            ->ActiveWorkbook()
            ->Sheets()
            ->Item(int16_t{1})
            ->Range("I12")
            ->Comment()
            ->Text();
      },
      [&](const automation::Error&) { CauseErreur_ = "A"; });
}

}  // namespace k57260
