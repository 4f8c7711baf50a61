// A time as the benchmarks' reports print it: in the unit that keeps it
// between 1 and 1,000 (ns, us, ms, s). Shared by the Google Benchmark suite's
// ratios and the Windows COM benchmark, which has no Google Benchmark.
#ifndef K57260_BENCH_DURATION_H_
#define K57260_BENCH_DURATION_H_

#include <cstdio>
#include <string>

namespace k57260::bench {

inline std::string Duration(double ns) {
  char text[32];
  if (ns >= 1e9) {
    std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
  } else if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", ns);
  }
  return text;
}

}  // namespace k57260::bench

#endif  // K57260_BENCH_DURATION_H_
