// The soak: one module and one spreadsheet instance run the exercises one
// after another, as a learner working through the chapter many times over.
// Heap in use and open file descriptors must stay flat once the first hundred
// cycles have warmed every cache, and the learner folder must end holding only
// the learner's own files.
//
// The number of cycles is K57260_SOAK_CYCLES (500 when unset); the long run is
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

namespace k57260::testing {
namespace {

constexpr int kWarmUpCycles = 100;
// What the allocator's own bookkeeping may still move once the caches are
// warm; a leak of ten bytes a cycle outgrows it within the default run.
constexpr int64_t kHeapSlack = 4096;

int Cycles() {
  const char* text = std::getenv("K57260_SOAK_CYCLES");
  return text ? std::max(std::atoi(text), kWarmUpCycles + 1) : 500;
}

struct Sample {
  int cycle;
  int64_t heap;
  int64_t descriptors;
};

TEST(SoakTest, ManyCyclesOneModuleOneInstance_HeapAndFilesFlatNothingLeft) {
  ExerciseHost host;
  host.LayLearnerFiles();
  const FolderSnapshot others = Snapshot(host.Folder());
  const std::vector<int32_t> questions = AvailableQuestions();
  const int cycles = Cycles();
  host.NewModule();
  std::vector<Sample> samples;
  samples.reserve(cycles);  // the record must not grow the heap it measures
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
    // The logs of what was called and what reached the windows are the
    // observers' instruments, not the module's: they grow with every call.
    host.Excel()->instance().ClearCallLog();
    host.desktop().windows().ClearEvents();
    host.files().ClearLog();
    if (cycle >= kWarmUpCycles)
      samples.push_back({cycle, HeapInUse(), OpenHandles()});
  }
  const automation::Ref<automation::Object> instance = host.application();
  host.Quitter();
  EXPECT_FALSE(instance.IsNothing());
  EXPECT_EQ(Snapshot(host.Folder()), others);

  // Flat: no later sample above the highest of the hundred after the warm-up
  // (what the allocator keeps for reuse settles there).
  const size_t settle = std::min<size_t>(samples.size(), kWarmUpCycles);
  int64_t heap_bound = 0;
  int64_t descriptor_bound = 0;
  for (size_t i = 0; i < settle; ++i) {
    heap_bound = std::max(heap_bound, samples[i].heap);
    descriptor_bound = std::max(descriptor_bound, samples[i].descriptors);
  }
  std::cout << "soak " << cycles << " cycles:";
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    EXPECT_LE(s.heap, heap_bound + kHeapSlack) << "cycle " << s.cycle;
    EXPECT_LE(s.descriptors, descriptor_bound) << "cycle " << s.cycle;
    if (HasFailure()) break;
    if (s.cycle % 100 == 0 || i + 1 == samples.size())
      std::cout << " " << s.cycle << ":" << s.heap << "B/" << s.descriptors
                << "fd";
  }
  std::cout << "\n";
}

}  // namespace
}  // namespace k57260::testing
