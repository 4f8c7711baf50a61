#include "sim/workbook_file/locks.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace sim::workbook_file {
namespace {

using excel::Area;
using excel::CellRef;
using excel::kMaxColumns;
using excel::kMaxRows;
using excel::LockRun;

LockRun MakeRun(int32_t first_row, int32_t first_column, int32_t last_row,
                int32_t last_column, bool locked) {
  return LockRun{
      Area{CellRef{first_row, first_column}, CellRef{last_row, last_column}},
      locked};
}

// Appends a run, or extends the previous one when it covers the same columns
// with the same flag and ends on the row above. Only for runs of one layer,
// which never overlap.
void AppendMerged(std::vector<LockRun>& runs, const LockRun& run) {
  if (!runs.empty()) {
    LockRun& last = runs.back();
    if (last.locked == run.locked &&
        last.area.first.column == run.area.first.column &&
        last.area.last.column == run.area.last.column &&
        last.area.last.row + 1 == run.area.first.row) {
      last.area.last.row = run.area.last.row;
      return;
    }
  }
  runs.push_back(run);
}

}  // namespace

void LockLayers::SetColumns(int32_t first, int32_t last, bool locked) {
  for (int32_t c = first; c <= last; ++c) columns_[c] = locked;
}

void LockLayers::SetRows(int32_t first, int32_t last, bool locked) {
  rows_.push_back({first, last, locked});
}

void LockLayers::SetCells(const Area& area, bool locked) {
  // Neighbours in one row with the same style are common: keep them as one
  // entry.
  if (!cells_.empty()) {
    LockRun& last = cells_.back();
    if (last.locked == locked && last.area.first.row == area.first.row &&
        last.area.last.row == area.last.row &&
        last.area.last.column + 1 == area.first.column) {
      last.area.last.column = area.last.column;
      return;
    }
  }
  cells_.push_back({area, locked});
}

bool LockLayers::Fallback(int32_t row, int32_t column) const {
  const auto it = std::upper_bound(
      rows_.begin(), rows_.end(), row,
      [](int32_t r, const RowStyle& s) { return r < s.first; });
  if (it != rows_.begin() && std::prev(it)->last >= row)
    return std::prev(it)->locked;
  return columns_[column].value_or(sheet_locked_);
}

std::vector<LockRun> LockLayers::Runs() const {
  std::vector<LockRun> runs;
  if (!sheet_locked_)
    runs.push_back(MakeRun(1, 1, kMaxRows, kMaxColumns, false));

  bool columns_differ = false;  // some column's style differs from the sheet's
  std::vector<LockRun> column_runs;
  for (int32_t c = 1; c <= kMaxColumns; ++c) {
    if (!columns_[c] || *columns_[c] == sheet_locked_) continue;
    columns_differ = true;
    LockRun run = MakeRun(1, c, kMaxRows, c, *columns_[c]);
    if (!column_runs.empty() && column_runs.back().locked == run.locked &&
        column_runs.back().area.last.column + 1 == c) {
      column_runs.back().area.last.column = c;
    } else {
      column_runs.push_back(run);
    }
  }
  runs.insert(runs.end(), column_runs.begin(), column_runs.end());

  std::vector<LockRun> row_runs;
  for (const RowStyle& row : rows_) {
    if (row.locked == sheet_locked_ && !columns_differ) continue;
    AppendMerged(row_runs,
                 MakeRun(row.first, 1, row.last, kMaxColumns, row.locked));
  }
  runs.insert(runs.end(), row_runs.begin(), row_runs.end());

  // Cells whose style differs from what they would have without one, merged
  // down the rows: key (first column, last column, flag) -> the run that ends
  // on the row above.
  std::vector<LockRun> cell_runs;
  std::map<std::tuple<int32_t, int32_t, bool>, size_t> open;
  auto add = [&](int32_t row, int32_t first, int32_t last, bool locked) {
    const auto key = std::make_tuple(first, last, locked);
    const auto it = open.find(key);
    if (it != open.end() && cell_runs[it->second].area.last.row + 1 == row) {
      cell_runs[it->second].area.last.row = row;
      return;
    }
    open[key] = cell_runs.size();
    cell_runs.push_back(MakeRun(row, first, row, last, locked));
  };
  for (const LockRun& cells : cells_) {
    for (int32_t r = cells.area.first.row; r <= cells.area.last.row; ++r) {
      int32_t start =
          0;  // first column of the stretch that differs, 0 when none
      for (int32_t c = cells.area.first.column; c <= cells.area.last.column + 1;
           ++c) {
        const bool differs =
            c <= cells.area.last.column && Fallback(r, c) != cells.locked;
        if (differs && start == 0) start = c;
        if (!differs && start != 0) {
          add(r, start, c - 1, cells.locked);
          start = 0;
        }
      }
    }
  }
  runs.insert(runs.end(), cell_runs.begin(), cell_runs.end());
  return runs;
}

std::vector<LockBand> LockBands(const std::vector<LockRun>& runs) {
  // Sweep down the rows; each column keeps the runs that cover the current row,
  // the latest of them deciding its flag.
  std::map<int32_t, std::vector<size_t>> starts;
  std::map<int32_t, std::vector<size_t>>
      ends;  // keyed by the row after the run
  std::set<int32_t> boundaries = {1, kMaxRows + 1};
  for (size_t i = 0; i < runs.size(); ++i) {
    const Area& a = runs[i].area;
    const int32_t first_row = std::max(a.first.row, 1);
    const int32_t last_row = std::min(a.last.row, kMaxRows);
    if (first_row > last_row ||
        std::max(a.first.column, 1) > std::min(a.last.column, kMaxColumns)) {
      continue;
    }
    starts[first_row].push_back(i);
    ends[last_row + 1].push_back(i);
    boundaries.insert(first_row);
    boundaries.insert(last_row + 1);
  }
  ColumnArray<std::set<size_t>> active;
  auto apply = [&](const std::vector<size_t>& indexes, bool insert) {
    for (const size_t i : indexes) {
      const Area& a = runs[i].area;
      for (int32_t c = std::max(a.first.column, 1);
           c <= std::min(a.last.column, kMaxColumns); ++c) {
        if (insert) {
          active[c].insert(i);
        } else {
          active[c].erase(i);
        }
      }
    }
  };
  std::vector<LockBand> bands;
  for (auto it = boundaries.begin(); std::next(it) != boundaries.end(); ++it) {
    if (const auto e = ends.find(*it); e != ends.end()) apply(e->second, false);
    if (const auto s = starts.find(*it); s != starts.end())
      apply(s->second, true);
    LockBand band;
    band.first_row = *it;
    band.last_row = *std::next(it) - 1;
    for (int32_t c = 1; c <= kMaxColumns; ++c) {
      band.locked[c] = active[c].empty() || runs[*active[c].rbegin()].locked;
    }
    if (!bands.empty() && bands.back().locked == band.locked) {
      bands.back().last_row = band.last_row;
    } else {
      bands.push_back(band);
    }
  }
  return bands;
}

namespace {

// The plan for the given column styles: for each band, the choice that leaves
// the fewest cells needing a style of their own (no row style, a locking one or
// an unlocking one). Where a row style meets a column style of the other flag,
// the cell gets its own style too, so that no reader has to decide which of the
// two wins. `cost` counts those cells.
LockPlan PlanWith(const std::vector<LockBand>& bands,
                  const ColumnArray<bool>& column_unlocked, int64_t& cost) {
  LockPlan plan;
  plan.column_unlocked = column_unlocked;
  cost = 0;
  for (const LockBand& cells : bands) {
    auto own = [&](std::optional<bool> row_locked, int32_t c) {
      if (!row_locked) return cells.locked[c] == column_unlocked[c];
      return cells.locked[c] != *row_locked ||
             (column_unlocked[c] && *row_locked);
    };
    std::optional<bool> best;
    int32_t best_count = kMaxColumns + 1;
    for (const std::optional<bool> choice :
         {std::optional<bool>(), std::optional<bool>(true),
          std::optional<bool>(false)}) {
      int32_t count = 0;
      for (int32_t c = 1; c <= kMaxColumns; ++c) count += own(choice, c);
      if (count < best_count) {
        best = choice;
        best_count = count;
      }
    }
    LockPlan::Band band;
    band.cells = cells;
    band.row_locked = best;
    for (int32_t c = 1; c <= kMaxColumns; ++c) band.own_style[c] = own(best, c);
    band.has_own_styles = best_count > 0;
    plan.bands.push_back(band);
    cost += int64_t{best_count} * (cells.last_row - cells.first_row + 1);
  }
  return plan;
}

}  // namespace

LockPlan PlanLocks(const std::vector<LockRun>& runs) {
  const std::vector<LockBand> bands = LockBands(runs);
  // Three ways to give columns a style: to those unlocked in most of their
  // rows, to those unlocked in all of them, or to none. Whole columns suit the
  // first two, whole rows the last; the plan leaving the fewest cells to style
  // one by one wins.
  ColumnArray<bool> most{}, all{}, none{};
  for (int32_t c = 1; c <= kMaxColumns; ++c) {
    int64_t unlocked_rows = 0;
    for (const LockBand& band : bands) {
      if (!band.locked[c]) unlocked_rows += band.last_row - band.first_row + 1;
    }
    most[c] = unlocked_rows * 2 > kMaxRows;
    all[c] = unlocked_rows == kMaxRows;
  }
  LockPlan best;
  int64_t best_cost = -1;
  for (const ColumnArray<bool>* columns : {&most, &all, &none}) {
    int64_t cost = 0;
    LockPlan plan = PlanWith(bands, *columns, cost);
    if (best_cost < 0 || cost < best_cost) {
      best = std::move(plan);
      best_cost = cost;
    }
  }
  return best;
}

}  // namespace sim::workbook_file
