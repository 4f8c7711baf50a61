// What the process holds of the system, for the soak: the heap it has in use,
// its memory as the system counts it, and the files it has open. Each platform counts in its own way
// (process_usage_linux.cpp, process_usage_windows.cpp).
#ifndef K57260_MODULE_TESTING_PROCESS_USAGE_H_
#define K57260_MODULE_TESTING_PROCESS_USAGE_H_

#include <cstdint>

namespace k57260::testing {

// Bytes the program holds on the heap: every block in use, the large ones the
// allocator maps on their own included.
int64_t HeapInUse();
// Bytes of the process in memory: its resident set on Linux, its working set
// on Windows.
int64_t ResidentBytes();
// Open file descriptors on Linux; open handles of every kind on Windows.
int64_t OpenHandles();

}  // namespace k57260::testing

#endif  // K57260_MODULE_TESTING_PROCESS_USAGE_H_
