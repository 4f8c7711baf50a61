// An exercise cycle for every question (InitQuestion, three checks, Fermer) on
// one module and one spreadsheet instance, beside what the cycle cannot avoid,
// measured the same way: renaming its source files to their working names,
// reading and parsing its workbooks and the macro workbook, and deleting the
// working files.
#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "course.h"
#include "ratios.h"
#include "sim/desktop/desktop.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260::bench {
namespace {

namespace fs = std::filesystem;

// The file's bytes, read as plainly as the platform allows.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsWorkbook(const std::string& name) {
  return fs::path(name).extension() == ".xls";
}

void BM_Cycle(benchmark::State& state, int32_t number) {
  try {
    player::Session session({});
    for (auto _ : state) {
      state.PauseTiming();
      session.LayFiles(number);
      state.ResumeTiming();
      session.InitQuestion(number);
      for (int check = 0; check < 3; ++check) session.TestePoint();
      session.Fermer();
    }
    session.Quitter();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_Floor(benchmark::State& state, int32_t number) {
  try {
    player::Session session({});
    const std::vector<Fichier> files =
        player::ExerciseFiles(session.platform(), number);
    const std::string macros = sim::BinaryFolder() + "X57260.xls";
    const std::string& folder = session.LearnerFolder();
    for (auto _ : state) {
      state.PauseTiming();
      session.LayFiles(number);
      state.ResumeTiming();
      for (const Fichier& f : files) {
        if (f.Modele || f.NomSource.empty()) continue;
        fs::rename(folder + f.NomSource, folder + f.NomDest);
        if (IsWorkbook(f.NomDest)) {
          benchmark::DoNotOptimize(
              sim::workbook_file::Parse(Bytes(folder + f.NomDest), f.NomDest));
        }
      }
      benchmark::DoNotOptimize(
          sim::workbook_file::Parse(Bytes(macros), "X57260.xls"));
      for (const Fichier& f : files) {
        if (!f.Modele && !f.NomSource.empty()) fs::remove(folder + f.NomDest);
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

const bool kRegistered = [] {
  for (int32_t number : Questions()) {
    const std::string suffix = "/" + std::to_string(number);
    benchmark::RegisterBenchmark(("cycle/module" + suffix).c_str(), BM_Cycle,
                                 number)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("cycle/floor" + suffix).c_str(), BM_Floor,
                                 number)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  return AddRatio("cycle: module over its floor", "cycle/module",
                  "cycle/floor");
}();

}  // namespace
}  // namespace k57260::bench
