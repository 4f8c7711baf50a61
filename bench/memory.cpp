/*
 * Counts the heap bytes in use and their highest level by replacing the global operator new and
 * delete and, once CountParserAllocations has run, pugixml's allocation functions. Every counted
 * block enters through Counted and leaves through Release, which share two atomic totals. A
 * benchmark resets the peak, does its work and compares the peak with the level before.
 */
#include "memory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>

namespace k57260::bench {
namespace {

// Constant-initialised, so allocations made by static constructors before main are counted
// properly.
std::atomic<int64_t> live_bytes{0};
std::atomic<int64_t> peak_bytes{0};

// The allocator's own rounding is what the process pays, so that is counted.
void* Counted(void* p) {
  // A failed allocation passes through uncounted; each caller decides whether to throw or return
  // null.
  if (p == nullptr) return nullptr;
  const auto size = static_cast<int64_t>(malloc_usable_size(p));
  const int64_t now =
      live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  if (now > peak_bytes.load(std::memory_order_relaxed))
    peak_bytes.store(now, std::memory_order_relaxed);
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  // The size must be read before the block is freed, and is the same measure Counted added, so the
  // two cancel.
  live_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)),
                       std::memory_order_relaxed);
  std::free(p);
}

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would look like a failure; operator new must give a real
  // pointer.
  void* p = Counted(std::malloc(size == 0 ? 1 : size));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  void* p = Counted(std::aligned_alloc(align, rounded == 0 ? align : rounded));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Returns null on failure, as pugixml expects, rather than throwing.
void* ParserAllocate(size_t size) { return Counted(std::malloc(size)); }

}  // namespace

void CountParserAllocations() {
  // Call before any parsing: Release would otherwise subtract blocks never added.
  pugi::set_memory_management_functions(ParserAllocate, Release);
}

int64_t HeapBytes() { return live_bytes.load(std::memory_order_relaxed); }
int64_t HeapPeak() { return peak_bytes.load(std::memory_order_relaxed); }
void ResetHeapPeak() { peak_bytes.store(HeapBytes()); }

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It covers the process's whole life and cannot be reset
  // like the heap peak.
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace k57260::bench

// The replaceable global allocation functions, counted.
using k57260::bench::Release;

void* operator new(std::size_t size) { return k57260::bench::Allocate(size); }
void* operator new[](std::size_t size) { return k57260::bench::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return k57260::bench::Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return k57260::bench::Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return k57260::bench::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return k57260::bench::AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
// Memory from aligned_alloc is freed with plain free, so one Release serves every form.
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
