#include "src/maplibs/water/vcl_draw_water.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/vif/vu_math.h"
#include "platform/vif/vu_program.h"

namespace {

constexpr uint32_t ENTRY_SETUP = 0;
constexpr uint32_t ENTRY_ROW = 1;
constexpr uint32_t GIF_ADC = 1u << 15;   // XYZF2 word 3: no drawing kick
constexpr uint32_t REJECT_WORD = 3;      // of vertex slot 4, which no pass reads

struct alignas(16) V4 {
    float x, y, z, w;
};

V4 load(VuUnit& vu, uint32_t qw) {
    V4 v;
    std::memcpy(&v, VuQwF(vu, qw), 16);
    return v;
}

void store(VuUnit& vu, uint32_t qw, const V4& v) { std::memcpy(VuQwF(vu, qw), &v, 16); }

// p as a row vector times the matrix at quadword m (rows m .. m + 3).
V4 transform(VuUnit& vu, uint32_t m, const V4& p) {
    const float* r0 = VuQwF(vu, m);
    const float* r1 = VuQwF(vu, m + 1);
    const float* r2 = VuQwF(vu, m + 2);
    const float* r3 = VuQwF(vu, m + 3);
    V4 o;
    o.x = p.x * r0[0] + p.y * r1[0] + p.z * r2[0] + p.w * r3[0];
    o.y = p.x * r0[1] + p.y * r1[1] + p.z * r2[1] + p.w * r3[1];
    o.z = p.x * r0[2] + p.y * r1[2] + p.z * r2[2] + p.w * r3[2];
    o.w = p.x * r0[3] + p.y * r1[3] + p.z * r2[3] + p.w * r3[3];
    return o;
}

V4 normalize3(const V4& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 0.0f)) return {0, 0, 0, 0};
    return {v.x / l, v.y / l, v.z / l, 0};
}

int32_t clamp255(float f) {
    if (!(f > 0.0f)) return 0;
    return f >= 255.0f ? 255 : static_cast<int32_t>(f);
}

// Float to fixed point with four fraction bits, saturating as the unit does.
int32_t ftoi4(float f) { return VuFtoi4(f); }

// Base colour: the ambient colour plus the directional terms (each light's
// normal-light row dotted with the normal, clamped at 0, through the
// light-colour rows).
V4 shade(VuUnit& vu, const V4& n) {
    V4 c = load(vu, 52);
    if (VuQwI(vu, 48)[0] > 0) {
        float l[3];
        for (int i = 0; i < 3; i++) {
            const float* r = VuQwF(vu, 49 + static_cast<uint32_t>(i));
            const float d = r[0] * n.x + r[1] * n.y + r[2] * n.z;
            l[i] = d > 0.0f ? d : 0.0f;
        }
        for (int i = 0; i < 3; i++) {
            const float* r = VuQwF(vu, 53 + static_cast<uint32_t>(i));
            c.x += l[i] * r[0];
            c.y += l[i] * r[1];
            c.z += l[i] * r[2];
        }
    }
    return c;
}

// (s, t, 1) through the texture matrix at quadword m.
V4 tex_coord(VuUnit& vu, uint32_t m, float s, float t) {
    const float* r0 = VuQwF(vu, m);
    const float* r1 = VuQwF(vu, m + 1);
    const float* r2 = VuQwF(vu, m + 2);
    const float* r3 = VuQwF(vu, m + 3);
    return {s * r0[0] + t * r1[0] + r2[0] + r3[0], s * r0[1] + t * r1[1] + r2[1] + r3[1], 1.0f, 0.0f};
}

void set_up(VuUnit& vu) {
    VuQwI(vu, 48)[0] = 0;
    VuQwI(vu, 65)[0] = 0;
    for (uint32_t q = 53; q <= 55; q++) std::memset(VuQwF(vu, q), 0, 16);
}

// One vertex into the seven quadwords at `out`.
void vertex(VuUnit& vu, uint32_t out, const float* rows[3], int i, const float pos_xyz[3], float u_coord,
            float v_coord, bool env) {
    const float d = VuQwF(vu, 3)[2];
    auto h = [&](int r, int k) { return rows[r][k]; };   // r: 0 previous, 1 this, 2 next row
    const float diag = h(2, i + 1) - h(0, i - 1);
    const float anti = h(2, i - 1) - h(0, i + 1);
    const V4 n_world = normalize3({diag + (h(2, i) - h(0, i)) + anti, -(d > 1.0f ? d : 1.0f),
                                   diag - anti + (h(1, i + 1) - h(1, i - 1)), 0});
    // The surface lies at the draw offset's height, where it is culled and hit.
    const V4 pos = {pos_xyz[0], pos_xyz[1] + h(1, i), pos_xyz[2], 1.0f};
    const V4 view = transform(vu, 4, pos);
    V4 n = transform(vu, 4, n_world);   // w 0: rotation rows only
    n.w = 0.0f;
    store(vu, out + 0, n);

    // Colours.
    const V4 c = shade(vu, n);
    const float alpha = VuQwF(vu, 45)[3];
    int32_t* base_col = VuQwI(vu, out + 5);
    base_col[0] = clamp255(c.x * 128.0f);
    base_col[1] = clamp255(c.y * 128.0f);
    base_col[2] = clamp255(c.z * 128.0f);
    base_col[3] = clamp255(alpha * 128.0f);
    std::memcpy(VuQwI(vu, out + 3), VuQwI(vu, 46), 16);

    // Projection and rejection by the guard band.
    const V4 clip = transform(vu, 8, {view.x, view.y, view.z, 1.0f});
    const float q = 1.0f / clip.w;
    const float aw = std::fabs(clip.w);
    const bool reject = !(std::fabs(0.16f * clip.x) <= aw && std::fabs(0.16f * clip.y) <= aw && std::fabs(clip.z) <= aw);
    const V4 scr = transform(vu, 12, {clip.x * q, clip.y * q, clip.z * q, 1.0f});
    const float* fog = VuQwF(vu, 47);
    const int32_t f = clamp255(fog[0] + fog[1] * q);

    V4 st = tex_coord(vu, 20, v_coord, u_coord);
    store(vu, out + 2, {st.x * q, st.y * q, q, 0.0f});
    if (env) {
        const V4 e = normalize3({-view.x, -view.y, -view.z, 0});
        const float ne = n.x * e.x + n.y * e.y + n.z * e.z;
        const V4 r = {e.x - 2.0f * ne * n.x, e.y - 2.0f * ne * n.y, e.z - 2.0f * ne * n.z, 0};
        const float m = std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0f) * (r.z + 1.0f));
        const float s = m > 0.0f ? (1.0f - r.x / m) * 0.5f : 0.5f;
        const float t = m > 0.0f ? (1.0f - r.y / m) * 0.5f : 0.5f;
        V4 est = tex_coord(vu, 24, s, t);
        store(vu, out + 1, {est.x * q, est.y * q, q, 0.0f});
    } else {
        std::memset(VuQwF(vu, out + 1), 0, 16);
    }
    uint32_t* xyz = VuQwU(vu, out + 6);
    xyz[0] = static_cast<uint32_t>(ftoi4(scr.x));
    xyz[1] = static_cast<uint32_t>(ftoi4(scr.y));
    xyz[2] = static_cast<uint32_t>(ftoi4(scr.z));
    xyz[3] = static_cast<uint32_t>(f << 4);
    int32_t* spare = VuQwI(vu, out + 4);
    spare[0] = spare[1] = spare[2] = 0;
    spare[REJECT_WORD] = reject ? 1 : 0;
}

// Sets or clears the no-drawing flag of each strip vertex: a vertex whose
// triangle has a rejected corner among the last three is not drawn.
void mark_strip(VuUnit& vu, uint32_t first, uint32_t count) {
    bool r[3] = {false, false, false};
    for (uint32_t s = 0; s < count; s++) {
        const uint32_t out = first + s * WATER_VU1_VERTEX_QWC;
        r[0] = r[1];
        r[1] = r[2];
        r[2] = VuQwI(vu, out + 4)[REJECT_WORD] != 0;
        uint32_t* xyz = VuQwU(vu, out + 6);
        if (r[0] || r[1] || r[2])
            xyz[3] |= GIF_ADC;
        else
            xyz[3] &= ~GIF_ADC;
    }
}

void put_tag(VuUnit& vu, uint32_t top, uint32_t tag_qw, uint32_t nloop) {
    uint32_t* t = VuQwU(vu, top);
    std::memcpy(t, VuQwU(vu, tag_qw), 16);
    t[0] = (t[0] & ~0xFFFFu) | (nloop & 0x7FFFu) | 0x8000u;   // count with end of packet
}

// One row: the vertices of the middle row of the ring, then the kicks.
void row(VuUnit& vu) {
    int32_t* band = VuQwI(vu, 0);
    const int n = band[0];
    const int done = band[1];
    float* uv = VuQwF(vu, 1);
    float* offset = VuQwF(vu, 2);
    const float d = VuQwF(vu, 3)[2];
    const int band_no = static_cast<int>(offset[3]);
    const int back = band_no > 0 ? 1 : 0;
    const int columns = 4 * (n - 1) + back;
    const uint32_t newest = vu.itop & 3;
    const float* rows[3] = {VuQwF(vu, WATER_VU1_RING + WATER_VU1_ROW_QWC * ((newest + 2) & 3)),
                            VuQwF(vu, WATER_VU1_RING + WATER_VU1_ROW_QWC * ((newest + 3) & 3)),
                            VuQwF(vu, WATER_VU1_RING + WATER_VU1_ROW_QWC * newest)};
    const bool env = VuQwI(vu, 46)[3] != 0;
    const uint32_t top = vu.top;
    const uint32_t other = 2 * WATER_VU1_BUF0 + WATER_VU1_BUF_QWC - top;
    for (int c = 0; c < columns; c++) {
        const uint32_t out = top + 1 + 2 * WATER_VU1_VERTEX_QWC * static_cast<uint32_t>(c);
        const float at[3] = {offset[0], offset[1], offset[2] + static_cast<float>(c) * d};
        vertex(vu, out, rows, c + 2 - back, at, uv[1] + static_cast<float>(c) * uv[3], uv[0], env);
    }
    VuXgkick(31);
    if (done > 0) {
        const uint32_t count = 2 * static_cast<uint32_t>(columns);
        mark_strip(vu, top + 1, count);
        put_tag(vu, top, 28, count);
        VuXgkick(top);
        if (env) {
            VuXgkick(37);
            put_tag(vu, top, 29, count);
            VuXgkick(top);
        }
    }
    // This row is the previous row of the next strip, which the other buffer
    // holds.
    for (int c = 0; c < columns; c++) {
        const uint32_t at = 1 + 2 * WATER_VU1_VERTEX_QWC * static_cast<uint32_t>(c);
        std::memcpy(VuQwU(vu, other + at + WATER_VU1_VERTEX_QWC), VuQwU(vu, top + at), 16 * WATER_VU1_VERTEX_QWC);
    }
    band[1] = done + 1;
    offset[0] += d;
    uv[0] += uv[2];
}

uint32_t run(VuUnit& vu, uint32_t entry) {
    if (entry == ENTRY_SETUP) {
        set_up(vu);
        return ENTRY_ROW;
    }
    row(vu);
    return ENTRY_ROW;
}

alignas(16) u_long128 image[WATER_MPG1_INSTRS / 2];

}  // namespace

const VuProgram vclDrawWater = {WATER_MPG1_CODE, "vclDrawWater", run, WATER_MPG1_INSTRS};

const u_long128* WaterMpg1Image() {
    VuProgramImage(1, &vclDrawWater, image);
    return image;
}
