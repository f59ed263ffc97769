// SSE2 bodies of splats16 and splats32: the four pixels of a block in one
// register, lanes top-left, top-right, bottom-left, bottom-right, each blended
// toward the colour by its weight exactly as splat16 / splat32 blend it.
// Built for the x86-64 baseline, intrinsics only.
//
// The four pixels of one block are distinct, so the order in which splat16
// rewrites them does not matter within a block; blocks are done one after
// another, so a splat sees what the splats before it wrote.
#include <emmintrin.h>

#include <cstring>

#include "batch.h"

namespace tubefx {

namespace {

// The low 32 bits of a * b per lane (SSE2 multiplies two lanes at a time).
inline __m128i mul32(__m128i a, __m128i b)
{
   const __m128i even = _mm_mul_epu32(a, b);
   const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
   return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// The four weights ((M - fx) or fx) * ((M - fy) or fy) >> s of the splat
// table in the lanes' order, M = top - 1: M - f is (~f) + top.  The products
// stay below 2^16, so a 16-bit multiplication gives them whole.  They never
// exceed 30 (254), where scale5 (scale8) leaves a weight as it is.
inline __m128i weights(uint32_t fx, uint32_t fy, int top, int s)
{
   const __m128i ax =
      _mm_add_epi32(_mm_xor_si128(_mm_set1_epi32(static_cast<int>(fx)), _mm_setr_epi32(-1, 0, -1, 0)),
                    _mm_setr_epi32(top, 0, top, 0));
   const __m128i ay =
      _mm_add_epi32(_mm_xor_si128(_mm_set1_epi32(static_cast<int>(fy)), _mm_setr_epi32(-1, -1, 0, 0)),
                    _mm_setr_epi32(top, top, 0, 0));
   return _mm_srl_epi32(_mm_mullo_epi16(ax, ay), _mm_cvtsi32_si128(s));
}

}   // namespace

void splat_blocks16_sse2(const splat_block *blocks, int n, uint32_t colour)
{
   const __m128i spread_mask = _mm_set1_epi32(0x07E0F81F);
   uint32_t c = colour & 0xFFFFu;
   const __m128i sc = _mm_set1_epi32(static_cast<int>((c | c << 16) & 0x07E0F81Fu));
   for (int i = 0; i < n; i++) {
      const splat_block &b = blocks[i];
      int top, bottom;   // two 5-6-5 pixels each
      std::memcpy(&top, b.top, 4);
      std::memcpy(&bottom, b.bottom, 4);
      const __m128i v = _mm_unpacklo_epi16(
         _mm_unpacklo_epi32(_mm_cvtsi32_si128(top), _mm_cvtsi32_si128(bottom)), _mm_setzero_si128());
      // r = sa + trunc_shift((sc - sa) * s, 5) on spread forms, then pack16.
      const __m128i sa = _mm_and_si128(_mm_or_si128(v, _mm_slli_epi32(v, 16)), spread_mask);
      const __m128i p = mul32(_mm_sub_epi32(sc, sa), weights(b.fx, b.fy, 32, 5));
      const __m128i q = _mm_srai_epi32(_mm_add_epi32(p, _mm_srli_epi32(_mm_srai_epi32(p, 31), 27)), 5);
      const __m128i r = _mm_add_epi32(sa, q);
      const __m128i px = _mm_or_si128(_mm_and_si128(r, _mm_set1_epi32(0xF81F)),
                                      _mm_and_si128(_mm_srli_epi32(r, 16), _mm_set1_epi32(0x07E0)));
      // Lanes of 0..0xFFFF to 16 bits: signed saturation is exact after - 0x8000.
      const __m128i w = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(px, _mm_set1_epi32(0x8000)), px),
                                      _mm_set1_epi16(static_cast<short>(0x8000)));
      top = _mm_cvtsi128_si32(w);
      bottom = _mm_cvtsi128_si32(_mm_srli_epi64(w, 32));
      std::memcpy(b.top, &top, 4);
      std::memcpy(b.bottom, &bottom, 4);
   }
}

void splat_blocks32_sse2(const splat_block *blocks, int n, uint32_t colour)
{
   const __m128i m_rb = _mm_set1_epi32(0x00FF00FF);
   const __m128i m_g = _mm_set1_epi32(0x0000FF00);
   const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
   const __m128i c_rb = _mm_and_si128(c, m_rb), c_g = _mm_and_si128(c, m_g);
   for (int i = 0; i < n; i++) {
      const splat_block &b = blocks[i];
      const __m128i a = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(b.top)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b.bottom)));
      const __m128i s = weights(b.fx, b.fy, 256, 8);
      // Each lane (a + trunc_shift((lane(c) - lane(a)) * s, 8)) & lane; the
      // green product is a multiple of 256, so its shift needs no rounding.
      const __m128i p1 = mul32(_mm_sub_epi32(c_rb, _mm_and_si128(a, m_rb)), s);
      const __m128i p2 = mul32(_mm_sub_epi32(c_g, _mm_and_si128(a, m_g)), s);
      const __m128i q1 = _mm_srai_epi32(_mm_add_epi32(p1, _mm_srli_epi32(_mm_srai_epi32(p1, 31), 24)), 8);
      const __m128i q2 = _mm_srai_epi32(p2, 8);
      const __m128i r =
         _mm_or_si128(_mm_and_si128(_mm_add_epi32(a, q1), m_rb), _mm_and_si128(_mm_add_epi32(a, q2), m_g));
      _mm_storel_epi64(reinterpret_cast<__m128i *>(b.top), r);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(b.bottom), _mm_unpackhi_epi64(r, r));
   }
}

}   // namespace tubefx
