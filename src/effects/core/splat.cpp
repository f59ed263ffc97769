// Sub-pixel splats: one, or many in one call.
#include <tubefx/core.h>

#include "base/batch.h"
#include "core/checked.h"
#include "core/core_private.h"
#include "core/splat.h"
#include "simd/simd.h"

namespace tubefx {

int core_splat16(const picture &p, const clip_rect &c, float x, float y, uint16_t colour)
{
   return splat_at<uint16_t>(p, c, x, y, spread16(colour));
}

int core_splat32(const picture &p, const clip_rect &c, float x, float y, uint32_t colour)
{
   return splat_at<uint32_t>(p, c, x, y, colour);
}

namespace {

// The batches take the splats a chunk at a time: the blocks of the next chunk
// are found and their rows prefetched while the blocks of this one are
// blended, so the cache misses of a chunk overlap.
const int chunk = 32;

// The blocks of the splats `from` to `to` - 1 that pass the clip test, in
// order, with their rows prefetched; returns how many.
int find_blocks(const picture &p, const clip_rect &c, const float *xy, int from, int to, size_t pixel_bytes,
                float scale, uint32_t mask, splat_block *blocks)
{
   int k = 0;
   for (int i = from; i < to; i++) {
      const float x = xy[2 * static_cast<size_t>(i)], y = xy[2 * static_cast<size_t>(i) + 1];
      const int ix = trunc_clip(x), iy = trunc_clip(y);
      if (block_outside(c, ix, iy))
         continue;
      splat_block &b = blocks[k++];
      b.top = row_bytes(p, iy) + static_cast<size_t>(ix) * pixel_bytes;
      b.bottom = row_bytes(p, iy + 1) + static_cast<size_t>(ix) * pixel_bytes;
      b.fx = fraction(x, scale, mask);
      b.fy = fraction(y, scale, mask);
      __builtin_prefetch(b.top, 1);
      __builtin_prefetch(b.bottom, 1);
   }
   return k;
}

// Blends the blocks in order: the path's kernel, or blend_block.
template <class T>
void blend_blocks(const splat_block *blocks, int n, uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   if (wide ? splat_blocks32_simd(blocks, n, colour) : splat_blocks16_simd(blocks, n, colour))
      return;
   const uint32_t mc = mixed_colour<T>(colour);
   for (int i = 0; i < n; i++)
      blend_block(reinterpret_cast<T *>(blocks[i].top), reinterpret_cast<T *>(blocks[i].bottom), blocks[i].fx,
                  blocks[i].fy, mc);
}

// splats16 or splats32: the splats in order, returning how many the clip
// test dropped.
template <class T>
int splat_chunks(const picture &p, const clip_rect &c, const float *xy, int n, uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   splat_block blocks[2][chunk];
   int found[2] = {0, 0}, dropped = 0;
   const size_t pixel_bytes = wide ? 4 : 2;
   const float scale = wide ? 256.0f : 32.0f;
   const uint32_t mask = wide ? 255 : 31;
   const auto find = [&](int from, int slot) {
      const int to = n - from > chunk ? from + chunk : n;
      found[slot] = find_blocks(p, c, xy, from, to, pixel_bytes, scale, mask, blocks[slot]);
      dropped += to - from - found[slot];
   };
   if (n <= 0)
      return 0;
   find(0, 0);
   for (int from = 0, slot = 0;; from += chunk, slot ^= 1) {
      const bool last = n - from <= chunk;
      if (!last)
         find(from + chunk, slot ^ 1);
      blend_blocks<T>(blocks[slot], found[slot], colour);
      if (last)
         return dropped;
   }
}

}   // namespace

int core_splats16(const picture &p, const clip_rect &c, const float *xy, int n, uint16_t colour)
{
   return splat_chunks<uint16_t>(p, c, xy, n, colour);
}

int core_splats32(const picture &p, const clip_rect &c, const float *xy, int n, uint32_t colour)
{
   return splat_chunks<uint32_t>(p, c, xy, n, colour);
}

}   // namespace tubefx

using namespace tubefx;

int tubefx_splat16(const tubefx_view *view, const tubefx_rect *clip, float x, float y, uint16_t colour)
{
   CHECK_VIEW(view, 16);
   CHECK_CLIP(view, clip);
   return splat_at<uint16_t>(picture_of(view), clip_of(view, clip), x, y, spread16(colour));
}

int tubefx_splat32(const tubefx_view *view, const tubefx_rect *clip, float x, float y, uint32_t colour)
{
   CHECK_VIEW(view, 32);
   CHECK_CLIP(view, clip);
   return splat_at<uint32_t>(picture_of(view), clip_of(view, clip), x, y, colour);
}

int tubefx_splats16(const tubefx_view *view, const tubefx_rect *clip, const float *xy, int n, uint16_t colour)
{
   CHECK_VIEW(view, 16);
   CHECK_CLIP(view, clip);
   CHECK_ARRAY(xy, n);
   return splat_chunks<uint16_t>(picture_of(view), clip_of(view, clip), xy, n, colour);
}

int tubefx_splats32(const tubefx_view *view, const tubefx_rect *clip, const float *xy, int n, uint32_t colour)
{
   CHECK_VIEW(view, 32);
   CHECK_CLIP(view, clip);
   CHECK_ARRAY(xy, n);
   return splat_chunks<uint32_t>(picture_of(view), clip_of(view, clip), xy, n, colour);
}
