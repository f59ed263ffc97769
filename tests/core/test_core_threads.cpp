// The routines at once from several threads, each on its own band of rows
// of one destination buffer (the sources shared, only read): every band is
// what the single-threaded reference gives it, on every SIMD path.
#include "core_support.h"

#include "simd/simd.h"

#include <cmath>
#include <thread>

namespace {

// The canvas is 8 x 23 = 184 rows high. 203 is no multiple of 4, 8 or 16, so a loop that takes
// pixels in such groups has a tail to finish in every row.
const int thread_count = 8, band_rows = 23, width = 203, rounds = 6;

// What one thread does to its band, round after round.
struct band_work {
   // Drawn in full before any thread starts, then only read, so the reference and the library get
   // the same parameters for each round.
   int weight[rounds], level[rounds], corners[rounds][4];
   uint32_t colour[rounds];
};

band_work random_work(rng_t &rng, int depth)
{
   band_work k;
   for (int r = 0; r < rounds; r++) {
      // The 16-bit blend weighs in 0..31 and the 32-bit one in 0..255, hence the range by depth.
      // Corners go to 256 at both depths, and ref_band scales them down to these ranges.
      k.weight[r] = biased_int(rng, 0, depth == 16 ? 31 : 255);
      k.level[r] = biased_int(rng, 0, 255);
      for (int &c : k.corners[r])
         c = biased_int(rng, 0, 256);
      k.colour[r] = depth == 16 ? biased16(rng) : biased32(rng);
   }
   return k;
}

// Band i is the full width and rows i * 23 to i * 23 + 22, so band 2 is rows 46..68. Neighbouring
// bands share no row, which is what lets the threads write without a lock.
tubefx_view band(const tubefx_view &v, int i)
{
   const tubefx_rect rows = {0, i * band_rows, v.w, band_rows};
   return tubefx_sub_view(&v, &rows);
}

// The library: a mix with the shared source, a tint in place, a corner fade
// with the shared source, a smear, each round.
void run_band(int depth, const tubefx_view &dst, const tubefx_view &src, const band_work &k)
{
   // Each step works in place on what the step before left, and each round on the round before.
   // The order must stay that of ref_band, or the results no longer compare.
   for (int r = 0; r < rounds; r++) {
      const int *c = k.corners[r];
      if (depth == 16) {
         tubefx_mix16(&dst, &dst, &src, k.weight[r]);
         tubefx_tint16(&dst, &dst, uint16_t(k.colour[r]), k.level[r]);
         tubefx_corner_fade16(&dst, &dst, &src, c[0], c[1], c[2], c[3]);
         tubefx_smear_rows16(&dst, k.level[r]);
      } else {
         tubefx_mix32(&dst, &dst, &src, k.weight[r]);
         tubefx_tint32(&dst, &dst, k.colour[r], k.level[r]);
         tubefx_corner_fade32(&dst, &dst, &src, c[0], c[1], c[2], c[3]);
         tubefx_smear_rows32(&dst, k.level[r]);
      }
   }
}

uint32_t blend(int depth, uint32_t a, uint32_t b, int weight)
{
   return depth == 16 ? ref_blend16(a, b, weight) : ref_blend32(a, b, weight);
}

// The same from the per-channel blends, one band at a time.
void ref_band(int depth, const tubefx_view &dst, const tubefx_view &src, const band_work &k)
{
   // The height is that of the band, so the corner fade below runs over 23 rows and not over the
   // whole canvas.
   const int w = dst.w, h = dst.h;
   for (int r = 0; r < rounds; r++) {
      const int level = k.level[r] & 255;
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++) {
            // Mix and tint can share one pass because both look at a single position only. The
            // fade and the smear need passes of their own: the smear reads the left neighbour
            // after its fade.
            uint32_t p = blend(depth, view_px(dst, x, y), view_px(src, x, y), k.weight[r]);
            // The 16-bit blend takes the colour first and weighs the pixel, so the level is turned
            // round: level 100 gives 31 - 12 = 19, and 255 gives 0, the colour alone. The 32-bit
            // blend takes the level as it is.
            p = depth == 16 ? ref_blend16(k.colour[r], p, 31 - level / 8) : ref_blend32(p, k.colour[r], level);
            set_view_px(dst, x, y, p);
         }
      // The scale turns a corner of 0..256 into 16.16 fixed point just short of the next whole
      // weight: 256 * 8191.875 = 2097120, which shifts down to 31, and 256 * 65535 = 16776960,
      // which shifts down to 255. A corner of 256 therefore stays within the blend's range.
      const double s = depth == 16 ? 8191.875 : 65535.0;
      // The corners go clockwise from the top left: c[0] top left, c[1] top right, c[2] bottom
      // right, c[3] bottom left.
      const int *c = k.corners[r];
      uint32_t left = uint32_t(int32_t(std::trunc(c[0] * s))), right = uint32_t(int32_t(std::trunc(c[1] * s)));
      // Dividing by h and not h - 1 means the last row stops short of the bottom corners. From 0
      // to 256 at 32 bits over 23 rows the step is 729433, so row 22 starts at 16047526, a weight
      // of 244.
      const uint32_t left_step = uint32_t(int32_t(std::trunc(double(c[3] - c[0]) * (s / h))));
      const uint32_t right_step = uint32_t(int32_t(std::trunc(double(c[2] - c[1]) * (s / h))));
      for (int y = 0; y < h; y++) {
         // The difference is taken back to signed before the division, so a fade falling to the
         // right gets a negative step, truncated toward zero. Held as unsigned, it is added with
         // wraparound, which is defined, and the sum comes out right again.
         const uint32_t step = uint32_t(int32_t(right - left) / w);
         uint32_t v = left;
         for (int x = 0; x < w; x++, v += step)
            set_view_px(dst, x, y, blend(depth, view_px(dst, x, y), view_px(src, x, y), int32_t(v) >> 16));
         left += left_step;
         right += right_step;
      }
      // Left to right matters: the pixel before has already been smeared, so its colour carries on
      // along the row. Column 0 has no left neighbour and stays as the fade left it.
      for (int y = 0; y < h; y++)
         for (int x = 1; x < w; x++) {
            const uint32_t p = view_px(dst, x, y), before = view_px(dst, x - 1, y);
            if (depth == 16)
               set_view_px(dst, x, y, ref_blend16(before, p, 31 - level / 8));
            else if (level != 0)
               set_view_px(dst, x, y, ref_blend32(p, before, level));
         }
   }
}

// For each path and shape, the reference runs band by band on a copy of the destination, then the
// library runs on the original from all threads, and the two are compared after the joins.
void check_bands(int depth)
{
   if (no_threads)
      GTEST_SKIP() << no_threads;
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int shape : {shape_padded, shape_bottom_up, shape_tight}) {
         SCOPED_TRACE(std::string(simd_name(path)) + ", " + shape_name(shape));
         canvas dst = make_canvas(depth, width, thread_count * band_rows, shape, rng);
         canvas src = make_canvas(depth, width, thread_count * band_rows, shape_offset, rng);
         // Copied while the destination still holds its starting pixels, so both sides begin
         // alike. want_view points into this copy, which has to outlive it.
         guarded_buffer want = dst.buf;
         const tubefx_view want_view = same_place(dst.view, dst.buf, want);
         band_work work[thread_count];
         for (band_work &k : work)
            k = random_work(rng, depth);
         for (int i = 0; i < thread_count; i++)
            ref_band(depth, band(want_view, i), band(src.view, i), work[i]);
         start_line start{thread_count};
         std::vector<std::thread> threads;
         // The index is captured by value because the loop variable changes while the threads run.
         // The rest goes by reference and stays alive until the joins.
         for (int i = 0; i < thread_count; i++)
            threads.emplace_back([&, i] {
               arrive_and_wait(start);
               run_band(depth, band(dst.view, i), band(src.view, i), work[i]);
            });
         // Every thread is joined before the first assertion: a failed ASSERT returns from the
         // function, and destroying a thread that is still joinable ends the program.
         for (std::thread &t : threads)
            t.join();
         for (int i = 0; i < thread_count; i++)
            ASSERT_TRUE(same_pixels(view_pixels(band(dst.view, i)), view_pixels(band(want_view, i)), width))
               << "band " << i;
         ASSERT_TRUE(untouched_outside(dst));
         ASSERT_TRUE(untouched_outside(src.buf, {}));
      }
   }
}

TEST(core_threads, bands16_at_once_are_the_reference)
{
   check_bands(16);
}

TEST(core_threads, bands32_at_once_are_the_reference)
{
   check_bands(32);
}

// Splats and lines at once, each thread within its own band as the clip
// rectangle, while all of them sample the shared source: the same as one
// thread doing them in turn.
TEST(core_threads, splats_lines_and_samples_at_once)
{
   if (no_threads)
      GTEST_SKIP() << no_threads;
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      SCOPED_TRACE(simd_name(path));
      for (int depth : {16, 32}) {
         canvas dst = make_canvas(depth, width, thread_count * band_rows, shape_padded, rng);
         canvas src = make_canvas(depth, 64, 64, shape_bottom_up, rng);
         guarded_buffer alone = dst.buf;
         const tubefx_view alone_view = same_place(dst.view, dst.buf, alone);
         std::vector<std::vector<float>> xy(thread_count), xs(thread_count), ys(thread_count);
         for (int i = 0; i < thread_count; i++)
            for (int k = 0; k < 400; k++) {
               // Points lie on a grid of 1/256 pixel, x in 0 up to 203 and y within the thread's
               // own band. What a splat or line covers beyond the band's edge is left to the clip.
               xy[size_t(i)].push_back(float(rng() % (width * 256)) / 256.0f);
               xy[size_t(i)].push_back(float(i * band_rows) + float(rng() % (band_rows * 256)) / 256.0f);
               // Sample positions run from about -195 to 195, some three times the 64-pixel source
               // in each direction, so the wrapping is used on both sides of zero.
               xs[size_t(i)].push_back(float(int(rng() % 100000) - 50000) / 256.0f);
               ys[size_t(i)].push_back(float(int(rng() % 100000) - 50000) / 256.0f);
            }
         // Used for both the reference and the threads. It writes only to v within the clip and to
         // the caller's own samples; the points, positions and source are shared and just read.
         auto work = [&](const tubefx_view &v, int i, std::vector<uint32_t> &samples) {
            const tubefx_rect clip = {0, i * band_rows, v.w, band_rows};
            const std::vector<float> &p = xy[size_t(i)];
            const int n = int(p.size() / 2);
            // Each thread has its own colour, so a pixel from the wrong thread shows: thread 1
            // gets 0x00EFDFCF. Even for thread 7 no byte borrows from the next. The lines use the
            // complement.
            uint32_t colour = 0x00FFFFFF - uint32_t(i) * 0x00102030;
            int refused = 0;
            if (depth == 16) {
               refused += tubefx_splats16(&v, &clip, p.data(), n, uint16_t(colour));
               // A line joins two neighbouring points, and a step of 40 floats skips 20 points:
               // 800 floats give 20 lines.
               for (size_t k = 0; k + 3 < p.size(); k += 40)
                  refused += tubefx_aa_line16(&v, &clip, p[k], p[k + 1], p[k + 2], p[k + 3], uint16_t(~colour));
               std::vector<uint16_t> out(xs[size_t(i)].size());
               tubefx_sample_wrap_row16(&src.view, xs[size_t(i)].data(), ys[size_t(i)].data(), int(out.size()),
                                        out.data());
               samples.assign(out.begin(), out.end());
            } else {
               refused += tubefx_splats32(&v, &clip, p.data(), n, colour);
               for (size_t k = 0; k + 3 < p.size(); k += 40)
                  refused += tubefx_aa_line32(&v, &clip, p[k], p[k + 1], p[k + 2], p[k + 3], ~colour);
               samples.resize(xs[size_t(i)].size());
               tubefx_sample_wrap_row32(&src.view, xs[size_t(i)].data(), ys[size_t(i)].data(), int(samples.size()),
                                        samples.data());
            }
            // The sum of the calls' return values travels as one more sample, so the comparison at
            // the end covers it too.
            samples.push_back(uint32_t(refused));
         };
         // Both outer vectors have their full size before the threads start, so each thread
         // changes only its own inner vector and nothing moves under the others.
         std::vector<std::vector<uint32_t>> want(thread_count), got(thread_count);
         for (int i = 0; i < thread_count; i++)
            work(alone_view, i, want[size_t(i)]);
         start_line start{thread_count};
         std::vector<std::thread> threads;
         for (int i = 0; i < thread_count; i++)
            threads.emplace_back([&, i] {
               arrive_and_wait(start);
               work(dst.view, i, got[size_t(i)]);
            });
         for (std::thread &t : threads)
            t.join();
         // Compares all words of the buffers and not just the pixels, so a stray write beside the
         // view fails here as well.
         ASSERT_TRUE(dst.buf.words == alone.words) << depth << "-bit: the bands differ from one thread's";
         for (int i = 0; i < thread_count; i++)
            ASSERT_TRUE(got[size_t(i)] == want[size_t(i)]) << depth << "-bit: the samples of thread " << i;
         ASSERT_TRUE(untouched_outside(src.buf, {}));
      }
   }
}

}   // namespace
