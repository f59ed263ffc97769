// See heap_probe.h.
#include "heap_probe.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature; either way this one
// name selects the hooks instead of the wrappers.
#define TUBEFX_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUBEFX_HEAP_HOOKS 1
#endif
#endif

namespace {

// Constant-initialised, so allocations made before any constructor runs are counted too.
std::atomic<uint64_t> allocations{0}, frees{0};
std::atomic<int64_t> live{0}, peak{0};

void note_alloc(size_t size)
{
   allocations.fetch_add(1, std::memory_order_relaxed);
   // fetch_add returns the value before the addition, so size is added again. With 100 live and a
   // peak of 120, a 50-byte block gives 150 and raises the peak. A failed exchange reloads top, so
   // the loop ends once another thread has stored a peak at least as high.
   int64_t now = live.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
   int64_t top = peak.load(std::memory_order_relaxed);
   while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
   }
}

void note_free(size_t size)
{
   frees.fetch_add(1, std::memory_order_relaxed);
   live.fetch_sub(int64_t(size), std::memory_order_relaxed);
}

}   // namespace

#ifdef TUBEFX_HEAP_HOOKS

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);

namespace {

void on_malloc(const volatile void *, size_t size)
{
   note_alloc(size);
}
void on_free(const volatile void *p)
{
   // The hook receives only the address, so the size has to come from the sanitizer's record.
   note_free(__sanitizer_get_allocated_size(p));
}

// Installed before main, so everything the test does is seen.
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);

}   // namespace

const char *heap_probe_kind()
{
   return hooks_installed ? "sanitizer allocation hooks" : "no hooks";
}

#else

// glibc's own allocator under its exported internal names.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);
extern "C" void *__libc_memalign(size_t, size_t);
extern "C" void *__libc_valloc(size_t);
extern "C" void *__libc_pvalloc(size_t);

namespace {

void *counted(void *p)
{
   // A failed call counts nothing. The usable size is taken, not the requested one, because free()
   // can find only that again and both sides must match.
   if (p)
      note_alloc(malloc_usable_size(p));
   return p;
}

}   // namespace

extern "C" {

void *malloc(size_t n)
{
   return counted(__libc_malloc(n));
}

void *calloc(size_t n, size_t size)
{
   return counted(__libc_calloc(n, size));
}

void free(void *p)
{
   if (!p)
      return;
   // Measured first: the block may not be inspected once it is given back.
   note_free(malloc_usable_size(p));
   __libc_free(p);
}

void *realloc(void *p, size_t n)
{
   // Both special cases go through the wrappers above, which do their own counting.
   if (!p)
      return malloc(n);
   if (n == 0) {
      free(p);
      return nullptr;
   }
   // Read before the call, since p is invalid after a successful one.
   size_t old = malloc_usable_size(p);
   void *q = __libc_realloc(p, n);
   // On failure the old block is still held, so the counts stay. Freeing before adding keeps the
   // peak from seeing both blocks: 24 to 40 bytes raises live by 16.
   if (q) {
      // One call, one allocation: the old block is given back, the new one held.
      note_free(old);
      note_alloc(malloc_usable_size(q));
   }
   return q;
}

void *memalign(size_t align, size_t n)
{
   return counted(__libc_memalign(align, n));
}

void *aligned_alloc(size_t align, size_t n)
{
   return counted(__libc_memalign(align, n));
}

int posix_memalign(void **out, size_t align, size_t n)
{
   // A power of two shares no bit with itself less one: 16 & 15 is 0, but 24 & 23 is 16 and is
   // refused. *out is written only on success.
   if (align < sizeof(void *) || (align & (align - 1)) != 0)
      return EINVAL;
   void *p = counted(__libc_memalign(align, n));
   if (!p)
      return ENOMEM;
   *out = p;
   return 0;
}

void *valloc(size_t n)
{
   return counted(__libc_valloc(n));
}

void *pvalloc(size_t n)
{
   return counted(__libc_pvalloc(n));
}

}   // extern "C"

const char *heap_probe_kind()
{
   return "malloc wrappers";
}

#endif

heap_counts heap_now()
{
   // Four separate loads, so calls by other threads can fall between them.
   return {allocations.load(), frees.load(), live.load(), peak.load()};
}

void heap_reset_peak()
{
   peak.store(live.load());
}
