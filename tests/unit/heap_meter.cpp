// The test program's operator new and delete: each block carries its size in
// front of it, so that the bytes held now and their peak can be kept.
#include "heap_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vexo::test {
namespace {

// A multiple of every fundamental alignment, so blocks stay aligned.
constexpr std::size_t kHeader = 16;

// Sum of the sizes asked for in blocks not yet given back; the headers are not counted. Atomic,
// because allocations come from several threads at once.
std::atomic<std::size_t> now{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> largest{0};  // 0: no limit

// The limit is compared with this one request, not with the total held, so small blocks still
// succeed while a big one fails. A refused request and a failed malloc both come back as null.
void* Take(std::size_t size) noexcept {
  const std::size_t limit = largest.load(std::memory_order_relaxed);
  if (limit != 0 && size > limit) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t held = now.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (held > seen && !peak.compare_exchange_weak(seen, held, std::memory_order_relaxed)) {
  }
  return block + kHeader;
}

void* TakeOrThrow(std::size_t size) {
  void* p = Take(size);
  if (!p) throw std::bad_alloc();
  return p;
}

// Steps back over the header to the address malloc returned, so it must only get pointers that
// came from Take().
void Give(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  now.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t HeapBytesNow() {
  return now.load();
}
std::size_t HeapPeak() {
  return peak.load();
}
// Restarts from what is held at this moment, not from zero, so blocks still alive stay in the next
// peak.
void ResetHeapPeak() {
  peak.store(now.load());
}
void FailAllocationsAbove(std::size_t bytes) {
  largest.store(bytes);
}

}  // namespace vexo::test

// All these forms must be replaced together: a block from Take() handed to another delete would be
// freed 16 bytes past its real start.
void* operator new(std::size_t size) {
  return vexo::test::TakeOrThrow(size);
}
void* operator new[](std::size_t size) {
  return vexo::test::TakeOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return vexo::test::Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return vexo::test::Take(size);
}
void operator delete(void* p) noexcept {
  vexo::test::Give(p);
}
void operator delete[](void* p) noexcept {
  vexo::test::Give(p);
}
// The size given here is not needed, since the header already holds it.
void operator delete(void* p, std::size_t) noexcept {
  vexo::test::Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  vexo::test::Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  vexo::test::Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  vexo::test::Give(p);
}
