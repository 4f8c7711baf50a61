// The lock flag of cells between its two shapes: in memory, rectangles applied
// in order (LockRun, last wins); in a file, a style per column, per row and per
// cell, where a cell's own style wins over its row's, a row's over its column's
// and a column's over the sheet's. Whole columns, rows and sheets stay whole in
// both shapes. Internal to workbook_file.
#ifndef K57260_SIM_WORKBOOK_FILE_LOCKS_H_
#define K57260_SIM_WORKBOOK_FILE_LOCKS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/excel/document.h"

namespace sim::workbook_file {

// Per column (index 1 to 256; 0 unused).
template <class T>
using ColumnArray = std::array<T, excel::kMaxColumns + 1>;

// Collects the styles a file gives columns, rows and cells, in reading order,
// and turns them into lock runs.
class LockLayers {
 public:
  // `sheet_locked`: the lock flag of the sheet's default style.
  explicit LockLayers(bool sheet_locked) : sheet_locked_(sheet_locked) {}

  // Columns and rows come in ascending order and do not overlap (the reader
  // checks it).
  void SetColumns(int32_t first, int32_t last, bool locked);
  void SetRows(int32_t first, int32_t last, bool locked);
  // A cell's style over the cell and the cells merged with it.
  void SetCells(const excel::Area& area, bool locked);

  // Runs giving every cell the flag its styles give it; none where every cell
  // is locked.
  std::vector<excel::LockRun> Runs() const;

 private:
  struct RowStyle {
    int32_t first;
    int32_t last;
    bool locked;
  };
  // The flag of a cell without a style of its own.
  bool Fallback(int32_t row, int32_t column) const;

  bool sheet_locked_;
  ColumnArray<std::optional<bool>> columns_{};
  std::vector<RowStyle> rows_;
  std::vector<excel::LockRun> cells_;
};

// A stretch of rows in which every column has one flag from top to bottom.
struct LockBand {
  int32_t first_row = 1;
  int32_t last_row = excel::kMaxRows;
  ColumnArray<bool> locked{};
  friend bool operator==(const LockBand&, const LockBand&) = default;
};

// The flags that `runs` give the sheet, as the fewest bands (so that two sets
// of runs that lock the same cells give the same bands).
std::vector<LockBand> LockBands(const std::vector<excel::LockRun>& runs);

// How the writer expresses the flags: the default style locks; some columns get
// a style that unlocks them, some rows a style of their own, and the cells that
// still differ get a style each.
struct LockPlan {
  struct Band {
    LockBand cells;
    std::optional<bool> row_locked;  // the rows' style, when they have one
    ColumnArray<bool> own_style{};   // cells that need a style of their own
    bool has_own_styles = false;
  };
  ColumnArray<bool> column_unlocked{};
  std::vector<Band> bands;  // ascending, covering every row
};

LockPlan PlanLocks(const std::vector<excel::LockRun>& runs);

}  // namespace sim::workbook_file

#endif  // K57260_SIM_WORKBOOK_FILE_LOCKS_H_
