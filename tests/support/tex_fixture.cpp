/*
 * Builds texture entries in one zeroed, 64-byte aligned block: header, then CLUT if there is one,
 * then image. TexFixtureMake fills texels from TexFixtureTexel, so a test can work out any
 * expected texel from the same description without reading the block. The image and CLUT accessors
 * follow offsets stored in the header, and the caller hands the block back through TexFixtureFree.
 */
#include "tests/support/tex_fixture.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "tools/lib/tex_builder.h"

namespace {

using mk::TexLog2Ceil;
using mk::TexMix;

}  // namespace

uint32_t TexFixtureTexel(const TexFixtureDesc& s, int x, int y) {
    // Rows are 4096 apart in the mixer's input, so two texels share an input only in images wider
    // than that.
    uint32_t v = TexMix(s.seed * 0x9e3779b9u + static_cast<uint32_t>(y) * 4096u + static_cast<uint32_t>(x));
    if (s.psm == TEX_PSMT8) return v & 0xff;
    if (s.psm == TEX_PSMT4) return v & 0xf;
    return v;
}

TexHeader* TexFixtureMake(const TexFixtureDesc& s) {
    int bits = s.psm == TEX_PSMT8 ? 8 : s.psm == TEX_PSMT4 ? 4 : 32;
    int page_w = bits == 32 ? 64 : 128;
    int page_h = bits == 32 ? 32 : bits == 8 ? 64 : 128;
    int clut_n = bits == 8 ? 256 : bits == 4 ? 16 : 0;
    size_t clut_bytes = static_cast<size_t>(clut_n) * 4;
    size_t image_bytes = static_cast<size_t>(s.w) * s.h * bits / 8;
    // Rounded up to whole quadwords: a 4-bit 10 x 5 image has 25 bytes and takes 2 quadwords, the
    // tail staying zero.
    size_t image_qw = (image_bytes + 15) / 16;
    size_t size = 64 + clut_bytes + image_qw * 16;
    auto* hp = static_cast<TexHeader*>(EeMemalign(64, size));
    std::memset(hp, 0, size);
    hp->size = static_cast<u_int>(size);
    hp->no = s.no;
    hp->w = static_cast<u_short>(s.w);
    hp->h = static_cast<u_short>(s.h);
    int tbw = (s.w + 63) / 64;
    if (bits != 32 && (tbw & 1)) tbw++;   // indexed buffers are two pages of 64 wide
    hp->tbw = hp->dbw = static_cast<u_char>(tbw);
    hp->tpsm = hp->dpsm = static_cast<u_char>(s.psm);
    hp->tw = static_cast<u_char>(TexLog2Ceil(s.w));
    hp->th = static_cast<u_char>(TexLog2Ceil(s.h));
    hp->dw = static_cast<u_short>(s.w);
    hp->dh = static_cast<u_short>(s.h);
    // Partly covered pages count whole: an 8-bit 200 x 100 image takes 2 x 2 = 4 pages of 128 x
    // 64.
    hp->n_pages = static_cast<u_short>(((s.w + page_w - 1) / page_w) * ((s.h + page_h - 1) / page_h));
    hp->tqwc = static_cast<u_int>(image_qw);
    hp->tex_offset = static_cast<u_short>(64 + clut_bytes);
    if (clut_n) {
        hp->col_offset = 64;
        hp->cqwc = static_cast<u_int>(clut_bytes / 16);
        hp->cpsm = TEX_PSMCT32;
        hp->cbw = 1;
        hp->cw = static_cast<u_char>(bits == 8 ? 16 : 8);
        hp->ch = static_cast<u_char>(bits == 8 ? 16 : 2);
        auto* clut = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(hp) + 64);
        for (int i = 0; i < clut_n; i++) clut[i] = TexMix(s.seed + 77u + static_cast<uint32_t>(i));
    }
    uint8_t* img = reinterpret_cast<uint8_t*>(hp) + hp->tex_offset;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            uint32_t t = TexFixtureTexel(s, x, y);
            // Rows follow each other without padding. In 4-bit images the even index takes the low
            // nibble, so texel 5 lands in the high nibble of byte 2; the OR relies on the block
            // having been cleared.
            size_t i = static_cast<size_t>(y) * s.w + x;
            if (bits == 32)
                std::memcpy(img + i * 4, &t, 4);
            else if (bits == 8)
                img[i] = static_cast<uint8_t>(t);
            else
                img[i / 2] = static_cast<uint8_t>(img[i / 2] | (t << ((i & 1) * 4)));
        }
    return hp;
}

TexHeader* TexFixtureRaw(u_int no, u_int tqwc, u_int cqwc, u_int n_pages) {
    size_t size = 64 + (static_cast<size_t>(tqwc) + cqwc) * 16;
    auto* hp = static_cast<TexHeader*>(EeMemalign(64, size));
    std::memset(hp, 0, size);
    hp->no = no;
    hp->w = hp->dw = 64;
    hp->h = hp->dh = 32;
    hp->tbw = hp->dbw = 1;
    hp->tw = 6;
    hp->th = 5;
    hp->tqwc = tqwc;
    hp->cqwc = cqwc;
    hp->n_pages = static_cast<u_short>(n_pages);
    if (cqwc) {
        hp->col_offset = 64;
        hp->cw = 8;
        hp->ch = 2;
        hp->cbw = 1;
    }
    // The image follows the CLUT: cqwc 4 puts it at 64 + 64 = 128. Without an image the offset
    // stays 0.
    if (tqwc) hp->tex_offset = static_cast<u_short>(64 + cqwc * 16);
    return hp;
}

void TexFixtureFree(TexHeader* hp) { EeMemFree(hp); }

const uint8_t* TexFixtureImage(const TexHeader* hp) { return reinterpret_cast<const uint8_t*>(hp) + hp->tex_offset; }
const uint32_t* TexFixtureClut(const TexHeader* hp) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(hp) + hp->col_offset);
}
