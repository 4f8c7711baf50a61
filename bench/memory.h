// The heap as the benchmarks see it: every operator new of the binary and every
// allocation of the XML parser are counted, so a benchmark can tell how many
// bytes a structure keeps and the highest the heap rose while it was built.
// The counts belong to the process; the benchmarks run on one thread.
#ifndef K57260_BENCH_MEMORY_H_
#define K57260_BENCH_MEMORY_H_

#include <cstdint>

namespace k57260::bench {

// Routes the XML parser's allocations through the counters. Call once, before
// any document is parsed.
void CountParserAllocations();

// The bytes allocated and not yet freed (as the allocator rounds them).
int64_t HeapBytes();
// The highest HeapBytes since the last ResetHeapPeak.
int64_t HeapPeak();
void ResetHeapPeak();

// The process's peak resident set size in bytes (getrusage).
int64_t PeakResidentBytes();

}  // namespace k57260::bench

#endif  // K57260_BENCH_MEMORY_H_
