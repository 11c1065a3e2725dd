// Bodies of the builder in tools/lib/tex_builder.h.
#include "tools/lib/tex_builder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/lib/bytes.h"

namespace mk {

// Each step can be undone (an XOR with a shifted copy, a product with an odd constant modulo
// 2^32), so different inputs give different results, and 0 gives 0.
uint32_t TexMix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Counts up from 0: 64 gives 6, 65 gives 7, and 1 or less gives 0. The argument may be at most
// 2^30.
int TexLog2Ceil(int v) {
    int e = 0;
    while ((1 << e) < v) e++;
    return e;
}

bool BuildTexEntry(const TexDesc& s, std::vector<unsigned char>& b, std::string& error) {
    // One 8 KB page of Graphics Synthesizer memory holds 64 x 32 texels at 32 bits, 128 x 64 at 8
    // bits and 128 x 128 at 4 bits.
    int page_w = s.bits == 32 ? 64 : 128;
    int page_h = s.bits == 32 ? 32 : s.bits == 8 ? 64 : 128;
    int clut_n = s.bits == 8 ? 256 : s.bits == 4 ? 16 : 0;
    size_t clut_bytes = static_cast<size_t>(clut_n) * 4;
    // Whole bytes for every texel (a 4-bit image of odd size ends in half a
    // byte), in whole quadwords.
    size_t image_bytes = ((static_cast<size_t>(s.w) * s.h * s.bits + 7) / 8 + 15) & ~size_t{15};
    int pages = ((s.w + page_w - 1) / page_w) * ((s.h + page_h - 1) / page_h);
    if (pages > 0xfff) {
        error = "texture " + std::to_string(s.no) + " needs more than 4095 pages";
        return false;
    }
    // The zero fill matters: header bytes not set below and the padding stay 0, and the 4-bit
    // texels are ORed into place.
    b.assign(TEX_HEADER + clut_bytes + image_bytes, 0);
    int tbw = (s.w + 63) / 64;
    // The buffer width counts units of 64 texels, but 8- and 4-bit pages are 128 wide, so it must
    // be even: an 8-bit image 64 wide goes from 1 to 2.
    if (s.bits != 32 && (tbw & 1)) tbw++;
    SetU32(b, 8, static_cast<uint32_t>(b.size()));
    SetU32(b, 12, s.no);
    SetU16(b, 16, static_cast<uint32_t>(TEX_HEADER + clut_bytes));   // tex_offset: the CLUT comes first
    SetU16(b, 18, clut_n ? TEX_HEADER : 0);                           // col_offset
    SetU16(b, 20, static_cast<uint32_t>(s.w));
    SetU16(b, 22, static_cast<uint32_t>(s.h));
    b[24] = static_cast<unsigned char>(tbw);
    b[25] = static_cast<unsigned char>(s.bits == 32 ? 0 : s.bits == 8 ? 19 : 20);
    b[26] = static_cast<unsigned char>(TexLog2Ceil(s.w));
    b[27] = static_cast<unsigned char>(TexLog2Ceil(s.h));
    if (clut_n) {
        b[28] = 1;                                                  // cbw
        b[29] = 0;                                                  // cpsm: 32-bit
        b[30] = static_cast<unsigned char>(s.bits == 8 ? 16 : 8);   // cw
        b[31] = static_cast<unsigned char>(s.bits == 8 ? 16 : 2);   // ch
    }
    SetU32(b, 32, s.notqwc ? 0 : static_cast<uint32_t>(image_bytes / 16));
    SetU32(b, 36, s.nocqwc ? 0 : static_cast<uint32_t>(clut_bytes / 16));
    int dw = s.w, dh = s.h, dbw = tbw, dpsm = b[25];
    if (s.t32) {
        dw = s.bits == 8 ? s.w / 2 : s.w / 8;
        dh = s.bits == 8 ? s.h / 2 : s.h / 4;
        dbw = (dw + 63) / 64;
        dpsm = 0;
    }
    SetU16(b, 40, static_cast<uint32_t>(dw));
    SetU16(b, 42, static_cast<uint32_t>(dh));
    b[44] = static_cast<unsigned char>(dbw);
    b[45] = static_cast<unsigned char>(dpsm);
    SetU16(b, 46, static_cast<uint32_t>(pages));
    // A given CLUT is used only with exactly clut_n colours; with another count the colours are
    // generated from the seed.
    for (int i = 0; i < clut_n; i++)
        SetU32(b, TEX_HEADER + 4 * i,
               s.clut.size() == static_cast<size_t>(clut_n) ? s.clut[static_cast<size_t>(i)]
                                                            : TexMix(s.seed + 77u + static_cast<uint32_t>(i)));
    unsigned char* img = b.data() + TEX_HEADER + clut_bytes;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            uint32_t t = TexMix(s.seed * 0x9e3779b9u + static_cast<uint32_t>(y) * 4096u + static_cast<uint32_t>(x));
            size_t i = static_cast<size_t>(y) * s.w + x;
            // Given pixels must hold w x h values, since only emptiness is tested here; indices
            // are used only when their count matches.
            if (s.bits == 32 && !s.pixels.empty()) t = s.pixels[i];
            if (s.bits != 32 && s.indices.size() == static_cast<size_t>(s.w) * s.h) t = s.indices[i];
            // Two 4-bit texels share a byte, the even one in the low half: indices 3 and 10 store
            // 0xA3.
            if (s.bits == 32) std::memcpy(img + i * 4, &t, 4);
            else if (s.bits == 8) img[i] = static_cast<unsigned char>(t);
            else img[i / 2] = static_cast<unsigned char>(img[i / 2] | ((t & 15) << ((i & 1) * 4)));
        }
    return true;
}

bool BuildTinyPictures(const std::vector<std::pair<int, int>>& rows,
                       std::vector<std::pair<int, std::vector<unsigned char>>>& out, std::string& error) {
    constexpr int PICTURE_TEXELS = 16;
    std::set<int> written;
    for (const auto& [id, tex_no] : rows) {
        // The first row of a repeated id wins: (5, 100) then (5, 200) leaves one file, with
        // texture 100.
        if (id == 0 || !written.insert(id).second) continue;
        TexDesc t;
        t.no = static_cast<uint32_t>(tex_no);
        t.w = t.h = PICTURE_TEXELS;
        // The colour depends on the data id alone. The mask keeps each channel at 127 or less, and
        // alpha 0x80 is full opacity on the GS.
        t.pixels.assign(PICTURE_TEXELS * PICTURE_TEXELS, 0x80000000u | (TexMix(static_cast<uint32_t>(id)) & 0x7F7F7Fu));
        std::vector<unsigned char> bytes;
        if (!BuildTexEntry(t, bytes, error)) return false;
        out.emplace_back(id, std::move(bytes));
    }
    return true;
}
namespace {

// A texel of colour (r, g, b) at strength f (0 to 1): colour and alpha
// both fade with it.
uint32_t Faded(float f, int r, int g, int b) {
    // The flare's curves run below 0, and a negative float must not reach the conversion to
    // unsigned below.
    f = std::clamp(f, 0.0f, 1.0f);
    const auto c = [f](int v) { return static_cast<uint32_t>(static_cast<float>(v) * f); };
    return c(128) << 24 | c(b) << 16 | c(g) << 8 | c(r);
}

}  // namespace

TexDesc SkyFlareTex() {
    constexpr int CELL = 64;
    TexDesc t;
    t.no = SKY_FLARE_TEX;
    t.w = 4 * CELL;
    t.h = 2 * CELL;
    t.pixels.resize(static_cast<size_t>(t.w) * static_cast<size_t>(t.h));
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++) {
            const int cell = y / CELL * 4 + x / CELL;
            const float dx = static_cast<float>(x % CELL) + 0.5f - CELL / 2.0f;
            const float dy = static_cast<float>(y % CELL) + 0.5f - CELL / 2.0f;
            const float r = std::sqrt(dx * dx + dy * dy) / (CELL / 2.0f);   // 1 at the cell's edge
            // Even cells are discs, soft towards the edge; odd cells rings.
            const float f = cell % 2 == 0 ? 1.0f - r * r : 1.0f - std::fabs(r - 0.75f) * 6.0f;
            // A disc has strength 0.75 at r = 0.5. A ring peaks at r = 0.75 and is gone 1/6 to
            // either side, so at r = 0.9 it has 0.1. In a cell's corners, where r is above 1, both
            // curves are negative and clamp to 0.
            t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x)] = Faded(f, 90, 255, 210);
        }
    return t;
}

TexDesc SkyGlowTex() {
    constexpr int N = 64;
    TexDesc t;
    t.no = SKY_GLOW_TEX;
    t.w = t.h = N;
    t.pixels.resize(N * N);
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // No half texel is added here, so texel (0, 0) has r = 0 and full strength; texel (32,
            // 0) has r = 0.5, strength 0.25 and alpha 32.
            const float r = std::sqrt(static_cast<float>(x * x + y * y)) / N;
            t.pixels[static_cast<size_t>(y * N + x)] = Faded((1.0f - r) * (1.0f - r), 255, 240, 200);
        }
    return t;
}

}  // namespace mk
