// SSE2 and AVX2 bodies of the toolkit's busiest pixel loops, and the run-time
// choice between them (private; built with TUBEFX_SIMD on x86-64, where the
// library defines TUBEFX_HAVE_SIMD).
//
// Each kernel gives, pixel for pixel, what the scalar loop gives.  A kernel
// covers whole vectors only and returns how many pixels it did; the *_simd
// row functions (simd.cpp, built without extra instruction sets) pick the
// kernel and finish the row with the scalar helpers of packed.h.  The kernel
// files use nothing but intrinsics, so no inline function compiled for AVX2
// can leak into the baseline code.
//
// 16-bit kernels work on 16-bit lanes, one 5-6-5 pixel each, channel by
// channel (d = b - a per channel, s the scaled weight 0..32):
//   red, green: a + floor(d * s / 32)          (an arithmetic shift)
//   blue:       a + floor((d * s + up) / 32),  up = 31 when the wrapped
//               32-bit spread product p = (sb - sa) * s is negative, else 0.
// The sign of p comes from the channel differences: p = dg*s*2^21 + T with
// T = (dr*2^11 + db)*s, |T| < 2^21, so bit 31 of p is bit 10 of dg*s - c,
// c = 1 when T < 0, that is when dr < 0, or dr = 0 and db < 0 (for s = 0
// blue's product is 0 and `up` does nothing).  In a 16-bit lane that is
// bit 15 of 32*dg*s - c, which equals bit 15 of 32*dg*s + l for any l in
// -32..31 that is negative exactly when c = 1: l = dr - (db < 0).
//
// 32-bit kernels follow the scalar lanes exactly on 32-bit lanes: red+blue
// (& 0x00FF00FF) and green (& 0x0000FF00), p = d * s, a + trunc_shift(p, 8).
#ifndef TUBEFX_SIMD_H
#define TUBEFX_SIMD_H

#include <cstdint>

// The paths, in order of preference.
enum { simd_none = 0, simd_sse2 = 1, simd_avx2 = 2 };

// The best path the CPU and the OS offer (AVX2 needs the OS to save the
// upper register halves).
int simd_best();

// The path in force: simd_best(), lowered by TUBEFX_SIMD=off|sse2|avx2 in the
// environment; both read once, at the first call.
int simd_path();
inline bool cpu_has_avx2()
{
   return simd_path() >= simd_avx2;
}
inline bool cpu_has_sse2()
{
   return simd_path() >= simd_sse2;
}

// The path that a TUBEFX_SIMD setting (nullptr when unset; off, sse2 or
// avx2, in any case) gives on a CPU whose best path is best.  Another value
// gives best, with a line on stderr.
int simd_path_for(const char *setting, int best);

// Forces a path (tests and benchmarks), lowered to simd_best(); returns the
// path now in force.
int set_simd_path(int path);

// ---- row functions: false when no SIMD path is in force (or, for the fades,
// when the row's weights leave the blend's range), and the caller's scalar
// loop does the row instead ------------------------------------------------

// out[x] = blend16(a[x], b[x], weight) for x < n, s = scale5(weight).
// out may be a or b.
bool blend_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// The same over h rows of w pixels given by their row tables (as BITMAP's
// line[]); rows that follow one another in memory in all three are done as one.
bool blend_rows16_simd(unsigned char *const *a_rows, unsigned char *const *b_rows,
                       unsigned char *const *out_rows, int w, int h, uint32_t s);

// out[x] = blend16(colour, b[x], weight), s = scale5(weight); out may be b.
bool tint_row16_simd(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// out[x] = blend16 / blend32 (a[x], b[x], (v + x * step) >> 16), the running
// value v on 32 bits read as signed; out may be a or b.
bool fade_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
bool fade_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);

// ---- kernels: whole vectors only (8 or 16 pixels for 16-bit, 4 or 8 for
// 32-bit); each returns the number of pixels done, n rounded down ---------
// The fade kernels need every whole weight of the row within 0..31 (16-bit)
// or 0..255 (32-bit).
int blend_row16_sse2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int tint_row16_sse2(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int fade_row16_sse2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
int fade_row32_sse2(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);

int blend_row16_avx2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int tint_row16_avx2(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int fade_row16_avx2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
int fade_row32_avx2(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);

#endif
