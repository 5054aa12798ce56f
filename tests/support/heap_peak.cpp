#include "heap_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};

// Each block carries its size (and its header's size) just before the caller's bytes.
void* Allocate(std::size_t size, std::size_t align) {
  const std::size_t header = align < 2 * sizeof(std::size_t) ? 2 * sizeof(std::size_t) : align;
  void* base = nullptr;
  if (::posix_memalign(&base, header < sizeof(void*) ? sizeof(void*) : header, size + header) != 0)
    return nullptr;
  auto* p = static_cast<char*>(base) + header;
  reinterpret_cast<std::size_t*>(p)[-1] = size;
  reinterpret_cast<std::size_t*>(p)[-2] = header;
  const std::size_t now = g_in_use.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  const std::size_t size = static_cast<std::size_t*>(p)[-1];
  const std::size_t header = static_cast<std::size_t*>(p)[-2];
  g_in_use.fetch_sub(size);
  std::free(static_cast<char*>(p) - header);
}

void* AllocateOrThrow(std::size_t size, std::size_t align) {
  if (void* p = Allocate(size, align)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n, 16); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 16); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 16); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 16); }
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace kuvane::testing {

HeapPeak::HeapPeak() : baseline_(g_in_use.load()) { g_peak.store(baseline_); }

std::size_t HeapPeak::Growth() const {
  const std::size_t peak = g_peak.load();
  return peak > baseline_ ? peak - baseline_ : 0;
}

}  // namespace kuvane::testing
