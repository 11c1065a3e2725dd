#include "src/sys/s_model_mpg0.h"

#include <cmath>
#include <cstdint>

#include "platform/vif/vu_math.h"

alignas(16) u_long128 model_mpg0_skel[1 + MODEL_MPG0_SKEL_QWC];
alignas(16) u_long128 model_mpg0_nnorm[MODEL_MPG0_NNORM_QWC];
alignas(16) u_long128 model_mpg0_para[MODEL_MPG0_PARA_QWC];
alignas(16) u_long128 model_mpg0_point[MODEL_MPG0_POINT_QWC];
alignas(16) u_long128 model_mpg0_spot[MODEL_MPG0_SPOT_QWC];
alignas(16) u_long128 model_mpg0_lambert[MODEL_MPG0_LAMBERT_QWC];
alignas(16) u_long128 model_mpg0_texmat[MODEL_MPG0_TEXMAT_QWC];
alignas(16) u_long128 model_mpg0_envmap[MODEL_MPG0_ENVMAP_QWC];
alignas(16) u_long128 model_mpg0_specular[MODEL_MPG0_SPECULAR_QWC];
alignas(16) u_long128 model_mpg0_persfvg[MODEL_MPG0_PERSFVG_QWC];
alignas(16) u_long128 model_mpg0_clip1[MODEL_MPG0_CLIP1_QWC];
alignas(16) u_long128 model_mpg0_clipv[MODEL_MPG0_CLIPV_QWC];
alignas(16) u_long128 model_mpg0_clip0v[MODEL_MPG0_CLIP0V_QWC];

namespace {

// Part header and node header words (quadword 0-1 of the part, two
// quadwords per node header), as the programs read them.
enum {
    PH_NODES_TOP = 2,
    PH_NODES_END = 3,
    PH_STRIP_TOP = 6,
    PH_STRIP_END = 7,
};
enum {
    NH_SKEL_ROUTINE = 1,
    NH_NODES_TOP = 2,
    NH_NODES_END = 3,
    NH_SKELETON = 4,   // then the three pair matrices
};

// Where the lambert routine keeps lambert0 between its two runs: vector
// registers persist on the unit, as on the console.
constexpr int VF_N0 = 16;
constexpr int VF_L0 = 20;

struct Ranges {
    u32 nodes_top, nodes_end;   // node records, 4 quadwords each
    u32 strip_top, strip_end;   // strip list, in quadwords
};

struct Mpg0Work {
    bool initialized;
};

Mpg0Work d;

const VuProgram programs[] = {
    {0x0101, "model_mpg0_skel", ModelMpg0Skel, 2 * MODEL_MPG0_SKEL_QWC},
    {0x0102, "model_mpg0_nnorm", ModelMpg0NNorm, 2 * MODEL_MPG0_NNORM_QWC},
    {0x0103, "model_mpg0_para", ModelMpg0Para, 2 * MODEL_MPG0_PARA_QWC},
    {0x0104, "model_mpg0_point", ModelMpg0Point, 2 * MODEL_MPG0_POINT_QWC},
    {0x0105, "model_mpg0_spot", ModelMpg0Spot, 2 * MODEL_MPG0_SPOT_QWC},
    {0x0106, "model_mpg0_lambert", ModelMpg0Lambert, 2 * MODEL_MPG0_LAMBERT_QWC},
    {0x0107, "model_mpg0_texmat", ModelMpg0Texmat, 2 * MODEL_MPG0_TEXMAT_QWC},
    {0x0108, "model_mpg0_envmap", ModelMpg0Envmap, 2 * MODEL_MPG0_ENVMAP_QWC},
    {0x0109, "model_mpg0_specular", ModelMpg0Specular, 2 * MODEL_MPG0_SPECULAR_QWC},
    {0x010A, "model_mpg0_persfvg", ModelMpg0Persfvg, 2 * MODEL_MPG0_PERSFVG_QWC},
    {0x010B, "model_mpg0_clip1", ModelMpg0Clip1, 2 * MODEL_MPG0_CLIP1_QWC},
    {0x010C, "model_mpg0_clipv", ModelMpg0Clipv, 2 * MODEL_MPG0_CLIPV_QWC},
    {0x010D, "model_mpg0_clip0v", ModelMpg0Clip0v, 2 * MODEL_MPG0_CLIP0V_QWC},
};

u_long128* const images[MODEL_MPG0_N_ROUTINES] = {
    model_mpg0_nnorm,   model_mpg0_para,    model_mpg0_point,    model_mpg0_spot,
    model_mpg0_lambert, model_mpg0_texmat,  model_mpg0_envmap,   model_mpg0_specular,
    model_mpg0_persfvg, model_mpg0_clip1,   model_mpg0_clipv,    model_mpg0_clip0v,
};

u32 header(VuUnit& vu, int word) { return VuQwU(vu, word / 4)[word % 4] & 0xFFFF; }

// The part's node and strip ranges. A part that does not fit the result
// area (its nodes, end-mark slot or strip list reaching the parameter
// blocks) has none, so that nothing of it is computed or drawn: its data
// would have overwritten the parameter blocks or wrapped onto its header.
bool part_ranges(VuUnit& vu, Ranges* out) {
    Ranges r{header(vu, PH_NODES_TOP), header(vu, PH_NODES_END), header(vu, PH_STRIP_TOP), header(vu, PH_STRIP_END)};
    bool ok = r.nodes_top >= 2 && r.nodes_top <= r.nodes_end && (r.nodes_end - r.nodes_top) % 4 == 0 &&
              r.nodes_end + 4 <= MODEL_MPG0_RESULT_QWC && r.strip_top <= r.strip_end &&
              r.strip_end <= MODEL_MPG0_RESULT_QWC;
    *out = ok ? r : Ranges{2, 2, 0, 0};
    return ok;
}

float* qf(VuUnit& vu, u32 qw) { return VuQwF(vu, qw); }
u32* qu(VuUnit& vu, u32 qw) { return VuQwU(vu, qw); }
s32* qi(VuUnit& vu, u32 qw) { return VuQwI(vu, qw); }

float clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// p transformed by the matrix at quadword m (a point when w is 1, a
// direction when 0), accumulated into out with weight k.
void transform_add(VuUnit& vu, u32 m, const float p[3], float w, float k, float out[4]) {
    const float* r0 = qf(vu, m);
    const float* r1 = qf(vu, m + 1);
    const float* r2 = qf(vu, m + 2);
    const float* r3 = qf(vu, m + 3);
    for (int i = 0; i < 4; i++) out[i] += k * (r0[i] * p[0] + r1[i] * p[1] + r2[i] * p[2] + r3[i] * w);
}

// Node records of the part, in address order (the skinning routine links
// them the same way through d3.z).
template <class F>
void each_node(VuUnit& vu, F f) {
    Ranges r;
    part_ranges(vu, &r);
    for (u32 a = r.nodes_top; a < r.nodes_end; a += 4) f(a);
}

// Outputs of one vertex, read by the clip routines from its record.
struct StripVertex {
    s32 x, y;
    u32 w3;   // fourth XYZF2 word: fog, clip flags, box bits
};

StripVertex strip_vertex(VuUnit& vu, u32 entry) {
    const u32* xyzf = qu(vu, entry & 0xFFFF);
    return StripVertex{static_cast<s32>(xyzf[0]), static_cast<s32>(xyzf[1]), xyzf[3]};
}

// a of the facing rule, on the integer screen positions (exact).
int64_t facing_area(const StripVertex& p0, const StripVertex& p1, const StripVertex& p2) {
    int64_t ax = static_cast<int64_t>(p1.x) - p0.x, ay = static_cast<int64_t>(p1.y) - p0.y;
    int64_t bx = static_cast<int64_t>(p2.x) - p1.x, by = static_cast<int64_t>(p2.y) - p1.y;
    return ax * by - ay * bx;
}

// Walks the strip list, marking entries in place. Triangles close only from
// the third entry on: the first two entries of a list always get bit 15.
void mark_strip(VuUnit& vu, bool box_history, bool facing, bool shared) {
    Ranges r;
    part_ranges(vu, &r);
    StripVertex prev[2] = {};
    u32 history = 0;
    u32 n = (r.strip_end - r.strip_top) * 4;
    for (u32 k = 0; k < n; k++) {
        u32* entry = qu(vu, r.strip_top + k / 4) + k % 4;
        StripVertex v = strip_vertex(vu, *entry);
        u32 mark = 0;
        if (box_history) {
            history = ((history << 1) | (v.w3 & MODEL_MPG0_BOX_BITS)) & MODEL_MPG0_BOX_BITS;
            mark |= history;
        }
        if (k < 2) {
            mark |= MODEL_MPG0_NO_TRIANGLE;
        } else {
            if (facing) {
                int64_t a = facing_area(prev[0], prev[1], v);
                if (k % 2 == 0 ? a >= 0 : a <= 0) mark |= MODEL_MPG0_NO_TRIANGLE;
            }
            if (shared && (prev[0].w3 & prev[1].w3 & v.w3 & MODEL_MPG0_CLIP_BITS)) mark |= MODEL_MPG0_SHARED_BITS;
        }
        *entry |= mark;
        prev[0] = prev[1];
        prev[1] = v;
    }
}

void point_light(VuUnit& vu, bool spot) {
    const float* pos = qf(vu, vu.itop);
    const float* dir = qf(vu, vu.itop + 1);
    const float* col = qf(vu, vu.itop + 2);
    const float* param = qf(vu, vu.itop + 3);   // f_ra, f_rb, s_a, s_b
    float p[3] = {pos[0], pos[1], pos[2]};
    float l[3] = {dir[0], dir[1], dir[2]};
    float cc[3] = {col[0], col[1], col[2]};
    float f_ra = param[0], f_rb = param[1], s_a = param[2], s_b = param[3];
    each_node(vu, [&](u32 a) {
        const float* v = qf(vu, a);
        const float* n = qf(vu, a + 1);
        float* c = qf(vu, a + 2);
        float u[3] = {v[0] - p[0], v[1] - p[1], v[2] - p[2]};
        float dist = std::sqrt(dot3(u, u));
        // A vertex at the light's position has no direction to it.
        if (!(dist > 0.0f)) return;
        for (float& e : u) e /= dist;
        float k = clamp01(dot3(n, u)) * clamp01(f_ra / dist + f_rb);
        if (spot) k *= clamp01(s_a * dot3(l, u) + s_b);
        for (int i = 0; i < 3; i++) c[i] += cc[i] * k;
    });
}

void finish(VuUnit& vu, bool phong) {
    const float* dif = qf(vu, vu.itop);
    const float* amb = qf(vu, vu.itop + 1);
    const float* prm = qf(vu, vu.itop + 2);   // brightness, alpha, phong a, phong b
    float D[3] = {dif[0], dif[1], dif[2]};
    float A[3] = {amb[0], amb[1], amb[2]};
    float brightness = prm[0], alpha = prm[1], pa = prm[2], pb = prm[3];
    const float(*N0)[4] = &vu.vf[VF_N0];
    const float(*L0)[4] = &vu.vf[VF_L0];
    each_node(vu, [&](u32 a) {
        const float* n = qf(vu, a + 1);
        float* c = qf(vu, a + 2);
        float lit[3] = {c[0], c[1], c[2]};
        for (int j = 0; j < 3; j++) {
            float dj = N0[0][j] * n[0] + N0[1][j] * n[1] + N0[2][j] * n[2];
            if (dj < 0.0f) dj = 0.0f;
            for (int i = 0; i < 3; i++) lit[i] += L0[j][i] * dj;
        }
        for (int i = 0; i < 3; i++) c[i] = A[i] * N0[3][i] + D[i] * lit[i];
        if (phong) {
            float h = N0[0][3] * n[0] + N0[1][3] * n[1] + N0[2][3] * n[2];
            c[3] = brightness * (pa * h + pb);
        } else {
            c[3] = alpha;
        }
    });
}

}  // namespace

void ModelMpg0Init() {
    for (const VuProgram& p : programs) VuProgramRegister(0, &p);
    // The resident program's upload chain: RET with MPG of the image to 0.
    u32* tag = reinterpret_cast<u32*>(&model_mpg0_skel[0]);
    tag[0] = 0x60000000u | MODEL_MPG0_SKEL_QWC;
    tag[1] = 0;
    tag[2] = 0;
    tag[3] = 0x4A000000u | ((2 * MODEL_MPG0_SKEL_QWC) & 0xFF) << 16;
    VuProgramImage(0, &programs[0], &model_mpg0_skel[1]);
    for (int i = 0; i < MODEL_MPG0_N_ROUTINES; i++) VuProgramImage(0, &programs[i + 1], images[i]);
    d.initialized = true;
}

void ModelMpg0Quit() { d = Mpg0Work{}; }

u_long128* ModelMpg0Image(ModelMpg0Routine r) { return r >= 0 && r < MODEL_MPG0_N_ROUTINES ? images[r] : nullptr; }

u32 ModelMpg0ImageQwc(ModelMpg0Routine r) {
    return r >= 0 && r < MODEL_MPG0_N_ROUTINES ? programs[r + 1].instrs / 2 : 0;
}

// Entry 16: skinning. Kinds 5-7 (and anything above) are skinned as kind 4,
// taking the node's table colour; kinds 0-3 take the part colour of the
// parameter block.
u32 ModelMpg0Skel(VuUnit& vu, u32 entry) {
    Ranges r;
    if (entry != MODEL_MPG0_SKEL_ENTRY || !part_ranges(vu, &r)) return 0;
    const float* pc = qf(vu, vu.itop);
    float part_color[4] = {pc[0], pc[1], pc[2], pc[3]};
    for (u32 h = 2; h + 2 <= r.nodes_top; h += 2) {
        const u32* nh = qu(vu, h);
        const u32* mx = qu(vu, h + 1);
        u32 kind = (nh[NH_SKEL_ROUTINE] & 0xFFFF) / 2;
        if (kind > 4) kind = 4;
        u32 top = nh[NH_NODES_TOP] & 0xFFFF, end = nh[NH_NODES_END] & 0xFFFF;
        // A group's nodes must lie among the part's.
        if (top < r.nodes_top || end > r.nodes_end || top > end || (end - top) % 4) continue;
        u32 mat[4] = {mx[0] & 0xFFFF, mx[1] & 0xFFFF, mx[2] & 0xFFFF, mx[3] & 0xFFFF};
        int n_mats = kind >= 1 && kind <= 3 ? static_cast<int>(kind) + 1 : 1;
        for (u32 a = top; a < end; a += 4) {
            s32* d0 = qi(vu, a);
            s32* d1 = qi(vu, a + 1);
            s32* d2 = qi(vu, a + 2);
            s32* d3 = qi(vu, a + 3);
            float p[3] = {VuItof4(d0[0]), VuItof4(d0[1]), VuItof4(d0[2])};
            float n[3] = {VuItof12(d1[0]), VuItof12(d1[1]), VuItof12(d1[2])};
            float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            if (n_mats > 1)
                for (int i = 0; i < 4; i++) w[i] = VuItof12(d2[i]);
            u32 color_at = static_cast<u32>(d0[3]) & 0xFFFF;
            float v[4] = {}, nn[4] = {};
            for (int i = 0; i < n_mats; i++) {
                transform_add(vu, mat[i], p, 1.0f, w[i], v);
                transform_add(vu, mat[i], n, 0.0f, w[i], nn);
            }
            float c[4];
            if (kind == 4) {
                const s32* t = qi(vu, color_at);
                for (int i = 0; i < 4; i++) c[i] = VuItof0(t[i]);
            } else {
                for (int i = 0; i < 4; i++) c[i] = part_color[i];
            }
            float* f0 = qf(vu, a);
            float* f1 = qf(vu, a + 1);
            float* f2 = qf(vu, a + 2);
            for (int i = 0; i < 4; i++) f0[i] = v[i];
            for (int i = 0; i < 3; i++) f1[i] = nn[i];
            f1[3] = 0.0f;
            for (int i = 0; i < 4; i++) f2[i] = c[i];
            d3[2] = static_cast<s32>(a + 4);
        }
    }
    // End mark: the slot after the last node links to itself.
    qu(vu, r.nodes_end + 3)[2] = r.nodes_end;
    return 0;
}

u32 ModelMpg0NNorm(VuUnit& vu, u32) {
    each_node(vu, [&](u32 a) {
        float* n = qf(vu, a + 1);
        float len = std::sqrt(dot3(n, n));
        // A zero normal has no direction; it stays zero.
        if (!(len > 0.0f)) return;
        for (int i = 0; i < 3; i++) n[i] /= len;
    });
    return 0;
}

u32 ModelMpg0Para(VuUnit& vu, u32) {
    float N[4][4], L[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            N[i][j] = qf(vu, vu.itop + i)[j];
            L[i][j] = qf(vu, vu.itop + 4 + i)[j];
        }
    each_node(vu, [&](u32 a) {
        const float* n = qf(vu, a + 1);
        float* c = qf(vu, a + 2);
        for (int j = 0; j < 4; j++) {
            float dj = N[0][j] * n[0] + N[1][j] * n[1] + N[2][j] * n[2];
            if (dj <= 0.0f) continue;
            for (int i = 0; i < 4; i++) c[i] += L[j][i] * dj;
        }
    });
    return 0;
}

u32 ModelMpg0Point(VuUnit& vu, u32) {
    point_light(vu, false);
    return 0;
}

u32 ModelMpg0Spot(VuUnit& vu, u32) {
    point_light(vu, true);
    return 0;
}

// Entry 0 takes lambert0 (set 0's normal-light and light-colour matrices,
// the global ambient in row 3) into registers; entry 2 is the Lambert
// finish, entry 4 the Phong finish.
u32 ModelMpg0Lambert(VuUnit& vu, u32 entry) {
    switch (entry) {
    case MODEL_MPG0_LAMBERT_TAKE:
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                vu.vf[VF_N0 + i][j] = qf(vu, vu.itop + i)[j];
                vu.vf[VF_L0 + i][j] = qf(vu, vu.itop + 4 + i)[j];
            }
        break;
    case MODEL_MPG0_LAMBERT_LFINISH:
        finish(vu, false);
        break;
    case MODEL_MPG0_LAMBERT_PFINISH:
        finish(vu, true);
        break;
    default:
        break;
    }
    return 0;
}

// Texture coordinates in 12-bit fixed point through a texture matrix,
// truncated toward zero.
u32 ModelMpg0Texmat(VuUnit& vu, u32) {
    const float* t0 = qf(vu, vu.itop);
    const float* t1 = qf(vu, vu.itop + 1);
    const float* t3 = qf(vu, vu.itop + 3);
    float T[3][2] = {{t0[0], t0[1]}, {t1[0], t1[1]}, {t3[0], t3[1]}};
    each_node(vu, [&](u32 a) {
        s32* d3 = qi(vu, a + 3);
        float s = VuItof12(d3[0]), t = VuItof12(d3[1]);
        float s2 = s * T[0][0] + t * T[1][0] + T[2][0];
        float t2 = s * T[0][1] + t * T[1][1] + T[2][1];
        d3[0] = VuFtoi12(s2);
        d3[1] = VuFtoi12(t2);
    });
    return 0;
}

// Environment-map coordinates: s into w of quadword 1, t into w of
// quadword 3 of the record.
u32 ModelMpg0Envmap(VuUnit& vu, u32) {
    float E[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) E[i][j] = qf(vu, vu.itop + i)[j];
    each_node(vu, [&](u32 a) {
        const float* v = qf(vu, a);
        float* n = qf(vu, a + 1);
        float* d3 = qf(vu, a + 3);
        float len = std::sqrt(dot3(v, v));
        float e[3] = {}, m[3];
        for (int j = 0; j < 3; j++) {
            if (len > 0.0f) e[j] = (v[0] * E[0][j] + v[1] * E[1][j] + v[2] * E[2][j]) / len;
            m[j] = n[0] * E[0][j] + n[1] * E[1][j] + n[2] * E[2][j];
        }
        float me = dot3(m, e);
        float r[3];
        for (int j = 0; j < 3; j++) r[j] = e[j] - 2.0f * me * m[j];
        float k = 2.0f * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] - 1.0f) * (r[2] - 1.0f));
        // k is 0 only for a reflection straight along +z: the map's centre.
        n[3] = k > 0.0f ? 0.5f + r[0] / k : 0.5f;
        d3[3] = k > 0.0f ? 0.5f + r[1] / k : 0.5f;
    });
    return 0;
}

// Specular coordinates into x and y of quadword 1 (the normal is read first).
u32 ModelMpg0Specular(VuUnit& vu, u32) {
    float H[4][2];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 2; j++) H[i][j] = qf(vu, vu.itop + i)[j];
    float b = qf(vu, vu.itop + 4)[3];
    each_node(vu, [&](u32 a) {
        float* n = qf(vu, a + 1);
        float s = H[3][0] + b * (n[0] * H[0][0] + n[1] * H[1][0] + n[2] * H[2][0]);
        float t = H[3][1] + b * (n[0] * H[0][1] + n[1] * H[1][1] + n[2] * H[2][1]);
        n[0] = s;
        n[1] = t;
    });
    return 0;
}

u32 ModelMpg0Persfvg(VuUnit& vu, u32) {
    PersData p;
    float* pf = &p.vsp[0].x;
    for (u32 i = 0; i < 7; i++)
        for (int j = 0; j < 4; j++) pf[i * 4 + j] = qf(vu, vu.itop + i)[j];
    const zuFVec &S0 = p.vsp[0], &S1 = p.vsp[1], &C0 = p.vcp[0], &C1 = p.vcp[1];
    each_node(vu, [&](u32 a) {
        float* f0 = qf(vu, a);
        float v[4] = {f0[0], f0[1], f0[2], f0[3]};
        float q = 1.0f / v[2];
        float X = S1.x + S0.x * v[0] * q;
        float Y = S1.y + S0.y * v[1] * q;
        float Z = S1.z + S0.z * q;
        float F = S1.w + S0.w * q;
        F = F < 0.0f ? 0.0f : (F > 255.0f ? 255.0f : F);
        if (std::isnan(F)) F = 0.0f;

        float c[4] = {C1.x + C0.x * v[0], C1.y + C0.y * v[1], C1.z + C0.z * v[2], C1.w + C0.w * v[3]};
        float cw = std::fabs(c[3]);
        u32 flags = (c[0] > cw ? 1u : 0u) | (c[0] < -cw ? 2u : 0u) | (c[1] > cw ? 4u : 0u) | (c[1] < -cw ? 8u : 0u);
        bool inside = X >= p.xyz_min.x && X <= p.xyz_max.x && Y >= p.xyz_min.y && Y <= p.xyz_max.y &&
                      Z >= p.xyz_min.z && Z <= p.xyz_max.z;
        if (!inside) flags |= MODEL_MPG0_BOX_BITS;

        u32* w0 = qu(vu, a);
        w0[0] = static_cast<u32>(VuFtoi4(X));
        w0[1] = static_cast<u32>(VuFtoi4(Y));
        w0[2] = static_cast<u32>(VuFtoi4(Z));
        // Whole fog steps only, so the clip flags keep bits 0-3.
        w0[3] = (static_cast<u32>(VuFtoi0(F)) << 4) | flags;

        float* c2 = qf(vu, a + 2);
        s32* rgba = qi(vu, a + 2);
        const float* mx = &p.rgba_max.x;
        for (int i = 0; i < 4; i++) {
            float ch = VuClampF(c2[i]);
            ch = ch < 0.0f ? 0.0f : (ch > mx[i] ? mx[i] : ch);
            rgba[i] = VuFtoi0(ch);
        }

        float* f3 = qf(vu, a + 3);
        s32* i3 = qi(vu, a + 3);
        float s = VuItof12(i3[0]), t = VuItof12(i3[1]);
        f3[0] = s * q;
        f3[1] = t * q;
        f3[2] = q;
    });
    return 0;
}

u32 ModelMpg0Clip1(VuUnit& vu, u32) {
    mark_strip(vu, true, true, false);
    return 0;
}

u32 ModelMpg0Clipv(VuUnit& vu, u32) {
    mark_strip(vu, false, false, true);
    return 0;
}

u32 ModelMpg0Clip0v(VuUnit& vu, u32) {
    mark_strip(vu, true, false, true);
    return 0;
}
