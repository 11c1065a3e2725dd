// The textures the engine binds by fixed number (tools/lib/demo_model_tex.h).
#include "tools/lib/demo_model_tex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/lib/tex_builder.h"

namespace mk {

namespace {

constexpr float PI = 3.14159265f;

// A 4-bit texture of one colour whose sixteen CLUT entries step its
// brightness (`lit`) or its alpha from nothing to full; level(x, y) in 0..1
// picks the step.
template <class F>
CdDarEntry RampTex(unsigned entry, unsigned no, int w, int h, uint32_t rgb, bool lit, F level) {
    TexDesc d;
    d.no = no;
    d.bits = 4;
    d.w = w;
    d.h = h;
    for (uint32_t i = 0; i < 16; i++) {
        uint32_t c = rgb;
        if (lit) {
            c = 0;
            for (int s = 0; s < 24; s += 8) c |= (((rgb >> s) & 0xFFu) * i / 15u) << s;
        }
        const uint32_t alpha = lit ? 0x80u : 0x80u * i / 15u;
        d.clut.push_back(alpha << 24 | c);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            d.indices.push_back(static_cast<uint8_t>(std::lround(15.0f * std::clamp(level(x, y), 0.0f, 1.0f))));
    CdDarEntry e{entry, TEX_KIND, {}};
    std::string error;
    BuildTexEntry(d, e.bytes, error);   // 4-bit and at most 32 pages: the build cannot fail
    return e;
}

// The distance of the texel's centre from the middle of a w x h cell, 1 at
// the cell's inscribed ellipse.
float Radius(float x, float y, float w, float h) {
    const float dx = (x + 0.5f - w / 2) / (w / 2), dy = (y + 0.5f - h / 2) / (h / 2);
    return std::sqrt(dx * dx + dy * dy);
}

// A cloud of five soft puffs in a 128 x 64 cell; `phase` (0..1, one turn)
// moves each puff round a small circle of its own, so frame 31 runs on into
// frame 0.
float Cloud(int x, int y, float phase) {
    static const float puffs[5][4] = {// centre x, y, radius, turn offset
                                      {40, 36, 20, 0.0f},
                                      {64, 28, 24, 0.3f},
                                      {88, 36, 20, 0.55f},
                                      {56, 42, 16, 0.8f},
                                      {76, 42, 16, 0.15f}};
    float v = 0.0f;
    for (const auto& p : puffs) {
        const float a = 2 * PI * (phase + p[3]);
        const float cx = p[0] + 4 * std::cos(a), cy = p[1] + 2 * std::sin(a);
        const float dx = (static_cast<float>(x) - cx) / p[2], dy = (static_cast<float>(y) - cy) / p[2];
        v += std::max(0.0f, 1.0f - (dx * dx + dy * dy));
    }
    return v;
}

// The cloud-shadow strip: soft spots whose spacing divides its width, so
// copies of it side by side join without a seam.
float ShadowStrip(int x, int y) {
    const float fx = 2 * PI * static_cast<float>(x) / 128, fy = 2 * PI * static_cast<float>(y) / 64;
    return 0.5f + 0.25f * std::sin(2 * fx) * std::sin(fy) + 0.25f * std::cos(3 * fx + 1.0f) * std::cos(fy);
}

constexpr int ATLAS_W = 512, ATLAS_H = 1024, FRAME_W = 128, FRAME_H = 64, FRAME_COLUMNS = 4, FRAMES = 32;
constexpr int STRIP_X = 256, STRIP_Y = 512;

float Atlas(int x, int y) {
    if (y < FRAME_H * FRAMES / FRAME_COLUMNS) {
        const int f = y / FRAME_H * FRAME_COLUMNS + x / FRAME_W;
        return Cloud(x % FRAME_W, y % FRAME_H, static_cast<float>(f) / FRAMES);
    }
    if (x >= STRIP_X && x < STRIP_X + FRAME_W && y >= STRIP_Y && y < STRIP_Y + FRAME_H)
        return ShadowStrip(x - STRIP_X, y - STRIP_Y);
    return 0.0f;
}

}  // namespace

std::vector<CdDarEntry> DemoModelTexEntries(unsigned first) {
    constexpr int SPOT = 64;
    return {RampTex(first, SPECULAR_TEX, SPOT, SPOT, 0xFFFFFF, true,
                    [](int x, int y) {
                        const float r = 1.0f - Radius(static_cast<float>(x), static_cast<float>(y), SPOT, SPOT);
                        return r * r;
                    }),
            RampTex(first + 1, CIRCLE_SHADOW_TEX, SPOT, SPOT, 0x000000, false,
                    [](int x, int y) {
                        return 2.0f * (1.0f - Radius(static_cast<float>(x), static_cast<float>(y), SPOT, SPOT));
                    }),
            RampTex(first + 2, CLOUD_ATLAS_TEX, ATLAS_W, ATLAS_H, 0xF0F0F0, false, Atlas)};
}

}  // namespace mk
