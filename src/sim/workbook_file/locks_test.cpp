/*
 * Checks how lock flags turn into bands of rows and how styles turn into lock runs. The first two
 * tests hand runs straight to LockBands, comparing its results with each other and with a
 * cell-by-cell lookup. The last fills a LockLayers in reading order, columns before rows before
 * cells, and probes the runs it returns. Where several runs cover a cell, the last one decides.
 */
#include "sim/workbook_file/locks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/workbook_file/workbook_file_testing.h"

namespace sim::workbook_file {
namespace {

using testing::Range;
using testing::Ref;

TEST(LockBandsTest, LockBands_SameFlagsCutDifferently_SameBands) {
  const std::vector<excel::LockRun> one = {{Range("B2", "C5"), false}};
  const std::vector<excel::LockRun> cut = {{Range("B2", "B5"), false},
                                           {Range("C2", "C3"), false},
                                           {Range("C4", "C5"), false}};
  // The second run locks again what the first unlocked, so only B2:C5 stays unlocked, as in `one`.
  const std::vector<excel::LockRun> covered = {{Range("A1", "D9"), false},
                                               {Range("A1", "D9"), true},
                                               {Range("B2", "C5"), false}};
  EXPECT_TRUE(LockBands(one) == LockBands(cut));
  EXPECT_TRUE(LockBands(one) == LockBands(covered));
  EXPECT_FALSE(LockBands(one) == LockBands({{Range("B2", "C6"), false}}));
  EXPECT_TRUE(LockBands({}) == LockBands({{Range("A1", "B2"), true}}));
}

TEST(LockBandsTest, LockBands_Runs_BandsGiveEachCellItsLastRun) {
  const std::vector<excel::LockRun> runs = {{Range("A1", "IV65536"), false},
                                            {Range("C3", "E8"), true},
                                            {Range("D5", "D5"), false}};
  const std::vector<LockBand> bands = LockBands(runs);
  // Rows 3-4 and 6-8 carry the same flags but stay two bands, because row 5, where D5 is unlocked,
  // stands between them.
  ASSERT_EQ(bands.size(), 5u);  // 1-2, 3-4, 5, 6-8, 9-65536
  for (const char* address :
       {"A1", "C3", "D5", "E5", "E8", "F8", "C9", "IV65536"}) {
    SCOPED_TRACE(address);
    const excel::CellRef cell = Ref(address);
    const auto band =
        std::find_if(bands.begin(), bands.end(), [&](const LockBand& b) {
          return b.first_row <= cell.row && cell.row <= b.last_row;
        });
    ASSERT_NE(band, bands.end());
    EXPECT_EQ(band->locked[cell.column], testing::IsLocked(runs, cell));
  }
}

TEST(LockLayersTest, Runs_StylesOfEveryLayer_FewRunsLastLayerWinning) {
  LockLayers layers(/*sheet_locked=*/false);
  layers.SetColumns(2, 3, true);
  layers.SetRows(5, 5, true);
  layers.SetRows(6, 6, true);
  layers.SetCells(Range("B7", "B7"), false);
  layers.SetCells(Range("C7", "C7"), false);
  layers.SetCells(Range("B8", "C8"), false);
  const std::vector<excel::LockRun> runs = layers.Runs();
  // Adjoining pieces with one flag are joined: rows 5 and 6 become one run, and B7, C7 and B8:C8
  // one rectangle.
  EXPECT_EQ(runs.size(), 4u);  // the sheet, columns B:C, rows 5:6, cells B7:C8
  const std::vector<std::pair<std::string, bool>> probes = {
      {"A1", false}, {"B1", true},  {"D1", false}, {"A5", true},  {"A6", true},
      {"B7", false}, {"C8", false}, {"B9", true},  {"D7", false},
  };
  for (const auto& [address, locked] : probes) {
    SCOPED_TRACE(address);
    EXPECT_EQ(testing::IsLocked(runs, Ref(address)), locked);
  }
}

}  // namespace
}  // namespace sim::workbook_file
