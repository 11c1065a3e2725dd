#include "src/game/efct/efct_particle_plate_render.h"

#include <bit>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_spherical_sonic_render.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr float PLATE_PI = std::bit_cast<float>(0x40490FDAu);   // 3.1415925
// Columns per block of a row too long for one block: 212 quadwords with the
// tags fit an empty scratchpad half.
constexpr int PLATE_CHUNK = 35;
// A row of at most this many quadwords goes as one block: flushed to below
// the threshold (128) before it, header included, it stays inside a half.
constexpr int PLATE_ROW_QWC_MAX = 120;

// The per-call scratch: the plate matrix, the rotation matrix and the bend
// samples, on the effect stack (the old form keeps its world-view copy
// first). Null, with nothing pushed, when the stack has no room.
struct Scratch {
    zuMat* plate;
    zuMat* rot;
    float* bend;
    int pushed;
};

bool push_scratch(Scratch* s, int w_segs, const char* name) {
    s->pushed = 0;
    void* p[3] = {};
    const int sizes[3] = {static_cast<int>(sizeof(zuMat)), static_cast<int>(sizeof(zuMat)),
                          4 * (w_segs > 0 ? w_segs : 0) + 4};
    for (int i = 0; i < 3; i++) {
        p[i] = EfctKernelPushSPad(sizes[i], name);
        if (!p[i]) {
            while (s->pushed-- > 0) EfctPopSPad();
            return false;
        }
        s->pushed++;
    }
    s->plate = static_cast<zuMat*>(p[0]);
    s->rot = static_cast<zuMat*>(p[1]);
    s->bend = static_cast<float*>(p[2]);
    return true;
}

void pop_scratch(const Scratch& s) {
    for (int i = 0; i < s.pushed; i++) EfctPopSPad();
}

// The bump of particle no sampled at the w_segs + 1 column edges.
void sample_bend(gKeyControl* curve, float amp, int w_segs, float* bend) {
    if (!curve) {
        for (int j = 0; j <= w_segs; j++) bend[j] = 0.0f;
        return;
    }
    gKeyControlSetKeyValue(curve, 1, 0, amp);
    gKeyControlUpdateKeyTable(curve);
    const float dt = 1.0f / static_cast<float>(w_segs);
    float t = 0.0f;
    for (int j = 0; j <= w_segs; j++) {
        gKeyControlGetKeyValue(curve, &bend[j], t);
        t += dt;
    }
}

// The plate's local-to-world matrix: the normal's frame turned about Z by
// sheeta (brought below π by one step only) and then about Y by dir.
void plate_frame(const PlatePacketWork& w, int no, zuMat* rot, zuMat* out) {
    zuMat n = zu_unit_matrix;
    EfctNormalToMatrix(w.normal[no], &n);
    float a = w.sheeta[no];
    if (a > PLATE_PI) a -= EFCT_SHELL_TWO_PI;
    const float angles[4] = {0.0f, w.dir[no], a, 0.0f};
    sceVu0RotMatrix(rot->m, zu_unit_matrix.m, angles);
    for (int r = 0; r < 3; r++) n.m[r][3] = 0.0f;
    n.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    EfctShellMul(out, n, *rot);
    out->v[3] = zuFVec{w.pos[no].x, w.pos[no].y, w.pos[no].z, 1.0f};
}

// Rows of particle no: row(i) opens row i, column(x, y, z1, z2, S, T1, T2, c1,
// c2) takes each column.
template <class Row, class Column>
void plate_rows(const PlatePacketWork& w, int no, const float* bend, Row row, Column column) {
    const float ws = static_cast<float>(w.w_segs), hs = static_cast<float>(w.h_segs);
    const zuFVec& st = w.st[no];
    const float dx = w.width[no] / ws, dz = w.height[no] / hs;
    const float dS = (st.z - st.x) / ws, dT = (st.w - st.y) / hs;
    float z = -w.height[no] * 0.5f, T = st.y;
    for (int i = 0; i < w.h_segs; i++) {
        const float z2 = z + dz, T2 = T + dT;
        const u32 c1 = EfctShellFade(w.rgba[no], w.bottomFadeFlg && i == 0);
        const u32 c2 = EfctShellFade(w.rgba[no], w.topFadeFlg && i == w.h_segs - 1);
        row(i);
        float x = -w.width[no] * 0.5f, S = st.x;
        for (int j = 0; j <= w.w_segs; j++) {
            column(x, w.radius[no] + bend[j], z, z2, j == w.w_segs ? st.z : S, T, T2, c1, c2);
            x += dx;
            S += dS;
        }
        z = z2;
        T = T2;
    }
}

bool has_rows(const PlatePacketWork& w) { return w.w_segs >= 1 && w.h_segs >= 1; }

}  // namespace

gKeyControl* EfctParticlePlateRenderCurveKeyCreate(float height, float) {
    gKeyControl* curve = gKeyControlCreate(3, 1);
    if (!curve) return curve;
    gKeyControlSetTime(curve, 0.0f);
    const float times[3] = {0.0f, 0.5f, 1.0f};
    const float values[3] = {0.0f, height, 0.0f};
    for (int k = 0; k < 3; k++) {
        gKeyControlSetKeyTime(curve, k, times[k]);
        gKeyControlSetKeyValue(curve, k, 0, values[k]);
    }
    gKeyControlUpdateKeyTable(curve);
    return curve;
}

EfctGifPacket* EfctParticlePlatePacketSet(PlatePacketWork* work, int nums) {
    if (!work) return nullptr;
    EfctGifPacket* pk = &work->gifPacket;
    const char* name = "EfctParticlePlatePacketSet";
    auto* wvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), name));
    if (!wvMat) return pk;
    Scratch s;
    if (!push_scratch(&s, work->w_segs, name)) {
        EfctPopSPad();
        return pk;
    }
    *wvMat = *zuGetWorldViewMatrix();
    EfctShellAD ad;
    EfctShellADBegin(&ad, pk);
    sceVif1PkAddGsAD(&pk->packet, GS_TEX1_1, GsTex1Value(true, 0, 1, 1));
    gKeyControl* curve = EfctParticlePlateRenderCurveKeyCreate(0.0f, 0.5f);
    for (int no = 0; no < nums && !pk->packet.overflow; no++) {
        sceVif1PkAddGsAD(&pk->packet, GS_TEX0_1, work->texTransTag[no]);
        sceVif1PkAddGsAD(&pk->packet, GS_CLAMP_1, EfctShellClamp(work->uMode, work->vMode, work->crop[no]));
        if (!has_rows(*work)) continue;
        sample_bend(curve, work->amp[no], work->w_segs, s.bend);
        plate_frame(*work, no, s.rot, s.plate);
        EfctShellMul(s.plate, *s.plate, *wvMat);
        const zuMat& mv = *s.plate;
        plate_rows(
            *work, no, s.bend, [&](int) { EfctShellADRow(&ad, work->texFlg); },
            [&](float x, float y, float z1, float z2, float S, float T1, float T2, u32 c1, u32 c2) {
                EfctShellADColumn(&ad, EfctShellColumn{EfctShellApply(mv, x, y, z1), EfctShellApply(mv, x, y, z2), S,
                                                       T1, T2, c1, c2});
            });
    }
    if (curve) gKeyControlDestroy(curve);
    pop_scratch(s);
    EfctPopSPad();
    FlushCache(0);
    return pk;
}

EfctGifPacket* EfctParticlePlatePacketSetNew(PlatePacketWork* work, int nums) {
    if (!work) return nullptr;
    EfctGifPacket* pk = &work->gifPacket;
    Scratch s;
    if (!push_scratch(&s, work->w_segs, "EfctParticlePlatePacketSetNew")) return pk;
    EfctShellPacked w;
    EfctShellPackedBegin(&w, pk);
    gKeyControl* curve = EfctParticlePlateRenderCurveKeyCreate(0.0f, 0.5f);
    const u64 prim = EfctShellPrim(work->texFlg);
    const int cols = work->w_segs + 1;
    // A row too long for one block goes in blocks that each start an empty
    // half; the strip runs on across them.
    const bool split = EfctShellBlockQwc(cols) > PLATE_ROW_QWC_MAX;
    for (int no = 0; no < nums && !pk->packet.overflow; no++) {
        EfctShellPackedHeader(&w, false, prim, EfctShellClamp(work->uMode, work->vMode, work->crop[no]),
                              work->texTransTag[no]);
        if (!has_rows(*work)) continue;
        sample_bend(curve, work->amp[no], work->w_segs, s.bend);
        plate_frame(*work, no, s.rot, s.plate);
        EfctShellPackedFrame(&w, *s.plate, work->pos[no]);
        plate_rows(
            *work, no, s.bend,
            [&](int i) {
                // Every finished row may move the half out: a plate never
                // holds more than one row above the threshold.
                if (i > 0 && w.spad) SprPkFlush();
                EfctShellPackedRow(&w, cols, split ? PLATE_CHUNK : cols, split, true, prim);
            },
            [&](float x, float y, float z1, float z2, float S, float T1, float T2, u32 c1, u32 c2) {
                EfctShellPackedColumn(&w, zuFVec{x, y, z1, 1.0f}, zuFVec{x, y, z2, 1.0f}, S, T1, T2, c1, c2);
            });
        if (w.spad) SprPkFlush();
    }
    if (curve) gKeyControlDestroy(curve);
    pop_scratch(s);
    return pk;
}
