// Layout data of 2D layout controls: parts (textured or plain quads) and
// frames placing, turning, scaling and colouring them. Shared by mklayout
// and the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace mk {

struct LayoutPart {
    int16_t tex_id = 0;
    int16_t tu_cropmin = 0, tu_cropmax = 0, tv_cropmin = 0, tv_cropmax = 0;
    float tex_u[4] = {0, 1, 0, 1};
    float tex_v[4] = {0, 0, 1, 1};
    float vpos[4][4] = {};
    uint8_t vcol[4][4] = {{128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}};
};

struct LayoutFrame {
    float trans[4] = {};
    float rot[4] = {};
    float scale[4] = {1, 1, 1, 1};
    float offset_u = 0, offset_v = 0, transparency = 1;
    int16_t shading_type = 1;
    uint8_t mcol[4] = {128, 128, 128, 128};
    uint8_t mamb[4] = {0, 0, 0, 0};
};

// A quad w x h centred on the part's origin, showing texels (u0, v0) to
// (u1, v1) of texture tex (0: a plain part).
LayoutPart LayoutQuad(int16_t tex, float w, float h, int16_t u0, int16_t v0, int16_t u1, int16_t v1);

// A frame record placing a part at (x, y).
LayoutFrame LayoutAt(float x, float y);

// frames[f][i] is part i's record of frame f. count_override, when not -1,
// is written as the part count instead of parts.size().
std::vector<unsigned char> BuildLayout(const std::vector<LayoutPart>& parts, const std::vector<std::vector<LayoutFrame>>& frames,
                                       int count_override = -1);

}  // namespace mk
