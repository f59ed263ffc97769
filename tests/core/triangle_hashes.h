// Records of the triangles' pixels as Allegro 4.4's triangle3d_f gives them
// on amd64: hashes of random cases (triangle_cases.h) and of one frame of
// the demo, drawn from its vertices as update_tube gives them there.
// tests/test_triangle.cpp checks every record against the library;
// test_core_triangle holds the core to them on every CPU.
// TUBEFX_PRINT_HASHES=1 test_core_triangle prints the hashes again.
#ifndef TUBEFX_TRIANGLE_HASHES_H
#define TUBEFX_TRIANGLE_HASHES_H

#include <cstdint>

#include <tubefx/core.h>

// The FNV-1a hash (triangle_cases.h) of the pixels of `cases` cases, one
// after another, from the seeds first_seed, first_seed + 1, ...; case i
// with its vertices in order vertex_orders[i % 6].
struct recorded_hash {
   // Neither value is drawn from the seed: random_triangle_case takes both as arguments. The depth
   // still shapes the case, since light_of packs the light as 5-6-5 bits for 16 and as 8-8-8 for
   // 32, and case_pixel draws one more number for each 32-bit pixel.
   int depth, type;
   // A seed stands for one whole case. With first_seed 1000, case 7 comes from seed 1007 and takes
   // its vertices in order vertex_orders[1], which is {1, 2, 0}.
   uint64_t first_seed;
   // The count is part of the record, because a hash over fewer or more cases is a different
   // number. 120 is a multiple of 6, so each vertex order gets 20 cases.
   int cases;
   // One value covers the whole run, so a mismatch tells that some case differs but not which.
   // fnv1a works on bytes in sequence, so the order of the cases and the width in which pixels are
   // hashed matter as much as their colours.
   uint64_t hash;
};

// One row for each pairing of the two depths with the four types. The first seeds lie 1000 apart
// and a row uses 120 of them (1000 to 1119 in the first), so no two rows share a seed. Adding,
// dropping or reordering a draw in random_triangle_case or case_pixel changes the cases behind
// these seeds, and the hashes no longer apply.
inline constexpr recorded_hash recorded_triangle_hashes[] = {
   {16, TUBEFX_PTEX, 1000, 120, 0x3CA9E0009AFC9A23ull},
   {16, TUBEFX_ATEX, 2000, 120, 0x12A21A2DE8067C16ull},
   {16, TUBEFX_PTEX_LIT, 3000, 120, 0x40E0DAF599C97AC4ull},
   {16, TUBEFX_ATEX_LIT, 4000, 120, 0x0CFD90D6204A4278ull},
   {32, TUBEFX_PTEX, 5000, 120, 0x5889A8433B72C7B2ull},
   {32, TUBEFX_ATEX, 6000, 120, 0x7F358DB2DA5FFD44ull},
   {32, TUBEFX_PTEX_LIT, 7000, 120, 0xBABD7D1CCFD2BD0Eull},
   {32, TUBEFX_ATEX_LIT, 8000, 120, 0x472107AC166D5768ull},
};

// The demo's frame: its vertices and box at frame 500 (update_tube called
// 500 times from the start), drawn as draw_tube draws them onto a 320x200
// view and with a 512x512 texture, both of pixels from the seed, the view's
// first.
struct recorded_box {
   // Two corners, not a corner and a size as in tubefx_rect.
   int min_x, min_y, max_x, max_y;
};
// The frame number, the box, the vertices and the two hashes form one record; changing the number
// alone leaves the others describing frame 500.
inline constexpr int recorded_tube_frame = 500;
// View and texture share one run of the generator, so filling the texture first would change the
// pixels of both.
inline constexpr uint64_t recorded_tube_pixel_seed = 23;
// clang-format off
inline constexpr recorded_box recorded_tube_box = {148, 81, 186, 114};
// The first index runs along the tube, the second around a ring. Within a ring z, u and c are
// constant: z goes from 180 to 2805 in steps of 375, u from 1760 to 2656 in steps of 128. As u
// exceeds the texture's 512 columns, it wraps: 1760 falls on column 224. The nearest ring spans x
// from about -85 to 455, so drawing also exercises the clip. The last ring gives the box above
// with fractions dropped: x 148.1 to 186.05, y 81.4 to 114.8. Hexadecimal floats keep each bit;
// rounded decimals could move an edge and change the hashes.
inline constexpr tubefx_vertex recorded_tube_vertices[8][8] = {
   {
      {-0x1.53cb04p+6f, 0x1.f8d7bep+7f, 0x1.68p+7f, 0x1.b8p+10f, 0x0p+0f, 88},
      {0x1.b50e14p+6f, 0x1.683278p+8f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.24p+7f, 88},
      {0x1.4d31dcp+8f, 0x1.3b8fcp+8f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.24p+8f, 88},
      {0x1.c7ad2p+8f, 0x1.2151dep+7f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.b6p+8f, 88},
      {0x1.94f6dap+8f, -0x1.a33628p+5f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.248p+9f, 88},
      {0x1.a586eap+7f, -0x1.4062d8p+7f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.6d8p+9f, 88},
      {-0x1.a5826p+3f, -0x1.ce4d64p+6f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.b68p+9f, 88},
      {-0x1.0f57d4p+7f, 0x1.ba8728p+5f, 0x1.68p+7f, 0x1.b8p+10f, 0x1.ff8p+9f, 88},
   },
   {
      {0x1.67583ap+4f, 0x1.49b64ep+7f, 0x1.158p+9f, 0x1.d8p+10f, 0x0p+0f, 166},
      {0x1.55c97p+6f, 0x1.8f9eeap+7f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.24p+7f, 166},
      {0x1.3c255ep+7f, 0x1.72aafcp+7f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.24p+8f, 166},
      {0x1.8b97ecp+7f, 0x1.03d014p+7f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.b6p+8f, 166},
      {0x1.6ab2fcp+7f, 0x1.07fa7ep+6f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.248p+9f, 166},
      {0x1.d97654p+6f, 0x1.f0901cp+4f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.6d8p+9f, 166},
      {0x1.6de6fp+5f, 0x1.6c0bb2p+5f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.b68p+9f, 166},
      {0x1.808706p+2f, 0x1.93b854p+6f, 0x1.158p+9f, 0x1.d8p+10f, 0x1.ff8p+9f, 166},
   },
   {
      {0x1.9b7aecp+5f, 0x1.23781ep+7f, 0x1.d1p+9f, 0x1.f8p+10f, 0x0p+0f, 230},
      {0x1.641906p+6f, 0x1.4d305ap+7f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.24p+7f, 230},
      {0x1.08bb5ap+7f, 0x1.3be91ap+7f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.24p+8f, 230},
      {0x1.3824ep+7f, 0x1.f38298p+6f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.b6p+8f, 230},
      {0x1.24837cp+7f, 0x1.5af25p+6f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.248p+9f, 230},
      {0x1.b2ada2p+6f, 0x1.077eb6p+6f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.6d8p+9f, 230},
      {0x1.054f04p+6f, 0x1.2a099cp+6f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.b68p+9f, 230},
      {0x1.4cf0dep+5f, 0x1.ae5736p+6f, 0x1.d1p+9f, 0x1.f8p+10f, 0x1.ff8p+9f, 230},
   },
   {
      {0x1.2833p+6f, 0x1.0dbdbap+7f, 0x1.464p+10f, 0x1.0cp+11f, 0x0p+0f, 255},
      {0x1.9359c4p+6f, 0x1.2b78eep+7f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.24p+7f, 255},
      {0x1.07730cp+7f, 0x1.1f28bcp+7f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.24p+8f, 255},
      {0x1.293cc6p+7f, 0x1.e00714p+6f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.b6p+8f, 255},
      {0x1.1b3f76p+7f, 0x1.734ddep+6f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.248p+9f, 255},
      {0x1.cb59bcp+6f, 0x1.37d53cp+6f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.6d8p+9f, 255},
      {0x1.4fcccp+6f, 0x1.50731p+6f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.b68p+9f, 255},
      {0x1.0c36c4p+6f, 0x1.aebc06p+6f, 0x1.464p+10f, 0x1.0cp+11f, 0x1.ff8p+9f, 255},
   },
   {
      {0x1.808ca6p+6f, 0x1.f94428p+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x0p+0f, 230},
      {0x1.d3c87ap+6f, 0x1.13ba5ap+7f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.24p+7f, 230},
      {0x1.19e074p+7f, 0x1.0a29c4p+7f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.24p+8f, 230},
      {0x1.341f7p+7f, 0x1.cb153p+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.b6p+8f, 230},
      {0x1.294186p+7f, 0x1.76a0bep+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.248p+9f, 230},
      {0x1.ff4874p+6f, 0x1.486e76p+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.6d8p+9f, 230},
      {0x1.9f4f82p+6f, 0x1.5b8da4p+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.b68p+9f, 230},
      {0x1.6acf92p+6f, 0x1.a4cae2p+6f, 0x1.a4p+10f, 0x1.1cp+11f, 0x1.ff8p+9f, 230},
   },
   {
      {0x1.d5b43cp+6f, 0x1.dbd3aap+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x0p+0f, 166},
      {0x1.0cdfe4p+7f, 0x1.00cb38p+7f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.24p+7f, 166},
      {0x1.341a76p+7f, 0x1.f1f2eap+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.24p+8f, 166},
      {0x1.498f5ap+7f, 0x1.b6122ap+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.b6p+8f, 166},
      {0x1.40ad16p+7f, 0x1.71070ep+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.248p+9f, 166},
      {0x1.1ea7d2p+7f, 0x1.4b42dcp+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.6d8p+9f, 166},
      {0x1.eeda14p+6f, 0x1.5ae4cp+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.b68p+9f, 166},
      {0x1.c3eebp+6f, 0x1.96c49ap+6f, 0x1.00ep+11f, 0x1.2cp+11f, 0x1.ff8p+9f, 166},
   },
   {
      {0x1.10b91ap+7f, 0x1.c2fedcp+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x0p+0f, 88},
      {0x1.2d7ec6p+7f, 0x1.e2eddap+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.24p+7f, 88},
      {0x1.4eab9p+7f, 0x1.d5b428p+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.24p+8f, 88},
      {0x1.60d0cap+7f, 0x1.a310f4p+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.b6p+8f, 88},
      {0x1.594d7ep+7f, 0x1.68ad7cp+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.248p+9f, 88},
      {0x1.3c884p+7f, 0x1.48bd4ap+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.6d8p+9f, 88},
      {0x1.1b5b48p+7f, 0x1.55f59cp+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.b68p+9f, 88},
      {0x1.09356p+7f, 0x1.88980ep+6f, 0x1.2fcp+11f, 0x1.3cp+11f, 0x1.ff8p+9f, 88},
   },
   {
      {0x1.2eb752p+7f, 0x1.af9c3ap+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x0p+0f, 24},
      {0x1.47a446p+7f, 0x1.cb464ep+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.24p+7f, 24},
      {0x1.6461aap+7f, 0x1.bfd13ep+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.24p+8f, 24},
      {0x1.7419dep+7f, 0x1.93f316p+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.b6p+8f, 24},
      {0x1.6d97b2p+7f, 0x1.615df2p+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.248p+9f, 24},
      {0x1.54ab1cp+7f, 0x1.45b2d4p+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.6d8p+9f, 24},
      {0x1.37ed9p+7f, 0x1.5126b2p+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.b68p+9f, 24},
      {0x1.2834c6p+7f, 0x1.7d043p+6f, 0x1.5eap+11f, 0x1.4cp+11f, 0x1.ff8p+9f, 24},
   },
};
// clang-format on
inline constexpr uint64_t recorded_tube_hash16 = 0x57D53C28B01504C9ull,
                          recorded_tube_hash32 = 0x10750C98CB3DEB6Full;

#endif
