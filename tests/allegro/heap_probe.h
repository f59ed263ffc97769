// Counts of the process's heap calls, for tests that show what a piece of
// code allocates.  Every malloc, calloc, realloc, aligned allocation and
// operator new (which goes through malloc) is counted, the library's own
// included.  In a plain build the executable replaces glibc's malloc
// family with wrappers around it; under AddressSanitizer the sanitizer's
// allocation hooks count instead.  Link heap_probe.cpp into the test.
#ifndef TUBEFX_HEAP_PROBE_H
#define TUBEFX_HEAP_PROBE_H

#include <cstdint>

struct heap_counts {
   uint64_t allocations;   // calls that returned memory (a realloc counts once)
   uint64_t frees;         // calls that gave memory back
   int64_t live_bytes;     // held now (usable sizes in a plain build)
   int64_t peak_bytes;     // the most held since the last heap_reset_peak()
};

heap_counts heap_now();
// Starts a new peak at what is held now.
void heap_reset_peak();
// How the counts are taken, for messages.
const char *heap_probe_kind();

#endif
