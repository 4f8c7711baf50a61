// One automation call three ways: through the platform interfaces the
// component uses (a virtual call into the simulated object, which logs it and
// checks the instance's state and faults), late-bound by name (as the macro
// language and an automation client call it), and directly on the simulated
// object's own data, which is the floor. The sheet is the invoice of a real
// exercise file: its first quantity E11 (20), its marker note on C70, its logo
// "Picture 2".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/object.h"
#include "automation/strings.h"
#include "excel/application.h"
#include "excel/command_bars.h"
#include "excel/range.h"
#include "excel/shapes.h"
#include "excel/worksheet.h"
#include "player/session.h"
#include "ratios.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/command_bars.h"
#include "sim/excel/excel.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260::bench {
namespace {

using automation::CallKind;
using automation::Ref;
using automation::Variant;

// A spreadsheet instance on its own desktop with the exercise workbook of
// question 811 open.
struct Invoice {
  // Reads and opens the exercise file anew for each benchmark run. The benchmarks build it before
  // their loop, so none of this is timed.
  Invoice()
      : excel(sim::excel::StartExcel(desktop)),
        book(excel->workbooks().OpenData(
            sim::workbook_file::Read(player::DefaultCourseFolder() +
                                     "05726811.xls"),
            "", "Facture.xls")),
        sheet(book->FindSheet("facture")),
        app(excel),
        worksheet(sheet) {}

  // The order of these members matters. Each is initialised from one above it: the instance from
  // the desktop, the workbook from the instance, the sheet from the workbook. Destruction runs in
  // reverse, so the desktop outlives what was started on it.
  sim::Desktop desktop;
  std::shared_ptr<sim::excel::SimApplication> excel;
  std::shared_ptr<sim::excel::SimWorkbook> book;
  std::shared_ptr<sim::excel::SimWorksheet> sheet;
  // These two refer to the same objects as `excel` and `sheet`, seen through the platform
  // interfaces, so the interface and direct timings work on one set of data.
  Ref<excel::Application> app;
  Ref<excel::Worksheet> worksheet;
};

// Row first, then column counted from 1: E is the fifth column, hence {11, 5}.
const sim::excel::CellRef kQuantityCell{11, 5};  // E11
const sim::excel::CellRef kMarkerCell{70, 3};    // C70
constexpr char kLogo[] = "Picture 2";
constexpr char kTaskPane[] = "Task Pane";

void BM_ValueInterface(benchmark::State& state) {
  Invoice invoice;
  // Fetched before the loop, so that only reading the value is timed and not finding the range.
  const Ref<excel::Range> range = invoice.worksheet->Range("E11");
  for (auto _ : state) benchmark::DoNotOptimize(range->Value());
}

void BM_ValueLateBound(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::Range> range = invoice.worksheet->Range("E11");
  // The member is named by text on every pass, so the cost of resolving "Value" is part of the
  // figure.
  for (auto _ : state)
    benchmark::DoNotOptimize(range->Invoke("Value", CallKind::kGet, {}));
}

void BM_ValueDirect(benchmark::State& state) {
  Invoice invoice;
  // Only the container is held outside the loop. The lookup of the cell stays inside, as part of
  // the work the floor stands for.
  const auto& cells = invoice.sheet->data().cells;
  for (auto _ : state) {
    const auto cell = cells.find(kQuantityCell);
    // A cell absent from the map gives a default Variant. The expression yields a value, not a
    // reference, so the floor also pays for producing the result.
    benchmark::DoNotOptimize(cell == cells.end() ? Variant()
                                                 : cell->second.value);
  }
}

void BM_NoteTextInterface(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::Range> range = invoice.worksheet->Range("C70");
  for (auto _ : state) benchmark::DoNotOptimize(range->NoteText());
}

void BM_NoteTextLateBound(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::Range> range = invoice.worksheet->Range("C70");
  for (auto _ : state)
    benchmark::DoNotOptimize(range->Invoke("NoteText", CallKind::kGet, {}));
}

void BM_NoteTextDirect(benchmark::State& state) {
  Invoice invoice;
  const auto& cells = invoice.sheet->data().cells;
  for (auto _ : state) {
    const auto cell = cells.find(kMarkerCell);
    // The test for a missing cell comes first and guards the comment access; either absence gives
    // an empty text. The cut at 255 characters follows NoteText, which hands out no more than that
    // in one call, so the floor does comparable work.
    benchmark::DoNotOptimize(
        cell == cells.end() || !cell->second.comment()
            ? std::string()
            : automation::Left(cell->second.comment()->text, 255));
  }
}

void BM_SelectInterface(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::Shape> shape =
      invoice.worksheet->Shapes()->Item(Variant(kLogo));
  // From the second pass on, the shape being selected is already the selected one; the direct
  // variant repeats its selection in the same way.
  for (auto _ : state) shape->Select();
}

void BM_SelectLateBound(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::Shape> shape =
      invoice.worksheet->Shapes()->Item(Variant(kLogo));
  for (auto _ : state)
    benchmark::DoNotOptimize(shape->Invoke("Select", CallKind::kMethod, {}));
}

void BM_SelectDirect(benchmark::State& state) {
  Invoice invoice;
  std::shared_ptr<sim::excel::SimShape> shape;
  // The search by name is kept out of the timing, as in the two variants above. Were no shape to
  // bear the name, `shape` would stay null and SelectShape would receive that.
  for (const auto& s : invoice.sheet->shapes()) {
    if (s->data().name == kLogo) shape = s;
  }
  for (auto _ : state) invoice.sheet->SelectShape(shape);
}

void BM_CommandBarInterface(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::CommandBars> bars = invoice.app->CommandBars();
  const Variant name(kTaskPane);
  // Here the lookup by name is itself the call being measured, so it sits inside the loop; only
  // the Variant holding the name is made beforehand.
  for (auto _ : state) benchmark::DoNotOptimize(bars->Item(name));
}

void BM_CommandBarLateBound(benchmark::State& state) {
  Invoice invoice;
  const Ref<excel::CommandBars> bars = invoice.app->CommandBars();
  // One argument with an empty name, which passes it by position. It is built once, so the loop
  // times the call and not the making of the list.
  const std::vector<automation::Argument> args = {{"", Variant(kTaskPane)}};
  for (auto _ : state)
    benchmark::DoNotOptimize(bars->Invoke("Item", CallKind::kGet, args));
}

void BM_CommandBarDirect(benchmark::State& state) {
  Invoice invoice;
  for (auto _ : state)
    benchmark::DoNotOptimize(invoice.excel->command_bars().Find(kTaskPane));
}

// What every call pays for being observable: the log entry and the state and
// fault checks.
void BM_Enter(benchmark::State& state) {
  Invoice invoice;
  sim::excel::Instance& instance = invoice.excel->instance();
  for (auto _ : state) instance.Enter("Range.NoteText");
}

// The names follow call/member/way. The ratios below rebuild them from the same parts, so a name
// changed here must be changed there as well.
BENCHMARK(BM_ValueInterface)->Name("call/Range.Value/interface");
BENCHMARK(BM_ValueLateBound)->Name("call/Range.Value/late_bound");
BENCHMARK(BM_ValueDirect)->Name("call/Range.Value/direct");
BENCHMARK(BM_NoteTextInterface)->Name("call/NoteText/interface");
BENCHMARK(BM_NoteTextLateBound)->Name("call/NoteText/late_bound");
BENCHMARK(BM_NoteTextDirect)->Name("call/NoteText/direct");
BENCHMARK(BM_SelectInterface)->Name("call/Shape.Select/interface");
BENCHMARK(BM_SelectLateBound)->Name("call/Shape.Select/late_bound");
BENCHMARK(BM_SelectDirect)->Name("call/Shape.Select/direct");
BENCHMARK(BM_CommandBarInterface)->Name("call/CommandBars.Item/interface");
BENCHMARK(BM_CommandBarLateBound)->Name("call/CommandBars.Item/late_bound");
BENCHMARK(BM_CommandBarDirect)->Name("call/CommandBars.Item/direct");
// Has no way of calling as a suffix and enters no ratio; its figure is read on its own beside the
// interface ones.
BENCHMARK(BM_Enter)->Name("call/Instance.Enter");

// Initialising this constant runs the lambda before main, so the pairs are known by the time the
// reporter prints them.
const bool kRatios = [] {
  for (const char* member : {"Range.Value", "NoteText", "Shape.Select",
                             "CommandBars.Item"}) {
    // For "NoteText" the family is "call/NoteText", giving two ratios with the same denominator:
    // interface over direct and late_bound over direct.
    const std::string family = std::string("call/") + member;
    AddRatio(std::string("call ") + member + ": interface over direct",
             family + "/interface", family + "/direct");
    AddRatio(std::string("call ") + member + ": late-bound over direct",
             family + "/late_bound", family + "/direct");
  }
  return true;
}();

}  // namespace
}  // namespace k57260::bench
