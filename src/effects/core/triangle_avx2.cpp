// AVX2 bodies of the triangles' spans: eight pixels a vector, the texels'
// indices found in one, each texel then loaded into its lane by itself.
// This file alone is built with -mavx2; triangle.cpp calls it on the AVX2
// and AVX-512 paths, for the spans where it is faster: long affine ones and
// lit perspective ones, whose four-pixel chunks it takes two at a time
// (their divisions and steps the scalar span's, perspective_chunk).
//
// The lit blend in 32-bit lanes: the scalar span's 64-bit words are masked
// to their low 24 (32-bit pixels) or 27 bits (16-bit pixels, spread) after
// light + product / 2^s is formed, and those bits depend only on the
// product's bits s .. 31, that is, on the product modulo 2^32; the quotient
// of a negative product by 2^s, floor as the 64-bit unsigned words give it,
// is then a logical shift of the 32-bit product.  Light levels within 0..255
// (checked before) give the scaled level k = (n + 1) / 8 (16-bit) or n + 1,
// 0 for n = 0 (32-bit).
#include <immintrin.h>

#include "core/triangle.h"

namespace tubefx {

namespace {

// The eight lanes' positions: start + lane * step, modulo 2^32.
inline __m256i lanes_of(uint32_t start, uint32_t step)
{
   const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
   return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start)),
                           _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(step)), lane));
}

// Whether every pixel of a lit span has a light level n = c >> 16 within
// 0..255: the levels run linearly, so both ends, if no step wraps.
bool levels_in_range(const affine_start &s, int n)
{
   const int64_t first = static_cast<int32_t>(s.c);
   const int64_t last = first + int64_t{n - 1} * static_cast<int32_t>(s.dc);
   return first >= 0 && first < (int64_t{256} << 16) && last >= 0 && last < (int64_t{256} << 16);
}

inline __m256i texel_index(__m256i u, __m256i v, __m128i v_shift, __m256i v_mask, __m256i u_mask)
{
   return _mm256_add_epi32(_mm256_and_si256(_mm256_srl_epi32(v, v_shift), v_mask),
                           _mm256_and_si256(_mm256_srli_epi32(u, 16), u_mask));
}

// The eight texels at the lanes' indices, each loaded into its lane by
// itself (no load reaches past the texel it reads).
inline __m128i fetch16(const uint16_t *texels, __m256i index)
{
   alignas(32) uint32_t at[8];
   _mm256_store_si256(reinterpret_cast<__m256i *>(at), index);
   __m128i t = _mm_cvtsi32_si128(texels[at[0]]);
   t = _mm_insert_epi16(t, texels[at[1]], 1);
   t = _mm_insert_epi16(t, texels[at[2]], 2);
   t = _mm_insert_epi16(t, texels[at[3]], 3);
   t = _mm_insert_epi16(t, texels[at[4]], 4);
   t = _mm_insert_epi16(t, texels[at[5]], 5);
   t = _mm_insert_epi16(t, texels[at[6]], 6);
   return _mm_insert_epi16(t, texels[at[7]], 7);
}

inline __m256i fetch32(const uint32_t *texels, __m256i index)
{
   alignas(32) uint32_t at[8];
   _mm256_store_si256(reinterpret_cast<__m256i *>(at), index);
   __m128i lo = _mm_cvtsi32_si128(static_cast<int>(texels[at[0]]));
   lo = _mm_insert_epi32(lo, static_cast<int>(texels[at[1]]), 1);
   lo = _mm_insert_epi32(lo, static_cast<int>(texels[at[2]]), 2);
   lo = _mm_insert_epi32(lo, static_cast<int>(texels[at[3]]), 3);
   __m128i hi = _mm_cvtsi32_si128(static_cast<int>(texels[at[4]]));
   hi = _mm_insert_epi32(hi, static_cast<int>(texels[at[5]]), 1);
   hi = _mm_insert_epi32(hi, static_cast<int>(texels[at[6]]), 2);
   hi = _mm_insert_epi32(hi, static_cast<int>(texels[at[7]]), 3);
   return _mm256_set_m128i(hi, lo);
}

// The lanes of two chunks: start + lane * step for lanes 0..3, start2 +
// (lane - 4) * step2 for lanes 4..7, modulo 2^32.
inline __m256i two_chunks(uint32_t start, uint32_t step, uint32_t start2, uint32_t step2)
{
   const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
   const __m128i a = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(start)),
                                   _mm_mullo_epi32(_mm_set1_epi32(static_cast<int>(step)), lane));
   const __m128i b = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(start2)),
                                   _mm_mullo_epi32(_mm_set1_epi32(static_cast<int>(step2)), lane));
   return _mm256_set_m128i(b, a);
}

// Eight 32-bit lanes of 16-bit pixels to eight 16-bit pixels, in order.
inline __m128i narrow16(__m256i p)
{
   return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0x08));
}

inline __m256i lit16x8(__m256i p, __m256i c, __m256i y)
{
   const __m256i spread_mask = _mm256_set1_epi32(0x07E0F81F);
   const __m256i k = _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(c, 16), _mm256_set1_epi32(1)), 3);
   const __m256i x = _mm256_and_si256(_mm256_or_si256(p, _mm256_slli_epi32(p, 16)), spread_mask);
   const __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(x, y), k), 5);
   const __m256i r = _mm256_and_si256(_mm256_add_epi32(y, q), spread_mask);
   return _mm256_and_si256(_mm256_or_si256(r, _mm256_srli_epi32(r, 16)), _mm256_set1_epi32(0xFFFF));
}

inline __m256i lit32x8(__m256i p, __m256i c, __m256i y)
{
   const __m256i rb_mask = _mm256_set1_epi32(0xFF00FF), g_mask = _mm256_set1_epi32(0xFF00);
   const __m256i y_rb = _mm256_and_si256(y, rb_mask), y_g = _mm256_and_si256(y, g_mask);
   const __m256i level = _mm256_srai_epi32(c, 16);
   const __m256i k = _mm256_andnot_si256(_mm256_cmpeq_epi32(level, _mm256_setzero_si256()),
                                         _mm256_add_epi32(level, _mm256_set1_epi32(1)));
   const __m256i prb = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(p, rb_mask), y_rb), k);
   const __m256i pg = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(p, g_mask), y_g), k);
   const __m256i rb = _mm256_and_si256(_mm256_add_epi32(y, _mm256_srli_epi32(prb, 8)), rb_mask);
   const __m256i g = _mm256_and_si256(_mm256_add_epi32(y_g, _mm256_srli_epi32(pg, 8)), g_mask);
   return _mm256_or_si256(rb, g);
}

// The light colour in each lane: 16-bit pixels spread (green above red and
// blue), 32-bit as they are.
template <class T>
inline __m256i light_lanes(uint32_t light)
{
   const uint32_t l = light & 0xFFFF;
   return _mm256_set1_epi32(static_cast<int>(sizeof(T) == 2 ? (l | l << 16) & 0x07E0F81Fu : light));
}

// Eight pixels at d: the texels at indices i, lit by levels c toward y where
// Lit.
template <class T, bool Lit>
inline void put_texels(T *d, const T *texels, __m256i i, __m256i c, __m256i y)
{
   if constexpr (sizeof(T) == 2) {
      __m128i px = fetch16(texels, i);
      if constexpr (Lit)
         px = narrow16(lit16x8(_mm256_cvtepu16_epi32(px), c, y));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d), px);
   } else {
      __m256i px = fetch32(texels, i);
      if constexpr (Lit)
         px = lit32x8(px, c, y);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), px);
   }
}

template <class T, bool Lit>
int affine(T *d, int n, const affine_start &s, const packed_texture &t, uint32_t light)
{
   if (Lit && !levels_in_range(s, n))
      return 0;
   __m256i u = lanes_of(s.u, s.du), v = lanes_of(s.v, s.dv), c = lanes_of(s.c, s.dc);
   const __m256i u_step = _mm256_set1_epi32(static_cast<int>(s.du * 8));
   const __m256i v_step = _mm256_set1_epi32(static_cast<int>(s.dv * 8));
   const __m256i c_step = _mm256_set1_epi32(static_cast<int>(s.dc * 8));
   const __m128i v_shift = _mm_cvtsi32_si128(16 - t.row_shift);
   const __m256i v_mask = _mm256_set1_epi32(static_cast<int>(t.vmask << t.row_shift));
   const __m256i u_mask = _mm256_set1_epi32(static_cast<int>(t.umask));
   const __m256i y = light_lanes<T>(light);
   const T *texels = static_cast<const T *>(t.base);
   int done = 0;
   for (; done + 8 <= n; done += 8) {
      put_texels<T, Lit>(d + done, texels, texel_index(u, v, v_shift, v_mask, u_mask), c, y);
      if constexpr (Lit)
         c = _mm256_add_epi32(c, c_step);
      u = _mm256_add_epi32(u, u_step);
      v = _mm256_add_epi32(v, v_step);
   }
   return done;
}

template <class T, bool Lit>
int perspective(T *d, int n, perspective_state &p, uint32_t c0, uint32_t dc, const packed_texture &t,
                uint32_t light)
{
   if (Lit && !levels_in_range(affine_start{0, 0, 0, 0, c0, dc}, n))
      return 0;
   const __m128i v_shift = _mm_cvtsi32_si128(16 - t.row_shift);
   const __m256i v_mask = _mm256_set1_epi32(static_cast<int>(t.vmask << t.row_shift));
   const __m256i u_mask = _mm256_set1_epi32(static_cast<int>(t.umask));
   const __m256i y = light_lanes<T>(light);
   __m256i c = lanes_of(c0, dc);
   const __m256i c_step = _mm256_set1_epi32(static_cast<int>(dc * 8));
   const T *texels = static_cast<const T *>(t.base);
   int done = 0;
   for (; done + 8 <= n; done += 8) {
      int64_t du1, dv1, du2, dv2;
      perspective_chunk(p, du1, dv1);
      const int64_t u1 = p.u, v1 = p.v;
      p.u = four_steps(p.u, du1);
      p.v = four_steps(p.v, dv1);
      perspective_chunk(p, du2, dv2);
      const __m256i u = two_chunks(static_cast<uint32_t>(u1), static_cast<uint32_t>(du1),
                                   static_cast<uint32_t>(p.u), static_cast<uint32_t>(du2));
      const __m256i v = two_chunks(static_cast<uint32_t>(v1), static_cast<uint32_t>(dv1),
                                   static_cast<uint32_t>(p.v), static_cast<uint32_t>(dv2));
      p.u = four_steps(p.u, du2);
      p.v = four_steps(p.v, dv2);
      put_texels<T, Lit>(d + done, texels, texel_index(u, v, v_shift, v_mask, u_mask), c, y);
      if constexpr (Lit)
         c = _mm256_add_epi32(c, c_step);
   }
   return done;
}

}   // namespace

int affine_span16_avx2(uint16_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light)
{
   return lit ? affine<uint16_t, true>(d, n, s, t, light) : affine<uint16_t, false>(d, n, s, t, light);
}

int affine_span32_avx2(uint32_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light)
{
   return lit ? affine<uint32_t, true>(d, n, s, t, light) : affine<uint32_t, false>(d, n, s, t, light);
}

int perspective_span16_avx2(uint16_t *d, int n, perspective_state &p, uint32_t c, uint32_t dc,
                            const packed_texture &t, bool lit, uint32_t light)
{
   return lit ? perspective<uint16_t, true>(d, n, p, c, dc, t, light)
              : perspective<uint16_t, false>(d, n, p, c, dc, t, light);
}

int perspective_span32_avx2(uint32_t *d, int n, perspective_state &p, uint32_t c, uint32_t dc,
                            const packed_texture &t, bool lit, uint32_t light)
{
   return lit ? perspective<uint32_t, true>(d, n, p, c, dc, t, light)
              : perspective<uint32_t, false>(d, n, p, c, dc, t, light);
}

}   // namespace tubefx
