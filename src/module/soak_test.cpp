// The soak: one module and one spreadsheet instance run the exercises one
// after another, as a learner working through the chapter many times over.
// Heap in use (every block), resident size and open file descriptors must
// stay flat once the warm-up has filled every cache and the desktop's bounded
// logs, and the learner folder must end holding only the learner's own files.
// Nothing a real session keeps is cleared.
//
// The number of cycles is K57260_SOAK_CYCLES (1000 when unset); the long run is
//   K57260_SOAK_CYCLES=10000 k57260_tests --gtest_filter='Soak*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "module/testing/exercise_host.h"
#include "module/testing/process_usage.h"
#include "questions/catalog.h"
#include "sim/excel/instance.h"
#include "sim/windows/window_manager.h"

namespace k57260::testing {
namespace {

constexpr int kWarmUpCycles = 100;
// What the allocator's own bookkeeping may still move once the caches are
// warm; a leak of ten bytes a cycle outgrows it within the default run.
constexpr int64_t kHeapSlack = 4096;
// The resident set moves by whole pages as the allocator takes and gives back
// memory; a leak of a hundred bytes a cycle outgrows this within the default
// run.
constexpr int64_t kResidentSlack = 4 * 4096;

int Cycles() {
  const char* text = std::getenv("K57260_SOAK_CYCLES");
  return text ? std::max(std::atoi(text), kWarmUpCycles + 1) : 1000;
}

// The resident size holds the sanitizers' shadow and quarantine too, which
// grow on their own, and under Wine the emulator's own memory: it is checked
// only on Linux without the sanitizers (and shown everywhere).
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr bool kMeasureResident = false;
#else
constexpr bool kMeasureResident = true;
#endif

struct Sample {
  int cycle;
  int64_t heap;
  int64_t resident;
  int64_t descriptors;
};

TEST(SoakTest, ManyCyclesOneModuleOneInstance_HeapAndFilesFlatNothingLeft) {
  ExerciseHost host;
  host.LayLearnerFiles();
  const FolderSnapshot others = Snapshot(host.Folder());
  const std::vector<int32_t> questions = AvailableQuestions();
  const int cycles = Cycles();
  host.NewModule();
  // The record must not grow what it measures: its room is taken, and
  // touched, before the first cycle.
  std::vector<Sample> samples(cycles);
  samples.clear();
  // The warm-up ends once the bounded logs of calls and window events are
  // full, every slot written once, so that from then on a cycle only
  // replaces what the logs hold; and not before the caches have settled.
  int warm_from = 0;
  auto logs_full = [&] {
    return host.Excel()->instance().call_count() >=
               static_cast<int64_t>(sim::excel::Instance::kLogLimit) &&
           host.desktop().windows().Events().size() >=
               sim::windows::WindowManager::kEventLogLimit;
  };
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    const int32_t question = questions[(cycle - 1) % questions.size()];
    host.LayExercise(question);
    const Outcome o = host.Attempt([&] {
      host.InitQuestion(question);
      host.TestePoint();
      host.Fermer();
    });
    ASSERT_FALSE(o.error) << "cycle " << cycle << ", question " << question
                          << ": " << o.error->source() << ": "
                          << o.error->description();
    // The desktop's own logs (calls, window events) stay as a long session
    // keeps them; only the test host's count of file operations, which a real
    // session does not have, is emptied.
    host.files().ClearLog();
    if (warm_from == 0 && cycle >= kWarmUpCycles && logs_full())
      warm_from = cycle;
    if (warm_from != 0)
      samples.push_back({cycle, HeapInUse(), ResidentBytes(), OpenHandles()});
  }
  ASSERT_NE(warm_from, 0) << "the logs were not full after " << cycles
                          << " cycles: run more";
  const automation::Ref<automation::Object> instance = host.application();
  host.Quitter();
  EXPECT_FALSE(instance.IsNothing());
  EXPECT_EQ(Snapshot(host.Folder()), others);

  // Flat: no later sample above the highest of the hundred after the warm-up
  // (what the allocator keeps for reuse settles there).
  const size_t settle = std::min<size_t>(samples.size(), kWarmUpCycles);
  Sample bound{};
  for (size_t i = 0; i < settle; ++i) {
    bound.heap = std::max(bound.heap, samples[i].heap);
    bound.resident = std::max(bound.resident, samples[i].resident);
    bound.descriptors = std::max(bound.descriptors, samples[i].descriptors);
  }
  std::cout << "soak " << cycles << " cycles, warm from cycle " << warm_from
            << ":";
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    EXPECT_LE(s.heap, bound.heap + kHeapSlack) << "cycle " << s.cycle;
    if (kMeasureResident) {
      EXPECT_LE(s.resident, bound.resident + kResidentSlack)
          << "cycle " << s.cycle;
    }
    EXPECT_LE(s.descriptors, bound.descriptors) << "cycle " << s.cycle;
    if (HasFailure()) break;
    if (s.cycle % 100 == 0 || i + 1 == samples.size())
      std::cout << " " << s.cycle << ":" << s.heap << "B/" << s.resident
                << "RSS/" << s.descriptors << "fd";
  }
  std::cout << "\n";
}

}  // namespace
}  // namespace k57260::testing
