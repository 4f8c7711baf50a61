// What the process holds of the system, for the soak: the heap it has in use
// and the files it has open. Each platform counts in its own way
// (process_usage_linux.cpp, process_usage_windows.cpp).
#ifndef K57260_MODULE_TESTING_PROCESS_USAGE_H_
#define K57260_MODULE_TESTING_PROCESS_USAGE_H_

#include <cstdint>

namespace k57260::testing {

// Bytes the program holds on the heap.
int64_t HeapInUse();
// Open file descriptors on Linux; open handles of every kind on Windows.
int64_t OpenHandles();

}  // namespace k57260::testing

#endif  // K57260_MODULE_TESTING_PROCESS_USAGE_H_
