// AVX2 bodies of the triangles' affine spans: eight pixels a vector, the
// texels gathered.  This file alone is built with -mavx2; triangle.cpp calls
// it only on the AVX2 and AVX-512 paths.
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

#include "triangle.h"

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

template <bool Lit>
int affine16(uint16_t *d, int n, const affine_start &s, const packed_texture &t, uint32_t light)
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
   const __m256i last = _mm256_set1_epi32(static_cast<int>(t.count - 1));
   const __m256i low16 = _mm256_set1_epi32(0xFFFF), spread_mask = _mm256_set1_epi32(0x07E0F81F);
   const uint32_t l = light & 0xFFFF;
   const __m256i y = _mm256_set1_epi32(static_cast<int>((l | l << 16) & 0x07E0F81Fu));
   const int *base = static_cast<const int *>(t.base);
   int done = 0;
   for (; done + 8 <= n; done += 8) {
      const __m256i i = texel_index(u, v, v_shift, v_mask, u_mask);
      // Each texel as one half of the 32-bit word that starts at it, or, for
      // the texture's last texel, that ends with it: no word reaches past
      // the texture.
      const __m256i at_end = _mm256_cmpeq_epi32(i, last);
      const __m256i offset =
         _mm256_sub_epi32(_mm256_add_epi32(i, i), _mm256_and_si256(at_end, _mm256_set1_epi32(2)));
      const __m256i word = _mm256_i32gather_epi32(base, offset, 1);
      __m256i p =
         _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(at_end, _mm256_set1_epi32(16))), low16);
      if constexpr (Lit) {
         const __m256i k =
            _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(c, 16), _mm256_set1_epi32(1)), 3);
         const __m256i x = _mm256_and_si256(_mm256_or_si256(p, _mm256_slli_epi32(p, 16)), spread_mask);
         const __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(x, y), k), 5);
         const __m256i r = _mm256_and_si256(_mm256_add_epi32(y, q), spread_mask);
         p = _mm256_and_si256(_mm256_or_si256(r, _mm256_srli_epi32(r, 16)), low16);
         c = _mm256_add_epi32(c, c_step);
      }
      // Eight 32-bit lanes to eight 16-bit pixels, in order.
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d + done), _mm256_castsi256_si128(packed));
      u = _mm256_add_epi32(u, u_step);
      v = _mm256_add_epi32(v, v_step);
   }
   return done;
}

template <bool Lit>
int affine32(uint32_t *d, int n, const affine_start &s, const packed_texture &t, uint32_t light)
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
   const __m256i rb_mask = _mm256_set1_epi32(0xFF00FF), g_mask = _mm256_set1_epi32(0xFF00);
   const __m256i y = _mm256_set1_epi32(static_cast<int>(light));
   const __m256i y_rb = _mm256_and_si256(y, rb_mask), y_g = _mm256_and_si256(y, g_mask);
   const int *base = static_cast<const int *>(t.base);
   int done = 0;
   for (; done + 8 <= n; done += 8) {
      const __m256i i = texel_index(u, v, v_shift, v_mask, u_mask);
      __m256i p = _mm256_i32gather_epi32(base, i, 4);
      if constexpr (Lit) {
         const __m256i level = _mm256_srai_epi32(c, 16);
         const __m256i k = _mm256_andnot_si256(_mm256_cmpeq_epi32(level, _mm256_setzero_si256()),
                                               _mm256_add_epi32(level, _mm256_set1_epi32(1)));
         const __m256i prb = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(p, rb_mask), y_rb), k);
         const __m256i pg = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(p, g_mask), y_g), k);
         const __m256i rb = _mm256_and_si256(_mm256_add_epi32(y, _mm256_srli_epi32(prb, 8)), rb_mask);
         const __m256i g = _mm256_and_si256(_mm256_add_epi32(y_g, _mm256_srli_epi32(pg, 8)), g_mask);
         p = _mm256_or_si256(rb, g);
         c = _mm256_add_epi32(c, c_step);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + done), p);
      u = _mm256_add_epi32(u, u_step);
      v = _mm256_add_epi32(v, v_step);
   }
   return done;
}

}   // namespace

int affine_span16_avx2(uint16_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light)
{
   return lit ? affine16<true>(d, n, s, t, light) : affine16<false>(d, n, s, t, light);
}

int affine_span32_avx2(uint32_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light)
{
   return lit ? affine32<true>(d, n, s, t, light) : affine32<false>(d, n, s, t, light);
}

}   // namespace tubefx
