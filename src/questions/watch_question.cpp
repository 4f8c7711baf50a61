/*
 * Marks the watches of the spreadsheet in two stages: first their number, then, only when there
 * are exactly two, a look-up of A3 and B3. A failed look-up becomes a code in Redirect's handler,
 * while errors raised by the counting stay outside it.
 */
#include "questions/watch_question.h"

#include "automation/variant.h"
#include "excel/range.h"
#include "excel/sheets.h"
#include "excel/watches.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace k57260 {

Question0807::Question0807()
    : QuestionBase("Question0807", {{"05726807.xls", "Facture.xls"}}) {}

void Question0807::Check() {
  if (oApplication->Watches()->Count() == 0) {
    CauseErreur_ = "A";
    return;
  }
  if (oApplication->Watches()->Count() != 2) {
    CauseErreur_ = "B";
    return;
  }
  Redirect(
      [&] {
        // With the count fixed at two, finding both cells rules out a stray watch: A3 and C3 pass
        // the count, then B3 fails and gives "C".
        for (const char* cell : {"A3", "B3"}) {
          auto range =
              oApplication->ActiveWorkbook()->Sheets()->Item("remise")->Range(
                  cell);
          // Only the look-up matters; the source read is not compared.
          const std::string source =
              automation::CStr(oApplication->Watches()
                                   ->Item(automation::ToVariant(range))
                                   ->Source());
        }
      },
      [&](const automation::Error&) { CauseErreur_ = "C"; });
}

}  // namespace k57260
