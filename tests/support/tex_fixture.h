// Texture entries built in engine memory for the texture tests: a header and
// its CLUT and image, as an archive would hold them.
#pragma once
#include <cstdint>

#include "src/sys/s_tex.h"

struct TexFixtureDesc {
    u_int no;
    int w, h;
    int psm;            // 0 (32-bit, no CLUT), 19 (8-bit, 16 x 16 CLUT) or 20 (4-bit, 8 x 2 CLUT)
    uint32_t seed = 1;  // texel and CLUT pattern
};

// A texture entry in the engine heap region (DMA-visible). The CLUT, when
// there is one, comes first at byte 64 so that tex_offset stays small for
// large images.
TexHeader* TexFixtureMake(const TexFixtureDesc& desc);
// A header with given sizes and no useful data: tqwc quadwords of image (0 =
// none), cqwc of CLUT, n_pages as given.
TexHeader* TexFixtureRaw(u_int no, u_int tqwc, u_int cqwc, u_int n_pages);
void TexFixtureFree(TexHeader* hp);

// Texel (x, y) of a fixture image as stored (index for CLUT formats).
uint32_t TexFixtureTexel(const TexFixtureDesc& desc, int x, int y);
const uint8_t* TexFixtureImage(const TexHeader* hp);
const uint32_t* TexFixtureClut(const TexHeader* hp);
