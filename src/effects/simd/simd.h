// The SIMD paths of the toolkit's busiest pixel loops (private): the
// run-time choice of path, its names, and the row functions that the core's
// routines call.
//
// Each row function either does the whole row, pixel for pixel what the
// scalar loop gives, or says it did nothing (false, or a count of what it
// did), and the caller's scalar loop does the rest; the scalar loops
// themselves are written once, in base/packed.h, for both.  A build without
// kernels (TUBEFX_SIMD off, or a CPU family without them) has the same
// functions, which then always leave the row to the caller.
//
// The kernels are written once, in kernels_tpl.h (which also states their
// arithmetic), and compiled per instruction set by kernels_<isa>.cpp into
// the namespace of that set (tubefx::avx2 and the rest, declared in
// kernels.h); dispatch.cpp, built for the baseline, picks the path's kernel
// and finishes each row with the scalar loops.
#ifndef TUBEFX_SIMD_H
#define TUBEFX_SIMD_H

#include <cstdint>

#include "base/batch.h"
#include "base/picture.h"

namespace tubefx {

// ---- the paths ----------------------------------------------------------------
// none, then each instruction set's in order of preference (x86-64: sse2,
// avx2, avx512; aarch64: neon alone; WebAssembly: wasm, SIMD128, alone).
// simd_path_count is one past the last.
enum {
   simd_none = 0,
   simd_sse2 = 1,
   simd_avx2 = 2,
   simd_avx512 = 3,
   simd_neon = 4,
   simd_wasm = 5,
   simd_path_count = 6
};

// A path's name, as TUBEFX_SIMD takes it and tubefx_simd_path() gives it:
// "off", "sse2", "avx2", "avx512", "neon" or "wasm"; "" for a number of no
// path.  The one list of the names.
const char *simd_name(int path);

// Whether a path is one of this CPU family's (x86-64: none, sse2, avx2,
// avx512; aarch64: none, neon; WebAssembly: none, wasm), whether or not this
// build and CPU run it.
bool simd_of_family(int path);

// The best path that this build has kernels for and the CPU and the OS run
// (AVX2 and AVX-512 need the OS to save the wider registers; AVX-512 needs
// its F, BW and VL parts; NEON is part of every aarch64 CPU; wasm is chosen
// when the module is built, as a module with SIMD128 loads only where the
// engine runs it); simd_none in a build without kernels.  The CPU runs every
// path of its family up to it.
int simd_best();

// The path a TUBEFX_SIMD setting (nullptr when unset; a name of this family's
// paths, in any case) asks for, or -1 when it asks for none: unset, empty,
// or a value that names no path of this family (a path of another family
// included), which also prints a line on stderr.
int simd_asked(const char *setting);

// ---- the families of routines ---------------------------------------------------
// The routines that share a kind of kernel (both pixel sizes) take one path:
enum {
   simd_blend = 0,   // the mixes and the trail: blend_row(s)16/32_simd
   simd_tint,        // the tints: tint_row16/32_simd
   simd_fade,        // the corner fades: fade_row16/32_simd
   simd_smear,       // the row smears: smear_rows16/32_simd
   simd_sample,      // the row samplers: sample_row16/32_simd
   simd_splat,       // the batch splats and the lines: splat_blocks16/32_simd, line_splats16/32_simd
   simd_triangle,    // the triangles' long spans (core/triangle_avx2.cpp): AVX2 bodies alone
   simd_family_count
};

// The path a family takes on a CPU whose best path is best, where TUBEFX_SIMD
// asks for `asked` (simd_asked; -1 for none): the one place that says it.
// Asked for a path, every family takes it, lowered to what the CPU runs;
// asked for none, each takes the path that measures fastest on that CPU.
// Either way no family takes a path it has no kernels for (the splats have
// none of their own on AVX-512 and take AVX2's there).
int simd_family_path(int family, int best, int asked);

// The path in force: the highest the CPU and TUBEFX_SIMD allow,
// simd_path_for(getenv("TUBEFX_SIMD"), simd_best()), read once, at the first
// call; each family takes simd_path_of(family), at most this one.
int simd_path();

// The path that a TUBEFX_SIMD setting gives on a CPU whose best path is best:
// the path it asks for, lowered to best, or best when it asks for none.
int simd_path_for(const char *setting, int best);

// The path a family takes in this process: simd_family_path(family,
// simd_best(), the setting's path), chosen with simd_path().
int simd_path_of(int family);

// Forces a path on every family (tests and benchmarks), lowered to
// simd_best(), as TUBEFX_SIMD does; returns the path now in force.  On
// aarch64 every path above none lowers to simd_best().
int set_simd_path(int path);

// Forgets the forced path: the next call chooses again, from TUBEFX_SIMD as
// the first call does (tests and benchmarks).
void reset_simd_path();

// ---- row functions ------------------------------------------------------------
// Each returns false, having written nothing, when no kernel path is in force
// (or, for the fades, when the row's weights leave the blend's range); the
// caller's scalar loop then does the row.  Otherwise the row is done and its
// pixels are the scalar loop's, however out overlaps the rows it reads: where
// out starts inside a row it reads, past that row's first pixel, the scalar
// loop reads pixels it has just written, and so does the row function.

// out[x] = blend16(a[x], b[x], weight) for x < n, s = scale5(weight).
bool blend_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// out[x] = blend32(a[x], b[x], weight) for x < n, s = scale8(weight).
bool blend_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s);

// The same over the first h rows of w pixels of three pictures, row after
// row; rows that follow one another in memory in all three are done as one.
bool blend_rows16_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s);
bool blend_rows32_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s);

// out[x] = blend16(colour, b[x], weight), s = scale5(weight).
bool tint_row16_simd(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);

// out[x] = blend32(a[x], colour, weight), s = scale8(weight).
bool tint_row32_simd(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s);

// out[x] = blend16 / blend32 (a[x], b[x], (v + x * step) >> 16), the running
// value v on 32 bits read as signed.
bool fade_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
bool fade_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);

// Smears each row of a picture to the right, in place, as the smear rows do:
// p(x) = blend16(p(x - 1), p(x)) with s = scale5(weight), or blend32(p(x),
// p(x - 1)) with s = scale8(weight).  Also false, having written nothing,
// when the rows are narrower than a vector or share bytes in memory (the
// scalar loop then does them in its order).
bool smear_rows16_simd(const picture &p, uint32_t s);
bool smear_rows32_simd(const picture &p, uint32_t s);

// The batch forms (base/batch.h).  The row samplers: out[i] =
// core_sample_wrap16 / 32 (p, xs[i], ys[i]) for i below the returned count, a
// multiple of the vector's 32-bit lanes (the caller's scalar loop does those
// from the count on): the pixels fetched with AVX2's gathers, lane by lane
// on SSE2, NEON and wasm.  0 for a 16-bit picture 1 pixel wide and for rows
// that do not lie at one pitch or lie too far apart for 32-bit offsets.
int sample_row16_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint16_t *out);
int sample_row32_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint32_t *out);

// core_splat16 / 32 of colour at each of the n blocks, in order; false when
// it drew nothing.
bool splat_blocks16_simd(const splat_block *blocks, int n, uint32_t colour);
bool splat_blocks32_simd(const splat_block *blocks, int n, uint32_t colour);

// The splats of a line at (xs[i], ys[i]), i < n, in order, each as
// core_splat16 / 32 draws it, up to the first that the clip test refuses:
// returns how many were drawn before it (n when none is refused), or -1,
// having drawn nothing, when no kernel path is in force (n = 0, with no
// positions, asks which).
int line_splats16_simd(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                       uint32_t colour);
int line_splats32_simd(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                       uint32_t colour);

}   // namespace tubefx

#endif
