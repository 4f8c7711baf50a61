// An exercise cycle for every question (InitQuestion, three checks, Fermer) on
// one module and one spreadsheet instance, beside what the cycle cannot avoid,
// measured the same way: renaming its source files to their working names,
// reading its workbooks and the macro workbook and parsing each with a bare
// pugixml parse (not the module's own reader, whose cost is part of what is
// measured), and deleting the working files. The cycle opens the macro
// workbook twice (the current folder is read and set through it); the floor
// parses it once, since the same bytes need parsing only once.
#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bare_parse.h"
#include "course.h"
#include "ratios.h"
#include "sim/desktop/binary_folder.h"
#include "sim/desktop/desktop.h"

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
        if (IsWorkbook(f.NomDest))
          benchmark::DoNotOptimize(BareParse(Bytes(folder + f.NomDest)));
      }
      benchmark::DoNotOptimize(BareParse(Bytes(macros)));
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
