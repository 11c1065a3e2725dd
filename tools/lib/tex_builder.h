// Texture entries as archives hold them: a 64-byte header, then the CLUT,
// then the image. Shared by mktex, mkfont and the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mk {

constexpr uint32_t TEX_KIND = 2;
constexpr int TEX_HEADER = 64;

struct TexDesc {
    uint32_t no = 0;
    int bits = 32;
    int w = 0, h = 0;
    bool t32 = false, notqwc = false, nocqwc = false;
    uint32_t seed = 1;
    // 32-bit only: the texels to store (w x h, row by row) instead of the pattern.
    std::vector<uint32_t> pixels;
    // 4- and 8-bit only: the CLUT indices of the texels (w x h, row by row)
    // and the CLUT's colours (16 or 256), each instead of the pattern.
    std::vector<uint8_t> indices;
    std::vector<uint32_t> clut;
};

// The hash behind the generated texels and CLUT colours.
uint32_t TexMix(uint32_t x);

// The smallest e with 2^e >= v.
int TexLog2Ceil(int v);

// The entry's bytes: header, CLUT, then the image (the generated pattern, or
// `pixels`); fails on a texture of more than 4095 pages.
bool BuildTexEntry(const TexDesc& s, std::vector<unsigned char>& b, std::string& error);

// Picture files that stand in for the game's pictures: for each (data id,
// texture number) row, one 16 x 16 texture of one colour, each data id once
// and none for id 0; as (data id, file bytes) pairs appended to `out`.
bool BuildTinyPictures(const std::vector<std::pair<int, int>>& rows,
                       std::vector<std::pair<int, std::vector<unsigned char>>>& out, std::string& error);

// The sky's sun textures, which the map sky binds by number: the lens
// flare's atlas (256 x 128, eight 64 x 64 cells of pale teal discs and
// rings, each fading to nothing at its edge) and the halation glow (one
// quarter of a round warm glow, brightest at texel (0, 0)).
constexpr uint32_t SKY_FLARE_TEX = 0x1831;
constexpr uint32_t SKY_GLOW_TEX = 5262;
TexDesc SkyFlareTex();
TexDesc SkyGlowTex();

}  // namespace mk
