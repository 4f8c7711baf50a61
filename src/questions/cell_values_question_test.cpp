/*
 * Plays a learner's work on question 821 against an Excel instance whose calls can be listed and
 * made to fail, then compares the code the check gives. The fixture lays both workbooks and starts
 * the question; Type, BringOver and ListChanges then stand for the learner's actions and must come
 * before Check. Every scenario builds its own exercise, so no code or cell carries over from one
 * to the next.
 */
#include "questions/cell_values_question.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "excel/range.h"
#include "questions/testing/exercise_testing.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Variant;
using testing::Exercise;

// The invoice to complete, and its second copy holding the entries, laid beside
// it.
class CellValuesExercise : public Exercise {
 public:
  CellValuesExercise() {
    Lay("Facture.xls",
        testing::Book({testing::Sheet("facture"), testing::Sheet("notes")}));
    auto copy = testing::Sheet("facture");
    // Keys are {row, column}, so {6, 4} is D6. The final space is part of the entry.
    copy.cells[{6, 4}].value = Variant("Prix à la livraison ");
    // Typed as a double because 5100047195 does not fit in 32 bits, whose largest unsigned value
    // is 4294967295.
    copy.cells[{7, 4}].value = Variant(5100047195.0);
    copy.cells[{8, 4}].value = Variant(59899999.0);
    Lay("Facture 2.xls", testing::Book({copy}));
    Start(821);
  }
  void Type(const std::string& sheet, const std::string& cell,
            const Variant& value) {
    Worksheet("Facture.xls", sheet)->Range(cell)->SetValue(value);
  }
  void BringOver(const std::string& sheet = "facture") {
    Type(sheet, "D6", "Prix à la livraison ");
    Type(sheet, "D7", 5100047195.0);
    Type(sheet, "D8", 59899999.0);
  }
  void ListChanges() {
    Workbook("Facture.xls")->SetListChangesOnNewSheet(true);
  }
};

TEST(CellValuesQuestionTest, TestePoint_Entries_Code) {
  struct Case {
    const char* name;
    std::map<std::string, Variant> typed;  // over the entries brought over
    bool list_changes;
    std::string code;
  };
  // Text and number both pass in D7, since each converts to the digits 5100047195. With D8 wrong
  // and the flag missing the code is "B", because Check returns on a wrong entry before it reads
  // the flag.
  const std::vector<Case> cases = {
      {"entries and the flag", {}, true, ""},
      {"D7 as text", {{"D7", Variant("5100047195")}}, true, ""},
      {"D8 as text", {{"D8", Variant("59899999")}}, true, ""},
      {"entries without the flag", {}, false, "A"},
      {"D6 without its final space",
       {{"D6", Variant("Prix à la livraison")}},
       true,
       "B"},
      {"D6 in capitals", {{"D6", Variant("PRIX À LA LIVRAISON ")}}, true, "B"},
      {"another number in D7", {{"D7", Variant(5100047196.0)}}, true, "B"},
      {"D8 empty", {{"D8", Variant()}}, true, "B"},
      {"D8 wrong and no flag", {{"D8", Variant(5.0)}}, false, "B"},
      {"D7 a Boolean", {{"D7", Variant(true)}}, true, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellValuesExercise ex;
    ex.BringOver();
    // Typed after BringOver, so each value replaces the right entry in its own cell and leaves the
    // other cells correct.
    for (const auto& [cell, value] : c.typed) ex.Type("facture", cell, value);
    if (c.list_changes) ex.ListChanges();
    EXPECT_EQ(ex.Check(), c.code);
  }
}

TEST(CellValuesQuestionTest, TestePoint_NothingBroughtOver_B) {
  // D6:D8 of the invoice start empty and read as "", which matches none of the entries.
  CellValuesExercise ex;
  ex.ListChanges();
  EXPECT_EQ(ex.Check(), "B");
}

TEST(CellValuesQuestionTest, TestePoint_FirstSheetByPosition) {
  for (bool moved_first : {false, true}) {
    SCOPED_TRACE(moved_first);
    CellValuesExercise ex;
    ex.BringOver("notes");
    ex.ListChanges();
    if (moved_first) {
      // Moving notes in front of facture makes it the sheet at position 1. Without the move the
      // check reads the empty facture and answers "B".
      ex.Worksheet("Facture.xls", "notes")
          ->Move(ex.Worksheet("Facture.xls", "facture"), nullptr);
    }
    EXPECT_EQ(ex.Check(), moved_first ? "" : "B");
  }
}

TEST(CellValuesQuestionTest, TestePoint_ErrorValueInACell_B) {
  // An error value reads as its text ("Error 2007"), which is not the entry.
  for (const char* cell : {"D6", "D7", "D8"}) {
    SCOPED_TRACE(cell);
    CellValuesExercise ex;
    ex.BringOver();
    ex.Type("facture", cell, automation::ErrorValue{2007});
    ex.ListChanges();
    EXPECT_EQ(ex.Check(), "B");
  }
}

// The three cells are all read before their results are combined: with D6
// already wrong, a fault on reading D7 or D8 must still reach the handler.
TEST(CellValuesQuestionTest,
     TestePoint_FaultOnALaterCell_SeenAfterADifference) {
  auto start = [] {
    auto ex = std::make_unique<CellValuesExercise>();
    ex->BringOver();
    ex->Type("facture", "D6", "Prix");
    ex->ListChanges();
    return ex;
  };
  std::vector<int64_t> reads;  // call numbers, counted from the check's
  {
    auto ex = start();
    const int64_t since = ex->excel->instance().call_count() + 1;
    ASSERT_EQ(ex->Check(), "B");
    const std::vector<std::string> calls =
        ex->excel->instance().CallsSince(since);
    // The first listed call has number since, so index i stands for call since + i: if since is
    // 40, a read at index 7 is call 47.
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == "Range.Value") reads.push_back(i);
    ASSERT_EQ(reads.size(), 3u);
  }
  // Starts at 1 because read 0 is D6 itself, where a fault would come before any difference is
  // found.
  for (size_t read = 1; read < reads.size(); ++read) {
    SCOPED_TRACE(read == 1 ? "D7" : "D8");
    // The same steps on a new exercise give the same sequence of calls, so the offsets recorded
    // above still point at the reads of D7 and D8.
    auto ex = start();
    const int64_t since = ex->excel->instance().call_count() + 1;
    ex->excel->instance().FailCall(since + reads[read],
                                   Error::TypeMismatch(testing::kExcelSource));
    EXPECT_EQ(ex->Check(), "AA");
  }
}

TEST(CellValuesQuestionTest, TestePoint_FaultReadingAValue_CommonHandler) {
  for (const Error& fault : testing::Faults()) {
    SCOPED_TRACE(fault.number());
    CellValuesExercise ex;
    ex.excel->instance().FailMember("Range.Value", fault);
    testing::ExpectCommonHandler(ex, fault);
  }
}

}  // namespace
}  // namespace k57260
