// WebAssembly SIMD128 kernels: eight 5-6-5 pixels or four 8-8-8 pixels per
// vector.  Built only where the whole core is compiled with -msimd128 (a
// module either validates with SIMD opcodes or not at all, so a browser
// without SIMD128 loads the plain build instead); the kernels themselves are
// kernels_tpl.h.
#include <wasm_simd128.h>

#include <cstdint>
#include <cstring>

namespace tubefx::wasm {

namespace {

// One register type, v128_t, for every lane width and for floats: the
// intrinsics name the lanes, not the type.
using vec16 = v128_t;
using vec32 = v128_t;
using vecf = v128_t;
constexpr int lanes16 = 8, lanes32 = 4;
// i32x4.mul is one instruction (one on the x86 and ARM engines under it too).
constexpr bool mul32_native = true;
// mulhi16 is three instructions here (below), each of the extending
// multiplies several on the engines under it.
constexpr bool mulhi16_native = false;
// The engine checks for interrupts at every step of a loop, besides its
// count and test: the 16-bit fade takes two vectors a step (measured 0.85x
// the time in Chromium).
constexpr bool unroll_rows = true;

inline v128_t load16(const uint16_t *p)
{
   return wasm_v128_load(p);
}
inline v128_t load32(const uint32_t *p)
{
   return wasm_v128_load(p);
}
inline void store16(uint16_t *p, v128_t v)
{
   wasm_v128_store(p, v);
}
inline void store32(uint32_t *p, v128_t v)
{
   wasm_v128_store(p, v);
}

inline v128_t set1_16(uint32_t x)
{
   return wasm_i16x8_splat(static_cast<int16_t>(x & 0xFFFF));
}
inline v128_t add16(v128_t a, v128_t b)
{
   return wasm_i16x8_add(a, b);
}
inline v128_t sub16(v128_t a, v128_t b)
{
   return wasm_i16x8_sub(a, b);
}
inline v128_t and16(v128_t a, v128_t b)
{
   return wasm_v128_and(a, b);
}
// The low half of a product is the same signed or unsigned.
inline v128_t mullo16(v128_t a, v128_t b)
{
   return wasm_i16x8_mul(a, b);
}
// SIMD128 has no high-half multiply: the signed 32-bit products of the low
// and the high four lanes, and their high halves, the odd 16-bit elements
// (little-endian lanes), put back in lane order.  (Its q15mulr rounds the
// doubled product, where this needs it floored.)  The kernels do without it
// here (mulhi16_native, above), but name it in code they leave out.
[[maybe_unused]] inline v128_t mulhi16(v128_t a, v128_t b)
{
   const v128_t lo = wasm_i32x4_extmul_low_i16x8(a, b), hi = wasm_i32x4_extmul_high_i16x8(a, b);
   return wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
}
inline v128_t cmpeq16(v128_t a, v128_t b)
{
   return wasm_i16x8_eq(a, b);
}
template <int k>
inline v128_t sll16(v128_t a)
{
   return wasm_i16x8_shl(a, k);
}
template <int k>
inline v128_t srl16(v128_t a)
{
   return wasm_u16x8_shr(a, k);
}
template <int k>
inline v128_t sra16(v128_t a)
{
   return wasm_i16x8_shr(a, k);
}
// wasm_v128_bitselect(a, b, m) takes a where m is 1, b where it is 0.
inline v128_t bits16(v128_t m, v128_t a, v128_t b)
{
   return wasm_v128_bitselect(a, b, m);
}
inline v128_t add_where_gt16(v128_t x, v128_t p, v128_t q, v128_t k)
{
   return wasm_i16x8_add(x, wasm_v128_and(wasm_i16x8_gt(p, q), k));
}
inline v128_t avg16(v128_t a, v128_t b)
{
   return wasm_u16x8_avgr(a, b);
}
inline v128_t cmpgt16(v128_t a, v128_t b)
{
   return wasm_i16x8_gt(a, b);
}
inline v128_t cmple16u(v128_t a, v128_t b)
{
   return wasm_u16x8_le(a, b);
}
// WebAssembly's inline assembly takes a vector as a local ("r").
inline v128_t opaque16(v128_t v)
{
   asm volatile("" : "+r"(v));
   return v;
}

// LLVM rebuilds a v128.const at its uses, in a loop at every step, and the
// engine makes each from immediates; a barrier keeps it in a local.
inline v128_t pin16(v128_t v)
{
   return opaque16(v);
}

inline v128_t as16(v128_t v)
{
   return v;
}
inline v128_t as32(v128_t v)
{
   return v;
}

inline v128_t set1_32(uint32_t x)
{
   return wasm_u32x4_splat(x);
}
inline v128_t add32(v128_t a, v128_t b)
{
   return wasm_i32x4_add(a, b);
}
inline v128_t sub32(v128_t a, v128_t b)
{
   return wasm_i32x4_sub(a, b);
}
inline v128_t and32(v128_t a, v128_t b)
{
   return wasm_v128_and(a, b);
}
inline v128_t or32(v128_t a, v128_t b)
{
   return wasm_v128_or(a, b);
}
inline v128_t xor32(v128_t a, v128_t b)
{
   return wasm_v128_xor(a, b);
}
// wasm_v128_andnot(a, m) is a & ~m.
inline v128_t clear32(v128_t a, v128_t m)
{
   return wasm_v128_andnot(a, m);
}
inline v128_t set4_32(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3)
{
   return wasm_u32x4_make(x0, x1, x2, x3);
}
inline v128_t mullo32(v128_t a, v128_t b)
{
   return wasm_i32x4_mul(a, b);
}
// The 64-bit products of the low and the high two lanes; their high halves
// are the odd 32-bit elements (little-endian lanes).
inline v128_t mulhi32u(v128_t a, v128_t b)
{
   const v128_t lo = wasm_u64x2_extmul_low_u32x4(a, b), hi = wasm_u64x2_extmul_high_u32x4(a, b);
   return wasm_i32x4_shuffle(lo, hi, 1, 3, 5, 7);
}
inline v128_t cmpeq32(v128_t a, v128_t b)
{
   return wasm_i32x4_eq(a, b);
}
inline v128_t cmpgt32(v128_t a, v128_t b)
{
   return wasm_i32x4_gt(a, b);
}
// A table lookup of bytes: lane i's four bytes from 4 * idx[i] on.
inline v128_t permute4_32(v128_t v, v128_t idx)
{
   const v128_t first = wasm_i32x4_mul(wasm_v128_and(idx, wasm_u32x4_splat(3)), wasm_u32x4_splat(0x04040404u));
   const v128_t bytes = wasm_i32x4_add(first, wasm_u32x4_splat(0x03020100u));
   return wasm_i8x16_swizzle(v, bytes);
}
template <int k>
inline v128_t sll32(v128_t a)
{
   return wasm_i32x4_shl(a, k);
}
template <int k>
inline v128_t srl32(v128_t a)
{
   return wasm_u32x4_shr(a, k);
}
template <int k>
inline v128_t sra32(v128_t a)
{
   return wasm_i32x4_shr(a, k);
}
inline v128_t select32(v128_t m, v128_t a, v128_t b)
{
   return wasm_v128_bitselect(a, b, m);
}
inline bool any32(v128_t m)
{
   return wasm_v128_any_true(m);
}

// WebAssembly's float arithmetic is IEEE's, subnormals kept, as x86's is;
// only the bits of a NaN it gives may differ, which no use here reads.
inline v128_t loadf(const float *p)
{
   return wasm_v128_load(p);
}
inline v128_t set1f(float x)
{
   return wasm_f32x4_splat(x);
}
inline v128_t mulf(v128_t a, v128_t b)
{
   return wasm_f32x4_mul(a, b);
}
inline v128_t subf(v128_t a, v128_t b)
{
   return wasm_f32x4_sub(a, b);
}
inline v128_t roundzf(v128_t a)
{
   return wasm_f32x4_trunc(a);
}
// SIMD128's conversion saturates (and gives 0 for NaN); x86's 0x80000000 is
// put wherever |a| < 2^31 fails, NaN included.
inline v128_t cvttf(v128_t a)
{
   const v128_t fits = wasm_f32x4_lt(wasm_f32x4_abs(a), wasm_f32x4_splat(0x1p31f));
   return wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(a), wasm_u32x4_splat(0x80000000u), fits);
}

// SIMD128 has no gather: lane by lane.
inline v128_t gather32(const unsigned char *base, v128_t off)
{
   uint32_t w0, w1, w2, w3;
   std::memcpy(&w0, base + wasm_i32x4_extract_lane(off, 0), 4);
   std::memcpy(&w1, base + wasm_i32x4_extract_lane(off, 1), 4);
   std::memcpy(&w2, base + wasm_i32x4_extract_lane(off, 2), 4);
   std::memcpy(&w3, base + wasm_i32x4_extract_lane(off, 3), 4);
   return wasm_u32x4_make(w0, w1, w2, w3);
}
// The low halves of the four lanes, in the low 64 bits.
inline v128_t narrow_low64(v128_t v)
{
   return wasm_i16x8_shuffle(v, v, 0, 2, 4, 6, 0, 2, 4, 6);
}
inline void store_narrow16(uint16_t *p, v128_t v)
{
   const uint64_t w = static_cast<uint64_t>(wasm_i64x2_extract_lane(narrow_low64(v), 0));
   std::memcpy(p, &w, 8);
}

inline v128_t load_block16(const uint16_t *top, const uint16_t *bottom)
{
   uint32_t t, b;
   std::memcpy(&t, top, 4);
   std::memcpy(&b, bottom, 4);
   return wasm_u32x4_extend_low_u16x8(wasm_u32x4_make(t, b, 0, 0));
}
inline v128_t load_block32(const uint32_t *top, const uint32_t *bottom)
{
   uint64_t t, b;
   std::memcpy(&t, top, 8);
   std::memcpy(&b, bottom, 8);
   return wasm_u64x2_make(t, b);
}
inline void store_block16(uint16_t *top, uint16_t *bottom, v128_t v)
{
   const v128_t w = narrow_low64(v);
   const uint32_t t = wasm_u32x4_extract_lane(w, 0), b = wasm_u32x4_extract_lane(w, 1);
   std::memcpy(top, &t, 4);
   std::memcpy(bottom, &b, 4);
}
inline void store_block32(uint32_t *top, uint32_t *bottom, v128_t v)
{
   const uint64_t t = wasm_u64x2_extract_lane(v, 0), b = wasm_u64x2_extract_lane(v, 1);
   std::memcpy(top, &t, 8);
   std::memcpy(bottom, &b, 8);
}

inline v128_t ramp32(uint32_t v, uint32_t step)
{
   return wasm_i32x4_add(wasm_u32x4_splat(v), wasm_u32x4_make(0, step, 2 * step, 3 * step));
}
// Pixels 0-3 in lo, 4-7 in hi.
inline void ramp32_pair(uint32_t v, uint32_t step, v128_t &lo, v128_t &hi)
{
   lo = ramp32(v, step);
   hi = wasm_i32x4_add(lo, wasm_u32x4_splat(4 * step));
}
// The high halves of the eight values, in pixel order: the odd 16-bit
// elements of lo, then of hi (little-endian lanes).
inline v128_t narrow_high16(v128_t lo, v128_t hi)
{
   return wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
}

// Interleaves of the low and the high halves of two vectors, by 16-, 32- and
// 64-bit elements.
inline v128_t zip_lo16(v128_t a, v128_t b)
{
   return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline v128_t zip_hi16(v128_t a, v128_t b)
{
   return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
inline v128_t zip_lo32(v128_t a, v128_t b)
{
   return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
}
inline v128_t zip_hi32(v128_t a, v128_t b)
{
   return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
}
inline v128_t zip_lo64(v128_t a, v128_t b)
{
   return wasm_i64x2_shuffle(a, b, 0, 2);
}
inline v128_t zip_hi64(v128_t a, v128_t b)
{
   return wasm_i64x2_shuffle(a, b, 1, 3);
}

// lanes16 x lanes16 16-bit values (v[i] lane j) transposed in place: the
// same network as the x86 unpacks and NEON's zips.
inline void transpose16(v128_t *v)
{
   v128_t a[8], b[8];
   for (int i = 0; i < 4; i++) {
      a[2 * i] = zip_lo16(v[2 * i], v[2 * i + 1]);
      a[2 * i + 1] = zip_hi16(v[2 * i], v[2 * i + 1]);
   }
   for (int i = 0; i < 2; i++) {
      b[4 * i] = zip_lo32(a[4 * i], a[4 * i + 2]);
      b[4 * i + 1] = zip_hi32(a[4 * i], a[4 * i + 2]);
      b[4 * i + 2] = zip_lo32(a[4 * i + 1], a[4 * i + 3]);
      b[4 * i + 3] = zip_hi32(a[4 * i + 1], a[4 * i + 3]);
   }
   for (int i = 0; i < 4; i++) {
      v[2 * i] = zip_lo64(b[i], b[i + 4]);
      v[2 * i + 1] = zip_hi64(b[i], b[i + 4]);
   }
}
// lanes32 x lanes32 32-bit values transposed in place.
inline void transpose32(v128_t *v)
{
   const v128_t a0 = zip_lo32(v[0], v[1]), a1 = zip_hi32(v[0], v[1]);
   const v128_t a2 = zip_lo32(v[2], v[3]), a3 = zip_hi32(v[2], v[3]);
   v[0] = zip_lo64(a0, a2);
   v[1] = zip_hi64(a0, a2);
   v[2] = zip_lo64(a1, a3);
   v[3] = zip_hi64(a1, a3);
}

}   // namespace

}   // namespace tubefx::wasm

// The kernels, in tubefx::wasm.
#define SIMD_ISA wasm
// Three groups of rows in flight in the 16-bit smear, not four:
// __builtin_prefetch does nothing here, and at 3840x2160 three groups took
// 0.72x the time of four in Chromium (two: as fast at 4K, 1.1x the time at
// the smaller sizes).  The 32-bit smear keeps four: three took 1.06 to 1.10x
// the time at every size.
#define SIMD_SMEAR_GROUPS16 3
#include "simd/kernels_tpl.h"
