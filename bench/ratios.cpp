/*
 * Joins two things by benchmark name: the figure and floor pairs in a process-wide list, and the
 * nanoseconds the reporter stores as results arrive. Pairs must be registered, and the benchmarks
 * run, before PrintRatios is called, since it only reads what both have gathered.
 */
#include "ratios.h"

#include <cstdio>

#include "duration.h"

namespace k57260::bench {
namespace {

struct Ratio {
  std::string label;
  std::string figure;
  std::string floor;
};

// Built on first use, so static initialisers in other files can add to it in whatever order they
// run.
std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool AddRatio(std::string label, std::string figure, std::string floor) {
  Ratios().push_back({std::move(label), std::move(figure), std::move(floor)});
  return true;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const std::string name = run.run_name.str();
    // Brings every time unit to nanoseconds: 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2,500,000.
    const double ns = run.GetAdjustedRealTime() *
                      benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                      benchmark::GetTimeUnitMultiplier(run.time_unit);
    // A repeated benchmark is taken at its median, which one disturbed
    // repetition on a shared machine does not move; a single run as it is.
    if (run.run_type == Run::RT_Iteration) {
      // With repetitions, the first one stands in until the median replaces it.
      if (!real_ns_.contains(name) || run.repetitions <= 1) real_ns_[name] = ns;
    } else if (run.aggregate_name == "median") {
      real_ns_[name] = ns;
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatios(std::ostream& out) const {
  out << "\nRatios (real time of the figure over its floor, same run)\n";
  char line[256];
  std::snprintf(line, sizeof line, "%-50s %-16s %12s %12s %8s\n", "figure",
                "case", "time", "floor", "ratio");
  out << line;
  for (const Ratio& ratio : Ratios()) {
    for (const auto& [name, ns] : real_ns_) {
      if (!StartsWith(name, ratio.figure)) continue;
      const std::string suffix = name.substr(ratio.figure.size());
      // The figure's name must end at a slash, so "a/Text" does not claim "a/Text2/10".
      if (!suffix.empty() && suffix[0] != '/') continue;
      // "range/cells/Text/100" leaves "/100", which finds "range/cells/visit_cells/100"; a floor
      // not run, or zero, gives no row.
      const auto floor = real_ns_.find(ratio.floor + suffix);
      if (floor == real_ns_.end() || floor->second <= 0) continue;
      std::snprintf(line, sizeof line, "%-50s %-16s %12s %12s %8.2f\n",
                    ratio.label.c_str(),
                    suffix.empty() ? "-" : suffix.substr(1).c_str(),
                    Duration(ns).c_str(), Duration(floor->second).c_str(),
                    ns / floor->second);
      out << line;
    }
  }
}

}  // namespace k57260::bench
