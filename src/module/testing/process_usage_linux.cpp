#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "module/testing/process_usage.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator answers for the heap; mallinfo2 knows nothing of
// it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace k57260::testing {

int64_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int64_t OpenHandles() {
  int64_t n = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

}  // namespace k57260::testing
