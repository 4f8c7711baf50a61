#include "questions/item_numbers_question.h"

#include <array>

#include "automation/strings.h"
#include "automation/trap.h"
#include "automation/variant.h"
#include "excel/range.h"
#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"

namespace k57260 {

namespace {

constexpr std::array<const char*, 4> kItems = {"C11", "C12", "C13", "C14"};
constexpr std::array<const char*, 4> kOldItems = {"1", "2", "3", "4"};
constexpr char kHeader[] = "D11";
constexpr char kOldHeader[] = "désignation et réf.";
constexpr char kWord[] = "article";

}  // namespace

Question0802::Question0802()
    : QuestionBase("Question0802", {{"05726802.xls", "Facture.xls"}}) {}

std::string Question0802::FirstSheetText(const char* cell) {
  return automation::CStr(oApplication->ActiveWorkbook()
                              ->Sheets()
                              ->Item(int16_t{1})
                              ->Range(cell)
                              ->Text());
}

void Question0802::Check() {
  const std::string learner_sheet =
      oApplication->ActiveWorkbook()->ActiveSheet()->Name();
  oApplication->ActiveWorkbook()->Sheets()->Item(int16_t{1})->Select();
  oApplication->ActiveWorkbook()
      ->Sheets()
      ->Item(int16_t{1})
      ->Range("A1")
      ->Select();

  // The search only moves the active cell; finding nothing is no fault of the
  // learner.
  const bool found = automation::ResumeNext([&] {
    excel::FindArgs args;
    args.what = kWord;
    // The active cell of the one application in use: A1, just selected.
    args.after = oApplication->ActiveCell();
    args.look_in = excel::xlFormulas;
    args.look_at = excel::xlPart;
    args.search_order = excel::xlByRows;
    args.search_direction = excel::xlNext;
    args.match_case = false;
    args.search_format = false;
    oApplication->ActiveWorkbook()
        ->Sheets()
        ->Item(int16_t{1})
        ->Range("A1:Z100")
        ->Find(args)
        ->Activate();
  });

  // After a successful search the comparisons get one restart on error; after a
  // failed one they already run as the handler of that failure. Either way a
  // further error leaves unchanged, neither "AA" nor re-raised with this
  // class's name.
  if (found) {
    Redirect([&] { Compare(learner_sheet); },
             [&](const automation::Error&) { Compare(learner_sheet); });
  } else {
    AsHandler([&] { Compare(learner_sheet); });
  }
}

void Question0802::Compare(const std::string& learner_sheet) {
  if (OldLabelLeft() || WordInHeader() || WordStartsAnItem()) {
    CauseErreur_ = "A";
  } else {
    CauseErreur_ = "B";
    BravoNuance_ = true;
  }
  oApplication->ActiveWorkbook()->Sheets()->Item(learner_sheet)->Select();
}

bool Question0802::OldLabelLeft() {
  // All five cells are read before any comparison.
  std::array<std::string, 4> items;
  for (size_t i = 0; i < kItems.size(); ++i) {
    items[i] = automation::LCase(automation::Trim(FirstSheetText(kItems[i])));
  }
  const std::string header =
      automation::LCase(automation::Trim(FirstSheetText(kHeader)));
  for (size_t i = 0; i < kItems.size(); ++i) {
    if (items[i] == kOldItems[i]) return true;
  }
  return header == kOldHeader;
}

bool Question0802::WordInHeader() {
  return automation::InStr(automation::LCase(FirstSheetText(kHeader)), kWord) >
         0;
}

bool Question0802::WordStartsAnItem() {
  // All four cells are read before any comparison.
  std::array<std::string, 4> starts;
  for (size_t i = 0; i < kItems.size(); ++i) {
    starts[i] =
        automation::LCase(automation::Left(FirstSheetText(kItems[i]), 7));
  }
  for (const std::string& start : starts) {
    if (start == kWord) return true;
  }
  return false;
}

}  // namespace k57260
