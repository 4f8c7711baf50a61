// The whole course on one module and one spreadsheet instance: its wall time,
// the heap's peak while it plays, and the peak resident size of a process that
// plays nothing else.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <exception>
#include <string>
#include <vector>

#include "course.h"
#include "memory.h"

extern char** environ;

namespace k57260::bench {
namespace {

// The peak resident size of this binary playing the course alone; -1 when the
// process could not be run or failed.
int64_t CourseProcessPeak() {
  std::string self = "/proc/self/exe";
  std::vector<char*> argv = {self.data(), const_cast<char*>("--play-course"),
                             nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(),
                  environ) != 0)
    return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

void BM_Course(benchmark::State& state) {
  try {
    if (std::string fault = CheckRightAnswers(); !fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    int64_t heap_peak = 0;
    for (auto _ : state) {
      const int64_t before = HeapBytes();
      ResetHeapPeak();
      if (std::string fault = PlayCourse(); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
      }
      heap_peak = std::max(heap_peak, HeapPeak() - before);
    }
    state.counters["heap_peak_MB"] = static_cast<double>(heap_peak) / 1e6;
    const int64_t rss = CourseProcessPeak();
    if (rss < 0) {
      state.SkipWithError("the course did not play in a process of its own");
      return;
    }
    state.counters["process_peak_rss_MB"] = static_cast<double>(rss) / 1e6;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_Course)
    ->Name("course/23_exercises")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace k57260::bench
