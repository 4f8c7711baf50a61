// The workbook reader on generated workbooks from 10 kB to 50 MB: its
// throughput beside a bare parse of the same bytes by the XML parser it is
// built on (with the reader's own parse options), and what it keeps per cell.
// The workbooks are what our writer makes of an invoice-like sheet: rows of
// texts, numbers and formulas with their values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "automation/variant.h"
#include "memory.h"
#include "ratios.h"
#include "sim/excel/document.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260::bench {
namespace {

namespace sx = ::sim::excel;
using automation::Variant;

constexpr int32_t kColumns = 16;

// The sheet's first `cells` cells, row by row: a text, numbers, and a formula
// with its stored value, as an invoice has them.
sx::WorkbookData Generated(int64_t cells) {
  sx::SheetData sheet;
  sheet.name = "facture";
  for (int64_t i = 0; i < cells; ++i) {
    const auto row = static_cast<int32_t>(i / kColumns + 1);
    const auto column = static_cast<int32_t>(i % kColumns + 1);
    sx::Cell& cell = sheet.cells[{row, column}];
    switch (column % 4) {
      case 1:
        cell.value = Variant("Article " + std::to_string(row));
        break;
      case 2:
        cell.value = Variant(static_cast<double>(row % 97));
        break;
      case 3:
        cell.value = Variant(12.5 + row % 13);
        break;
      default:
        cell.set_formula("=RC[-2]*RC[-1]");
        cell.value = Variant(static_cast<double>(row % 97) * (12.5 + row % 13));
        break;
    }
  }
  sx::WorkbookData book;
  book.sheets.push_back(std::move(sheet));
  return book;
}

struct Sample {
  std::string xml;
  int64_t cells = 0;
};

// A workbook file of about `bytes` bytes, made once per size.
const Sample& SampleOf(int64_t bytes) {
  static std::map<int64_t, Sample> samples;
  auto found = samples.find(bytes);
  if (found != samples.end()) return found->second;
  const int64_t probe = 4000;
  const double per_cell =
      static_cast<double>(sim::workbook_file::Write(Generated(probe)).size()) /
      probe;
  Sample sample;
  sample.cells = std::max<int64_t>(1, static_cast<int64_t>(bytes / per_cell));
  sample.xml = sim::workbook_file::Write(Generated(sample.cells));
  return samples.emplace(bytes, std::move(sample)).first->second;
}

// The options the reader gives the parser: entities left undecoded, the
// declaration, DOCTYPE and the text around the root kept as nodes.
constexpr unsigned kReaderOptions =
    pugi::parse_cdata | pugi::parse_eol | pugi::parse_wconv_attribute |
    pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_declaration |
    pugi::parse_fragment;

void SetCounters(benchmark::State& state, const Sample& sample,
                 int64_t retained, int64_t peak) {
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(sample.xml.size()));
  state.counters["cells"] = static_cast<double>(sample.cells);
  state.counters["file_MB"] = static_cast<double>(sample.xml.size()) / 1e6;
  state.counters["kept_B_per_cell"] =
      static_cast<double>(retained) / static_cast<double>(sample.cells);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

void BM_Reader(benchmark::State& state) {
  const Sample& sample = SampleOf(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sim::workbook_file::Parse(sample.xml, "Facture.xls"));
  }
  const int64_t before = HeapBytes();
  ResetHeapPeak();
  const sx::WorkbookData book = sim::workbook_file::Parse(sample.xml, "x.xls");
  SetCounters(state, sample, HeapBytes() - before, HeapPeak() - before);
}

void BM_Pugixml(benchmark::State& state) {
  const Sample& sample = SampleOf(state.range(0));
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(
        doc.load_buffer(sample.xml.data(), sample.xml.size(), kReaderOptions));
  }
  const int64_t before = HeapBytes();
  ResetHeapPeak();
  pugi::xml_document doc;
  doc.load_buffer(sample.xml.data(), sample.xml.size(), kReaderOptions);
  SetCounters(state, sample, HeapBytes() - before, HeapPeak() - before);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t bytes : {10'000LL, 100'000LL, 1'000'000LL, 10'000'000LL,
                        35'000'000LL, 50'000'000LL})
    b->Arg(bytes);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Reader)->Name("reader/ours")->Apply(Sizes);
BENCHMARK(BM_Pugixml)->Name("reader/pugixml")->Apply(Sizes);

const bool kRatios = AddRatio("reader: ours over a bare pugixml parse",
                              "reader/ours", "reader/pugixml");

}  // namespace
}  // namespace k57260::bench
