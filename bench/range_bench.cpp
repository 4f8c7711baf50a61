// Whole-sheet ranges, Range("A1:IV65536").Locked, .Value and .Text, on sheets
// with 0 to 100,000 cells that differ from the default (cells holding a value;
// for Locked, cells unlocked one by one), spread over the whole sheet. The
// cost must follow those cells, never the sheet's 16 million: each family is
// fitted to a complexity in the number of cells, beside the floor of visiting
// the stored cells (or lock runs) once. A second family keeps 1,000 cells in
// the first rows and grows the range instead, which must cost the same at every
// size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "excel/range.h"
#include "excel/worksheet.h"
#include "ratios.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/cells.h"
#include "sim/excel/excel.h"

namespace k57260::bench {
namespace {

namespace sx = ::sim::excel;
using automation::Ref;
using automation::Variant;

constexpr char kWholeSheet[] = "A1:IV65536";
constexpr int64_t kSheetCells = int64_t{sx::kMaxRows} * sx::kMaxColumns;

// The position of the i-th of n cells spread evenly over the sheet.
sx::CellRef Spread(int64_t i, int64_t n) {
  const int64_t at = i * (kSheetCells / std::max<int64_t>(n, 1));
  return {static_cast<int32_t>(at / sx::kMaxColumns + 1),
          static_cast<int32_t>(at % sx::kMaxColumns + 1)};
}

enum class Differs { kValues, kUnlocked };

// The position of the i-th cell filled row by row from A1.
sx::CellRef Packed(int64_t i, int64_t) {
  return {static_cast<int32_t>(i / sx::kMaxColumns + 1),
          static_cast<int32_t>(i % sx::kMaxColumns + 1)};
}

// A spreadsheet instance with one workbook whose sheet has `n` cells that
// differ from the default, where `place` puts them. The cells holding a value
// hold the same one, so that Text has to look at every one of them.
struct BigSheet {
  BigSheet(int64_t n, Differs differs,
           sx::CellRef (*place)(int64_t, int64_t) = Spread)
      : excel(sx::StartExcel(desktop)) {
    sx::SheetData data;
    data.name = "facture";
    for (int64_t i = 0; i < n; ++i) {
      const sx::CellRef ref = place(i, n);
      if (differs == Differs::kValues) {
        data.cells[ref].value = Variant(1.0);
      } else {
        data.lock_runs.push_back({{ref, ref}, false});
      }
    }
    sx::WorkbookData book;
    book.sheets.push_back(std::move(data));
    sheet = excel->workbooks()
                .OpenData(std::move(book), "", "Grand.xls")
                ->FindSheet("facture");
    worksheet = sheet;
  }

  sim::Desktop desktop;
  std::shared_ptr<sx::SimApplication> excel;
  std::shared_ptr<sx::SimWorksheet> sheet;
  Ref<excel::Worksheet> worksheet;
};

int64_t Cells(const benchmark::State& state) { return state.range(0); }

// A member of the whole sheet's range, on a sheet of `Cells(state)` cells
// that differ from the default as `differs` says.
template <Variant (excel::Range::*member)(), Differs differs>
void BM_WholeSheet(benchmark::State& state) {
  BigSheet big(Cells(state), differs);
  for (auto _ : state)
    benchmark::DoNotOptimize(((*big.worksheet->Range(kWholeSheet)).*member)());
  state.SetComplexityN(std::max<int64_t>(Cells(state), 1));
}

// The floors: each stored cell, or each lock run, looked at once.
void BM_VisitCells(benchmark::State& state) {
  BigSheet big(Cells(state), Differs::kValues);
  for (auto _ : state) {
    int64_t numbers = 0;
    for (const auto& [ref, cell] : big.sheet->data().cells)
      numbers += cell.value.type() == automation::VarType::kDouble;
    benchmark::DoNotOptimize(numbers);
  }
  state.SetComplexityN(std::max<int64_t>(Cells(state), 1));
}

void BM_VisitRuns(benchmark::State& state) {
  BigSheet big(Cells(state), Differs::kUnlocked);
  for (auto _ : state) {
    int64_t unlocked = 0;
    for (const sx::LockRun& run : big.sheet->data().lock_runs)
      unlocked += !run.locked && sx::Intersect(run.area, sx::kWholeSheet);
    benchmark::DoNotOptimize(unlocked);
  }
  state.SetComplexityN(std::max<int64_t>(Cells(state), 1));
}

// A member of a growing range, A1:IV<rows>, over a sheet whose 1,000
// differing cells fill its first rows, so that every range holds the same
// cells.
template <Variant (excel::Range::*member)(), Differs differs>
void BM_ByArea(benchmark::State& state) {
  BigSheet big(1000, differs, Packed);
  const std::string address = "A1:IV" + std::to_string(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(((*big.worksheet->Range(address)).*member)());
  state.SetComplexityN(state.range(0) * sx::kMaxColumns);
}

void CellCounts(benchmark::internal::Benchmark* b) {
  for (int64_t n : {0, 10, 100, 1000, 10000, 100000}) b->Arg(n);
  b->Complexity();
}

void Areas(benchmark::internal::Benchmark* b) {
  for (int64_t rows : {4, 64, 1024, 16384, 65536}) b->Arg(rows);
  b->Complexity();
}

BENCHMARK(BM_WholeSheet<&excel::Range::Locked, Differs::kUnlocked>)
    ->Name("range/cells/Locked")
    ->Apply(CellCounts);
BENCHMARK(BM_VisitRuns)->Name("range/cells/visit_runs")->Apply(CellCounts);
BENCHMARK(BM_WholeSheet<&excel::Range::Value, Differs::kValues>)
    ->Name("range/cells/Value")
    ->Apply(CellCounts);
BENCHMARK(BM_WholeSheet<&excel::Range::Text, Differs::kValues>)
    ->Name("range/cells/Text")
    ->Apply(CellCounts);
BENCHMARK(BM_VisitCells)->Name("range/cells/visit_cells")->Apply(CellCounts);
BENCHMARK(BM_ByArea<&excel::Range::Locked, Differs::kUnlocked>)
    ->Name("range/area/Locked")
    ->Apply(Areas);
BENCHMARK(BM_ByArea<&excel::Range::Text, Differs::kValues>)
    ->Name("range/area/Text")
    ->Apply(Areas);

const bool kRatios = [] {
  AddRatio("whole sheet Locked over visiting its runs", "range/cells/Locked",
           "range/cells/visit_runs");
  AddRatio("whole sheet Value over visiting its cells", "range/cells/Value",
           "range/cells/visit_cells");
  AddRatio("whole sheet Text over visiting its cells", "range/cells/Text",
           "range/cells/visit_cells");
  return true;
}();

}  // namespace
}  // namespace k57260::bench
