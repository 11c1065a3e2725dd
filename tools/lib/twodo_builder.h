// 2D animation data (.2do) for tests, fuzz corpora and the demo disc: a
// 16-byte head, 144 bytes per part and 96 bytes per frame and part, frame by
// frame; the fields computed at binding are left zero.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/bytes.h"
#include "zu/zu_vector.h"

namespace mk {

struct TwoDoPart {
    int16_t texId = 1;
    int16_t texW = 64, texH = 64;
    int16_t cropMin[2] = {0, 0};    // u, v in texels, inclusive
    int16_t cropMax[2] = {63, 63};
    float u[2] = {0.0f, 1.0f};      // left, right
    float v[2] = {0.0f, 1.0f};      // top, bottom
    zuFVec luPos = {-5.0f, -5.0f, 0.0f, 0.0f};
    zuFVec rdPos = {5.0f, 5.0f, 0.0f, 0.0f};
};

struct TwoDoFrame {
    zuFVec trans = {0, 0, 0, 0};    // z: depth
    float scaleX = 1.0f, scaleY = 1.0f;
    float offsetU = 0.0f, offsetV = 0.0f;
    float transparency = 1.0f;
    uint8_t mcol[4] = {128, 128, 128, 128};
    uint8_t mamb[4] = {0, 0, 0, 0};
};

struct TwoDoDesc {
    std::vector<TwoDoPart> parts;
    std::vector<std::vector<TwoDoFrame>> frames;   // frames[f][part]
};

// Ways to break a good block.
enum class TwoDoBreak {
    None,
    Short,          // one byte less than the counts need
    TooManyParts,   // the head claims 33 parts
    NoFrames,       // the head claims 0 frames
    NegativeParts,  // the head claims -1 parts
};

Bytes BuildTwoDo(const TwoDoDesc& desc, TwoDoBreak how = TwoDoBreak::None);

// `parts` parts of 64 x 64 texels (texture ids 1, 2, ...) over `frames`
// frames: part o's crop is the texture's column o, frame f scrolls it by
// f / 8 in u, and frame f sets part o at depth (parts - o) so the depth order
// reverses the index order.
TwoDoDesc TwoDoSampleDesc(int parts = 2, int frames = 3);

}  // namespace mk
