// Vector bodies of the toolkit's busiest pixel loops, and the run-time choice
// of the path that runs them (private).
//
// Every build has the path functions; a build with kernels (TUBEFX_SIMD on
// x86-64 or aarch64, where the library defines TUBEFX_HAVE_SIMD) has SSE2,
// AVX2 and AVX-512 ones on x86-64, NEON ones on aarch64.
// The routine files call the *_simd row functions unconditionally: each
// either does the whole row, pixel for pixel what the scalar loop gives, or
// says it did nothing (false), and the caller's scalar loop does the row.
// Without kernels they are inline functions that always say so.
//
// The kernels are written once, in simd_kernels.inl (which also states their
// arithmetic), and compiled per instruction set by simd_<isa>.cpp; simd.cpp,
// built for the baseline, picks the kernel and finishes each row with the
// scalar helpers of packed.h.
#ifndef TUBEFX_SIMD_H
#define TUBEFX_SIMD_H

#include <cstdint>

#include "base/picture.h"

namespace tubefx {

// The paths: none, then each instruction set's in order of preference
// (x86-64: sse2, avx2, avx512; aarch64: neon alone).
enum { simd_none = 0, simd_sse2 = 1, simd_avx2 = 2, simd_avx512 = 3, simd_neon = 4 };

// The best path that this build has kernels for and the CPU and the OS run
// (AVX2 and AVX-512 need the OS to save the wider registers; AVX-512 needs
// its F, BW and VL parts; NEON is part of every aarch64 CPU); simd_none in a
// build without kernels.
int simd_best();

// The path a process takes where TUBEFX_SIMD does not say: the best path,
// except that AVX-512 is taken only when asked for (TUBEFX_SIMD=avx512).  It
// gives the same pixels; whether it is faster than AVX2 depends on the CPU,
// and no measurement has shown it yet (docs/performance.md).
int simd_default(int best);

// The path in force: simd_default(simd_best()), or the path TUBEFX_SIMD in
// the environment asks for (off|sse2|avx2|avx512 on x86-64, off|neon on
// aarch64), lowered to the best; both read once, at the first call.
int simd_path();

// The path that a TUBEFX_SIMD setting (nullptr when unset; off or a path of
// this CPU family, in any case) gives on a CPU whose best path is best.
// Unset or empty gives simd_default(best); another value, a path of another
// family included, gives simd_default(best) too, with a line on stderr.
int simd_path_for(const char *setting, int best);

// Forces a path (tests and benchmarks), lowered to simd_best(); returns the
// path now in force.  On aarch64 every path above none lowers to simd_best().
int set_simd_path(int path);

// ---- row functions ------------------------------------------------------------
// Each returns false, having written nothing, when no kernel path is in force
// (or, for the fades, when the row's weights leave the blend's range); the
// caller's scalar loop then does the row.  Otherwise the row is done and its
// pixels are the scalar loop's, however out overlaps the rows it reads: where
// out starts inside a row it reads, past that row's first pixel, the scalar
// loop reads pixels it has just written, and so does the row function.

// The batch forms (batch.h): the row samplers return how many of the row's
// samples they did (0 when none: the caller's scalar loop does those from
// the returned count on), the splat blocks false when they drew nothing.
struct wrap_side;
struct splat_block;

#ifdef TUBEFX_HAVE_SIMD

// out[x] = blend16(a[x], b[x], weight) for x < n, s = scale5(weight).
bool blend_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// The same over the first h rows of w pixels of three pictures, row after
// row; rows that follow one another in memory in all three are done as one.
bool blend_rows16_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s);

// out[x] = blend32(a[x], b[x], weight) for x < n, s = scale8(weight).
bool blend_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s);

// out[x] = blend16(colour, b[x], weight), s = scale5(weight).
bool tint_row16_simd(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// out[x] = blend32(a[x], colour, weight), s = scale8(weight).
bool tint_row32_simd(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s);

// out[x] = blend16 / blend32 (a[x], b[x], (v + x * step) >> 16), the running
// value v on 32 bits read as signed.
bool fade_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
bool fade_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);

// Smears each row of a picture to the right, in place, as smear_rows16 and smear_rows32 do: p(x) =
// blend16(p(x - 1), p(x)) with s = scale5(weight), or blend32(p(x), p(x - 1))
// with s = scale8(weight).  Also false, having written nothing, when the rows
// are narrower than a vector or share bytes in memory (the scalar loop then
// does them in its order).
bool smear_rows16_simd(const picture &p, uint32_t s);
bool smear_rows32_simd(const picture &p, uint32_t s);

// out[i] = sample_wrap16 / sample_wrap32 (p, xs[i], ys[i]) for i below the
// returned count, a multiple of the vector's 32-bit lanes: the pixels
// fetched with AVX2's gathers, lane by lane on SSE2 and NEON.  0 for a
// 16-bit picture 1 pixel wide and for rows that do not lie at one pitch or
// lie too far apart for 32-bit offsets.
int sample_row16_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint16_t *out);
int sample_row32_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint32_t *out);

// splat16 / splat32 of colour at each of the n blocks, in order.
bool splat_blocks16_simd(const splat_block *blocks, int n, uint32_t colour);
bool splat_blocks32_simd(const splat_block *blocks, int n, uint32_t colour);

// ---- kernels: whole vectors only, the loads of each vector before its store;
// each returns the number of pixels done, n rounded down to whole vectors.
// The fade kernels need every whole weight of the row within 0..31 (16-bit)
// or 0..255 (32-bit).  Defined by simd_<isa>.cpp from simd_kernels.inl, the
// same set for every instruction set isa:
//   the smears return p.h, every row done, or 0 (nothing written) when p.w
//   is below one vector of pixels; the rows must not share bytes;
//   the row samplers read rows at pitch bytes from one another from base
//   (row 0), each offset y * pitch + x * pixel size within int32; a 16-bit
//   picture at least 2 pixels wide;
//   the splat blocks do every block.
#define SIMD_KERNELS(isa) \
   int blend_row16_##isa(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s); \
   int blend_row32_##isa(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s); \
   int tint_row16_##isa(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s); \
   int tint_row32_##isa(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s); \
   int fade_row16_##isa(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step); \
   int fade_row32_##isa(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step); \
   int smear_rows16_##isa(const picture &p, uint32_t s); \
   int smear_rows32_##isa(const picture &p, uint32_t s); \
   int sample_row16_##isa(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h, \
                          const float *xs, const float *ys, int n, uint16_t *out); \
   int sample_row32_##isa(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h, \
                          const float *xs, const float *ys, int n, uint32_t *out); \
   void splat_blocks16_##isa(const splat_block *blocks, int n, uint32_t colour); \
   void splat_blocks32_##isa(const splat_block *blocks, int n, uint32_t colour);

SIMD_KERNELS(sse2)
SIMD_KERNELS(avx2)
SIMD_KERNELS(avx512)
SIMD_KERNELS(neon)

#else

inline bool blend_row16_simd(const uint16_t *, const uint16_t *, uint16_t *, int, uint32_t)
{
   return false;
}
inline bool blend_rows16_simd(const picture &, const picture &, const picture &, int, int, uint32_t)
{
   return false;
}
inline bool blend_row32_simd(const uint32_t *, const uint32_t *, uint32_t *, int, uint32_t)
{
   return false;
}
inline bool tint_row32_simd(const uint32_t *, uint32_t, uint32_t *, int, uint32_t)
{
   return false;
}
inline bool tint_row16_simd(uint32_t, const uint16_t *, uint16_t *, int, uint32_t)
{
   return false;
}
inline bool fade_row16_simd(const uint16_t *, const uint16_t *, uint16_t *, int, uint32_t, uint32_t)
{
   return false;
}
inline bool fade_row32_simd(const uint32_t *, const uint32_t *, uint32_t *, int, uint32_t, uint32_t)
{
   return false;
}
inline bool smear_rows16_simd(const picture &, uint32_t)
{
   return false;
}
inline bool smear_rows32_simd(const picture &, uint32_t)
{
   return false;
}
inline int sample_row16_simd(const picture &, const wrap_side &, const wrap_side &, const float *,
                             const float *, int, uint16_t *)
{
   return 0;
}
inline int sample_row32_simd(const picture &, const wrap_side &, const wrap_side &, const float *,
                             const float *, int, uint32_t *)
{
   return 0;
}
inline bool splat_blocks16_simd(const splat_block *, int, uint32_t)
{
   return false;
}
inline bool splat_blocks32_simd(const splat_block *, int, uint32_t)
{
   return false;
}

#endif

}   // namespace tubefx

#endif
