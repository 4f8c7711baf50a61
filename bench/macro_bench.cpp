// The macro language on a macro as the recorder writes it, 1,000 statements
// selecting cells and typing into them: the rate at which it is parsed, beside
// cutting the same text into tokens, and the rate at which it runs on a
// spreadsheet instance, beside the same 1,000 calls made through the
// interfaces from compiled code.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "excel/application.h"
#include "excel/range.h"
#include "ratios.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
#include "sim/macros/interpreter.h"
#include "sim/macros/lexer.h"
#include "sim/macros/parser.h"

namespace k57260::bench {
namespace {

namespace sx = ::sim::excel;
using automation::Ref;
using automation::Variant;

constexpr int kStatements = 1000;
constexpr int kPerRow = 4;  // statements recorded per invoice line

std::string Row(int line) { return std::to_string(11 + line % 14); }

// Four statements per invoice line, as the recorder writes a learner's
// selections and entries.
const std::string& RecordedMacro() {
  static const std::string text = [] {
    std::string code =
        "Sub Macro1()\n"
        "'\n"
        "' Macro1 Macro\n"
        "' Macro enregistrée le 16/06/2003 par KAP\n"
        "'\n";
    for (int line = 0; line < kStatements / kPerRow; ++line) {
      const std::string row = Row(line);
      code += "    Range(\"D" + row + "\").Select\n";
      code += "    ActiveCell.Value = " + std::to_string(line) + "\n";
      code += "    Range(\"E" + row + "\").Value = \"Article " +
              std::to_string(line) + "\"\n";
      code += "    ActiveCell.Locked = False\n";
    }
    return code + "End Sub\n";
  }();
  return text;
}

class NoFolders : public sim::macros::MacroHost {
 public:
  // Implementations of the MacroHost interface: the macro changes no folder.
  std::string CurDir(const std::string&) override { return "/"; }
  void ChDir(const std::string&) override {}
  void ChDrive(const std::string&) override {}
};

// A spreadsheet instance with an invoice open, its sheet unprotected.
struct Instance {
  Instance() : excel(sx::StartExcel(desktop)), app(excel) {
    sx::SheetData sheet;
    sheet.name = "facture";
    sx::WorkbookData book;
    book.sheets.push_back(std::move(sheet));
    excel->workbooks().OpenData(std::move(book), "", "Facture.xls");
  }
  sim::Desktop desktop;
  std::shared_ptr<sx::SimApplication> excel;
  Ref<excel::Application> app;
};

void BM_Parse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        sim::macros::ParseModule(RecordedMacro(), "Module1"));
  state.SetItemsProcessed(state.iterations() * kStatements);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(RecordedMacro().size()));
}

void BM_Tokenize(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(sim::macros::Tokenize(RecordedMacro()));
  state.SetItemsProcessed(state.iterations() * kStatements);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(RecordedMacro().size()));
}

void BM_Run(benchmark::State& state) {
  Instance instance;
  sim::macros::Project project;
  project.modules.push_back(
      sim::macros::ParseModule(RecordedMacro(), "Module1"));
  const sim::macros::Module& module = project.modules.front();
  const sim::macros::Procedure& macro = *module.Find("Macro1");
  NoFolders folders;
  sim::macros::Interpreter interpreter(folders);
  const Ref<automation::Object> root = instance.excel;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        interpreter.Call(project, module, macro, {}, root));
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
}

void BM_Compiled(benchmark::State& state) {
  Instance instance;
  struct Line {
    std::string d, e, article;
    Variant number;
  };
  std::vector<Line> lines;
  for (int line = 0; line < kStatements / kPerRow; ++line) {
    lines.push_back({"D" + Row(line), "E" + Row(line),
                     "Article " + std::to_string(line), Variant(line)});
  }
  excel::Application& app = *instance.app;
  for (auto _ : state) {
    for (const Line& line : lines) {
      app.Range(line.d)->Select();
      app.ActiveCell()->SetValue(line.number);
      app.Range(line.e)->SetValue(Variant(line.article));
      app.ActiveCell()->SetLocked(false);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
}

BENCHMARK(BM_Parse)->Name("macro/parse")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tokenize)->Name("macro/tokenize")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Run)->Name("macro/run")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compiled)->Name("macro/compiled")->Unit(benchmark::kMicrosecond);

const bool kRatios = [] {
  AddRatio("macro: parse over tokenize", "macro/parse", "macro/tokenize");
  AddRatio("macro: run over the same calls compiled", "macro/run",
           "macro/compiled");
  return true;
}();

}  // namespace
}  // namespace k57260::bench
