#include <windows.h>
#include <malloc.h>
#include <psapi.h>

#include "module/testing/process_usage.h"

namespace k57260::testing {

int64_t HeapInUse() {
  // The C run time's heap, which malloc and operator new draw from, block by
  // block.
  int64_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += static_cast<int64_t>(entry._size);
  }
  return used;
}

int64_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return static_cast<int64_t>(counters.WorkingSetSize);
}

int64_t OpenHandles() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

}  // namespace k57260::testing
