// k57260_bench: the benchmarks of the component on the simulated desktop. Runs
// Google Benchmark's command line, then prints each figure over its floor.
// `k57260_bench --play-course` plays the course once and exits, so that the
// course's peak memory can be read from a process of its own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <iostream>

#include "course.h"
#include "memory.h"
#include "ratios.h"

int main(int argc, char** argv) {
  k57260::bench::CountParserAllocations();
  if (argc == 2 && std::strcmp(argv[1], "--play-course") == 0) {
    try {
      const std::string fault = k57260::bench::PlayCourse();
      if (fault.empty()) return 0;
      std::cerr << fault << "\n";
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
    }
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  k57260::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(std::cout);
  benchmark::Shutdown();
  return 0;
}
