// Layout data of 2D layout controls: parts (textured or plain quads) and
// frames placing, turning, scaling and colouring them. Shared by mklayout
// and the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace layoutb {

struct Part {
    int16_t tex_id = 0;
    int16_t tu_cropmin = 0, tu_cropmax = 0, tv_cropmin = 0, tv_cropmax = 0;
    float tex_u[4] = {0, 1, 0, 1};
    float tex_v[4] = {0, 0, 1, 1};
    float vpos[4][4] = {};
    uint8_t vcol[4][4] = {{128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}};
};

struct Frame {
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
inline Part quad(int16_t tex, float w, float h, int16_t u0, int16_t v0, int16_t u1, int16_t v1) {
    Part p;
    p.tex_id = tex;
    p.tu_cropmin = u0;
    p.tu_cropmax = u1;
    p.tv_cropmin = v0;
    p.tv_cropmax = v1;
    const float x[4] = {-w / 2, w / 2, -w / 2, w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int v = 0; v < 4; v++) {
        p.vpos[v][0] = x[v];
        p.vpos[v][1] = y[v];
        p.vpos[v][3] = 1;
    }
    return p;
}

inline Frame at(float x, float y) {
    Frame f;
    f.trans[0] = x;
    f.trans[1] = y;
    return f;
}

template <class T>
void put(std::vector<unsigned char>& b, const T& v) {
    unsigned char tmp[sizeof(T)];
    std::memcpy(tmp, &v, sizeof(T));
    b.insert(b.end(), tmp, tmp + sizeof(T));
}

inline void pad(std::vector<unsigned char>& b, size_t n) { b.insert(b.end(), n, 0); }

// frames[f][i] is part i's record of frame f. count_override, when not -1,
// is written as the part count instead of parts.size().
inline std::vector<unsigned char> build(const std::vector<Part>& parts, const std::vector<std::vector<Frame>>& frames,
                                        int count_override = -1) {
    std::vector<unsigned char> b;
    put(b, static_cast<int16_t>(count_override >= 0 ? count_override : static_cast<int>(parts.size())));
    put(b, static_cast<int16_t>(frames.size()));
    pad(b, 12);
    for (const Part& p : parts) {
        pad(b, 6);
        put(b, p.tex_id);
        pad(b, 8);
        pad(b, 4);
        for (int16_t v : {p.tu_cropmin, p.tu_cropmax, p.tv_cropmin, p.tv_cropmax}) put(b, v);
        pad(b, 4);
        for (float v : p.tex_u) put(b, v);
        for (float v : p.tex_v) put(b, v);
        for (const auto& v : p.vpos)
            for (float c : v) put(b, c);
        for (const auto& c : p.vcol) b.insert(b.end(), c, c + 4);
    }
    for (const std::vector<Frame>& fr : frames)
        for (const Frame& f : fr) {
            for (float v : f.trans) put(b, v);
            for (float v : f.rot) put(b, v);
            for (float v : f.scale) put(b, v);
            put(b, f.offset_u);
            put(b, f.offset_v);
            put(b, f.transparency);
            put(b, f.shading_type);
            pad(b, 2);
            b.insert(b.end(), f.mcol, f.mcol + 4);
            pad(b, 12);
            b.insert(b.end(), f.mamb, f.mamb + 4);
            pad(b, 12);
        }
    return b;
}

}  // namespace layoutb
