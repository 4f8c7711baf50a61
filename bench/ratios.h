// Figures held against their floors: each benchmark file declares which of its
// benchmarks is a figure and which the floor it is compared with, and the
// reporter prints the ratio of their real times after the run. A figure named
// `figure` + suffix pairs with the floor named `floor` + the same suffix, so a
// family of sizes gives one ratio per size.
#ifndef K57260_BENCH_RATIOS_H_
#define K57260_BENCH_RATIOS_H_

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace k57260::bench {

// Declares a ratio; returns true so that a file can declare it in a static
// initialiser.
bool AddRatio(std::string label, std::string figure, std::string floor);

// A console reporter that also keeps each benchmark's real time (the median of
// repetitions when there are several) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // One line per pair found in the run: label, suffix, both times, ratio.
  void PrintRatios(std::ostream& out) const;

 private:
  std::map<std::string, double> real_ns_;  // by benchmark name
};

}  // namespace k57260::bench

#endif  // K57260_BENCH_RATIOS_H_
