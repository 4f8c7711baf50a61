/*
 * Checks how watches are found, shared, described and removed. Each test starts from one workbook
 * with three sheets and adds its own watches on the Sim collection, since Add is not part of the
 * xl interface. Removal is checked by the count and by the error a retained handle raises.
 */
#include "sim/excel/watches.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::Excel1004;
using testing::ExcelTest;

class ExcelWatchesTest : public ExcelTest {
 protected:
  void SetUp() override { OpenSheets({"facture", "remise", "ma feuille"}); }
  // Looks in the active workbook, so call it before another book is opened.
  Ref<xl::Range> Cell(const std::string& sheet, const std::string& address) {
    return app_->ActiveWorkbook()
        ->Sheets()
        ->Item(Variant(sheet))
        ->Range(address);
  }
  // Add and Item take a Variant, so a range has to be wrapped as an object first.
  Variant Of(const Ref<xl::Range>& range) {
    return automation::ToVariant(range);
  }
  const Error kNoWatch =
      Excel1004("Application-defined or object-defined error");
};

TEST_F(ExcelWatchesTest, ItemByRange_WatchedCellsHitOthersMiss) {
  auto& watches = app_->watches();
  watches.Add(Of(Cell("remise", "A3")));
  watches.Add(Of(Cell("remise", "B3:C4")));
  Ref<xl::Watches> w = app_->Watches();
  EXPECT_EQ(w->Count(), 2);
  struct Case {
    std::string sheet;
    std::string address;
    bool hit;
  };
  // A hit depends on the top-left cell alone: B3:D9 reaches past the watched B3:C4 yet hits, while
  // C3:A1 is normalised to start at A1 and misses.
  const Case cases[] = {
      {"remise", "A3", true},   {"remise", "B3", true},
      {"remise", "C4", true},   {"remise", "B3:D9", true},
      {"remise", "A4", false},  {"remise", "C3:A1", false},
      {"facture", "A3", false}, {"remise", "D4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet + "!" + c.address);
    if (c.hit) {
      EXPECT_FALSE(w->Item(Of(Cell(c.sheet, c.address))).IsNothing());
    } else {
      ExpectRaises([&] { w->Item(Of(Cell(c.sheet, c.address))); }, kNoWatch);
    }
  }
  EXPECT_EQ(w->Item(Of(Cell("remise", "A3")))->Source(),
            Variant("[Facture.xls]remise!$A$3"));
  EXPECT_EQ(w->Item(Variant(int32_t{2}))->Source(),
            Variant("[Facture.xls]remise!$B$3:$C$4"));
  ExpectRaises([&] { w->Item(Variant(int32_t{3})); }, kNoWatch);
  ExpectRaises([&] { w->Item(Variant("A3")); }, kNoWatch);
}

TEST_F(ExcelWatchesTest, Add_SameRangeTwice_OneWatchAndQuotedSource) {
  auto& watches = app_->watches();
  Ref<xl::Watch> first = watches.Add(Of(Cell("ma feuille", "A1")));
  // The second Add must hand back the same object, not an equal one.
  EXPECT_TRUE(
      automation::SameObject(watches.Add(Of(Cell("ma feuille", "A1"))), first));
  EXPECT_EQ(watches.Count(), 1);
  EXPECT_EQ(first->Source(), Variant("'[Facture.xls]ma feuille'!$A$1"));
  // Text that spells a reference is still not a Range object, so it is refused.
  ExpectRaises([&] { watches.Add(Variant("remise!A3")); }, kNoWatch);
}

TEST_F(ExcelWatchesTest, Delete_OneOrAll_WatchesLeave) {
  auto& watches = app_->watches();
  auto a3 = watches.Add(Of(Cell("remise", "A3"))).As<SimWatch>();
  watches.Add(Of(Cell("remise", "B3")));
  a3->Delete();
  EXPECT_EQ(watches.Count(), 1);
  // The handle outlives its place in the list and has to raise instead of answering.
  ExpectRaises(
      [&] { a3->Source(); },
      Error(-2147221080, "Microsoft Office Excel", "Automation error"));
  ExpectRaises([&] { app_->Watches()->Item(Of(Cell("remise", "A3"))); },
               kNoWatch);
  watches.Delete();
  EXPECT_EQ(app_->Watches()->Count(), 0);
}

TEST_F(ExcelWatchesTest, ClosingOrDeleting_WatchedPlaces_WatchesLeave) {
  auto& watches = app_->watches();
  watches.Add(Of(Cell("remise", "A3")));
  watches.Add(Of(Cell("ma feuille", "A1")));
  // The new book becomes the active one, so the unqualified A1 below belongs to Autre.xls.
  OpenSheets({"autre"}, "Autre.xls");
  watches.Add(Of(app_->Range("A1")));
  EXPECT_EQ(watches.Count(), 3);
  // Closing drops the one watch of Autre.xls, 3 to 2, and makes the first book active again, which
  // the sheet lookup below needs.
  app_->ActiveWorkbook()->Close(false);
  EXPECT_EQ(watches.Count(), 2);
  app_->ActiveWorkbook()
      ->Sheets()
      ->Item(Variant("ma feuille"))
      .As<SimWorksheet>()
      ->Delete();
  EXPECT_EQ(watches.Count(), 1);
  // The survivor is the watch on neither the closed book nor the deleted sheet.
  EXPECT_EQ(watches.Item(Variant(1))->Source(),
            Variant("[Facture.xls]remise!$A$3"));
}

}  // namespace
}  // namespace sim::excel
