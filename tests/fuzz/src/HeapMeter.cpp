// The heap the fuzz program has live, counted on every allocation and free
// of every thread (the readers' own, their libraries' and the network
// workers'), and its peak since the last reset. Under a sanitizer the
// allocator is the sanitizer's and cannot be replaced: its hooks count.
// Otherwise this program's malloc family stands in front of the C
// library's, which does the work.
#include "HeapMeter.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CAIRN_HEAP_METER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CAIRN_HEAP_METER_HOOKS 1
#endif
#endif

#ifdef CAIRN_HEAP_METER_HOOKS
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the sanitizer runtimes, which have these, without their header.
extern "C" {
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif
#else
#include <malloc.h>
#endif

namespace cairn {
namespace fuzz {
namespace heapmeter {

std::atomic<int64_t> s_live{0};
std::atomic<int64_t> s_peak{0};

inline void grow(int64_t bytes) {
    const int64_t now = s_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = s_peak.load(std::memory_order_relaxed);
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void shrink(int64_t bytes) { s_live.fetch_sub(bytes, std::memory_order_relaxed); }

#ifdef CAIRN_HEAP_METER_HOOKS
// The free hook runs before the block is released: its size is still known.
void onMalloc(const volatile void*, size_t size) { grow(static_cast<int64_t>(size)); }
void onFree(const volatile void* ptr) {
    if (ptr) shrink(static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(ptr))));
}
const bool s_installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
const bool s_installed = true;
#endif

}  // namespace heapmeter

bool heapMeterWorks() { return heapmeter::s_installed; }

int64_t heapLiveBytes() { return heapmeter::s_live.load(std::memory_order_relaxed); }

void resetHeapPeak() { heapmeter::s_peak.store(heapLiveBytes(), std::memory_order_relaxed); }

int64_t heapPeakBytes() { return heapmeter::s_peak.load(std::memory_order_relaxed); }

}  // namespace fuzz
}  // namespace cairn

#ifndef CAIRN_HEAP_METER_HOOKS
// The C library's own entry points, which its public ones call: every
// allocation of the process, the dynamic loader's and the libraries',
// comes through here once these stand in front. Nothing here may allocate.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* ptr);

namespace {
inline void* counted(void* p) {
    if (p) cairn::fuzz::heapmeter::grow(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}
inline void uncount(void* p) {
    if (p) cairn::fuzz::heapmeter::shrink(static_cast<int64_t>(malloc_usable_size(p)));
}
}  // namespace

void* malloc(size_t size) { return counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }
void* realloc(void* ptr, size_t size) {
    // A failed realloc leaves the old block as it was.
    const size_t old = ptr ? malloc_usable_size(ptr) : 0;
    void* p = __libc_realloc(ptr, size);
    if (!p && size != 0) return p;
    cairn::fuzz::heapmeter::shrink(static_cast<int64_t>(old));
    return counted(p);
}
void free(void* ptr) {
    uncount(ptr);
    __libc_free(ptr);
}
void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = counted(__libc_memalign(alignment, size));
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t size) { return counted(__libc_valloc(size)); }
void* pvalloc(size_t size) { return counted(__libc_pvalloc(size)); }
}
#endif
