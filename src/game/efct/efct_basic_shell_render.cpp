// Spherical sonic shells, the sphere belts and the particle plates.
#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_basic_sonic_render_internal.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"

using namespace efct_sonic_detail;

namespace {

// π as the program rounds it (3.1415925).
constexpr float F_PI = std::bit_cast<float>(0x40490FDAu);
// Columns per PACKED block of the shells and of plate rows too long for one
// block: 35 columns, 212 quadwords with the tags, always fit an empty
// scratchpad half.
constexpr int SHELL_CHUNK = 35;
// A plate row of at most this many quadwords goes as one block: flushed to
// below the threshold (128) before it, header included, it stays inside a
// half.
constexpr int PLATE_ROW_QWC_MAX = 120;

// ---- spherical shells ---------------------------------------------------------

// The arguments every shell kernel shares.
struct Shell {
    // The pointers lead to arrays indexed by particle number; the segment counts, flags and modes
    // hold for the whole call.
    const zuFVec* pos;
    const float *radius, *upperGamma, *lowerGamma, *sSheeta;
    // Texture rectangle: S runs from x to z across the columns, T from y to w over the rows.
    const zuFVec* st;
    const zuSVec* crop;
    const u32* rgba;
    int w_segs, h_segs;
    const u64* texTransTag;
    // A nonzero ymode lowers the shell by its radius.
    int texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode;
    // The arc a shell covers, measured against 360; null gives the full turn.
    const float* divideSheeta;
    const zuFVec* scale;   // null for the unscaled forms
};

// Particle no's rows: row(i) opens row i, column(p1, p2, S, T1, T2, c1, c2)
// takes each column's local points on the lower and the upper edge.
template <class Row, class Column>
void shell_rows(const Shell& a, u32 no, Row row, Column column) {
    // Leaves before the divisions below when either count is under 1, so no row is opened.
    if (a.w_segs < 1 || a.h_segs < 1) return;
    const float ws = static_cast<float>(a.w_segs), hs = static_cast<float>(a.h_segs);
    float divH = a.radius[no];
    float dSheeta = EFCT_SHELL_TWO_PI / ws;
    // A partial arc shrinks the sphere as well as the step between columns. For 180 with radius 10
    // and 8 segments, divH becomes 5 and the step falls from an eighth of a turn to a sixteenth.
    if (a.divideSheeta) {
        divH *= a.divideSheeta[no] * F_INV_360;
        dSheeta *= a.divideSheeta[no] * F_INV_360;
    }
    const zuFVec& st = a.st[no];
    const float dGamma = (a.upperGamma[no] - a.lowerGamma[no]) / hs;
    const float dS1 = (st.z - st.x) / ws, dT1 = (st.w - st.y) / hs;
    const float sx = a.scale ? a.scale[no].x : 1.0f, sy = a.scale ? a.scale[no].y : 1.0f;
    const float sz = a.scale ? a.scale[no].z : 1.0f;
    // The drop is the full radius, neither divided nor scaled. An undivided, unscaled shell thus
    // has its gamma 0 pole at the local origin, while a y scale of 2 with radius 10 puts that pole
    // at 10 * 2 - 10 = 10.
    const float drop = a.ymode ? a.radius[no] : 0.0f;
    // A full turn closes on the very angle it started from, so the seam's points match exactly
    // instead of carrying the rounding of the summed steps. A partial arc ends at its own far
    // angle.
    const float closeSheeta = a.divideSheeta ? a.sSheeta[no] + dSheeta * ws : a.sSheeta[no];
    // Gamma is measured from the +Y pole and theta runs around Y starting at +Z. The sine of gamma
    // gives the ring's radius and the cosine its height.
    auto point = [&](float gamma, float sinT, float cosT) {
        const float sg = EfctShellSin(gamma) * divH;
        return zuFVec{sg * sinT * sx, EfctShellCos(gamma) * divH * sy - drop, sg * cosT * sz, 1.0f};
    };
    float gamma = a.lowerGamma[no], T = st.y;
    for (int i = 0; i < a.h_segs; i++) {
        const float gamma2 = gamma + dGamma, T2 = T + dT1;
        // Fading touches just the outermost edges: the lower edge of the first row and the upper
        // edge of the last. With h_segs 1, both fall on the same row.
        const u32 c1 = EfctShellFade(a.rgba[no], a.bottomFadeFlg && i == 0);
        const u32 c2 = EfctShellFade(a.rgba[no], a.topFadeFlg && i == a.h_segs - 1);
        row(i);
        float theta = a.sSheeta[no], S = st.x;
        // A row has one column more than it has segments: 8 segments take 9 columns, the last
        // being the closing one.
        for (int j = 0; j <= a.w_segs; j++) {
            const bool closing = j == a.w_segs;
            const float th = closing ? closeSheeta : theta;
            const float sinT = EfctShellSin(th), cosT = EfctShellCos(th);
            // The closing column takes st.z itself and not the summed S, so the texture ends
            // exactly on its far edge.
            column(point(gamma, sinT, cosT), point(gamma2, sinT, cosT), closing ? st.z : S, T, T2, c1, c2);
            theta += dSheeta;
            S += dS1;
        }
        // Wrapping waits until the row is done, so the two edges of a row stay one plain dGamma
        // step apart.
        gamma = EfctShellWrapGamma(gamma2);
        T = T2;
    }
}

// Writes a header, the particle's matrix and then its rows, in that order. The points handed on
// are local ones; the matrix and position go ahead of them through EfctShellPackedFrame. The
// packet pointer comes back unchanged, also when there is nothing to draw.
EfctGifPacket* shell_new(EfctGifPacket* efctPacket, const zuMat* mats, u32 sonicBNums, const Shell& a) {
    if (!efctPacket || sonicBNums == 0) return efctPacket;
    EfctShellPacked w;
    EfctShellPackedBegin(&w, efctPacket);
    const u64 prim = EfctShellPrim(a.texFlg);
    for (u32 no = 0; no < sonicBNums; no++) {
        EfctShellPackedHeader(&w, true, prim, EfctShellClamp(a.uMode, a.vMode, a.crop[no]), a.texTransTag[no]);
        EfctShellPackedFrame(&w, mats[no], a.pos[no]);
        shell_rows(
            a, no,
            [&](int) {
                // The previous column counts as outside: a row's first column
                // never closes a triangle with the row before it.
                w.clip.Reset(0xFFFFFFu);
                // The column count includes the closing column, hence w_segs + 1; a longer row
                // than SHELL_CHUNK is divided into blocks.
                EfctShellPackedRow(&w, a.w_segs + 1, SHELL_CHUNK, true, false, prim);
            },
            [&](const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2, u32 c1, u32 c2) {
                EfctShellPackedColumn(&w, p1, p2, s, t1, t2, c1, c2);
            });
    }
    return efctPacket;
}

// ---- particle plates -----------------------------------------------------------

// The per-call scratch: the plate matrix, the rotation matrix and the bend
// samples, on the effect stack (the old form keeps its world-view copy
// first). Null, with nothing pushed, when the stack has no room.
struct Scratch {
    zuMat* plate;
    zuMat* rot;
    float* bend;
    int pushed;
};

// Either the three blocks are pushed and the pointers set, or the stack is left as it was found
// and the pointers must not be used.
bool push_scratch(Scratch* s, int w_segs, const char* name) {
    s->pushed = 0;
    void* p[3] = {};
    // The bend block holds w_segs + 1 floats: 8 segments take 36 bytes. A negative count is taken
    // as 0, which still leaves room for one float.
    const int sizes[3] = {static_cast<int>(sizeof(zuMat)), static_cast<int>(sizeof(zuMat)),
                          4 * (w_segs > 0 ? w_segs : 0) + 4};
    for (int i = 0; i < 3; i++) {
        p[i] = EfctKernelPushSPad(sizes[i], name);
        // Takes back what was pushed so far. If the third push fails, pushed is 2 and the loop
        // pops twice.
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

// The effect stack is last in, first out, so a caller that pushed its own block before the scratch
// must pop that block after this call.
void pop_scratch(const Scratch& s) {
    for (int i = 0; i < s.pushed; i++) EfctPopSPad();
}

// The bump of particle no sampled at the w_segs + 1 column edges.
void sample_bend(gKeyControl* curve, float amp, int w_segs, float* bend) {
    // The curve is null when it could not be created. The samples are still written, because the
    // rows read them in any case, and the plate comes out flat.
    if (!curve) {
        for (int j = 0; j <= w_segs; j++) bend[j] = 0.0f;
        return;
    }
    // The particles of a call share one curve, so its middle key is rewritten for each of them,
    // and the key table is brought up to date before any value is read.
    gKeyControlSetKeyValue(curve, 1, 0, amp);
    gKeyControlUpdateKeyTable(curve);
    // Needs w_segs of at least 1, which the callers test first. Four segments sample the curve at
    // 0, 0.25, 0.5, 0.75 and 1, so the middle column meets the key that holds amp.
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
    // An angle of 4.0 becomes about -2.28, but 10.0 becomes about 3.72 and stays above π.
    if (a > F_PI) a -= EFCT_SHELL_TWO_PI;
    const float angles[4] = {0.0f, w.dir[no], a, 0.0f};
    sceVu0RotMatrix(rot->m, zu_unit_matrix.m, angles);
    // Resets the fourth column and the translation row, so the product is a turn alone before
    // place puts the particle's position in.
    for (int r = 0; r < 3; r++) n.m[r][3] = 0.0f;
    n.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    EfctShellMul(out, n, *rot);
    place(out, w.pos[no]);
}

// Rows of particle no: row(i) opens row i, column(x, y, z1, z2, S, T1, T2, c1,
// c2) takes each column.
template <class Row, class Column>
void plate_rows(const PlatePacketWork& w, int no, const float* bend, Row row, Column column) {
    // Both counts must be at least 1 here; callers test has_rows before they come this far.
    const float ws = static_cast<float>(w.w_segs), hs = static_cast<float>(w.h_segs);
    const zuFVec& st = w.st[no];
    const float dx = w.width[no] / ws, dz = w.height[no] / hs;
    const float dS = (st.z - st.x) / ws, dT = (st.w - st.y) / hs;
    // The plate is centred on its own origin: a height of 4 in 4 rows runs from -2 to 2 in steps
    // of 1.
    float z = -w.height[no] * 0.5f, T = st.y;
    for (int i = 0; i < w.h_segs; i++) {
        const float z2 = z + dz, T2 = T + dT;
        const u32 c1 = EfctShellFade(w.rgba[no], w.bottomFadeFlg && i == 0);
        const u32 c2 = EfctShellFade(w.rgba[no], w.topFadeFlg && i == w.h_segs - 1);
        row(i);
        float x = -w.width[no] * 0.5f, S = st.x;
        for (int j = 0; j <= w.w_segs; j++) {
            // The radius lifts the whole plate along its local Y and the bend adds to it by
            // column, so the bump runs across the width and is the same in each row.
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

// Builds each particle's frame from its normal and transforms the points here on the CPU, where
// the New forms pass local points and ready matrices to the packed writer.
EfctGifPacket* EfctSphericalSonicPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                           const float* radius, const float* upperGamma, const float* lowerGamma,
                                           const float* sSheeta, const zuFVec* st, const zuSVec* crop,
                                           const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                           const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                           int uMode, int vMode, int ymode, const float* divideSheeta) {
    if (!efctPacket) return efctPacket;
    zuMat *wvMat, *mvMat;
    // Two blocks come from this push, and the two pops at the end give them back; a return added
    // in between must pop them too.
    if (!push_view_blocks("EfctSphericalSonicPacketSet", &wvMat, &mvMat)) return efctPacket;
    EfctShellAD w;
    EfctShellADBegin(&w, efctPacket);
    // The filter setting is the same for the whole call and is written once, while texture and
    // clamp can change with the particle and are written inside the loop.
    ad(&efctPacket->packet, GS_TEX1_1, TEX1_VALUE);
    const Shell a{pos,         radius, upperGamma, lowerGamma, sSheeta, st,    crop,  rgba,         w_segs,
                  h_segs,      texTransTag, texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta,
                  nullptr};
    for (u32 no = 0; no < sonicBNums && !efctPacket->packet.overflow; no++) {
        ad(&efctPacket->packet, GS_TEX0_1, texTransTag[no]);
        ad(&efctPacket->packet, GS_CLAMP_1, EfctShellClamp(uMode, vMode, crop[no]));
        zuMat frame = zu_unit_matrix;
        EfctNormalToMatrix(normal[no], &frame);
        place(&frame, pos[no]);
        // The product goes to its own block so that the world-view matrix stays intact for the
        // next particle.
        EfctShellMul(mvMat, frame, *wvMat);
        shell_rows(
            a, no, [&](int) { EfctShellADRow(&w, texFlg); },
            [&](const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2, u32 c1, u32 c2) {
                EfctShellADColumn(&w, EfctShellColumn{EfctShellApply(*mvMat, p1.x, p1.y, p1.z),
                                                      EfctShellApply(*mvMat, p2.x, p2.y, p2.z), s, t1, t2, c1, c2});
            });
    }
    EfctPopSPad();
    EfctPopSPad();
    return efctPacket;
}

EfctGifPacket* EfctSphericalSonicPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                              const float* radius, const float* upperGamma, const float* lowerGamma,
                                              const float* sSheeta, const zuFVec* st, const zuSVec* crop,
                                              const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                              const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                              int uMode, int vMode, int ymode, const float* divideSheeta) {
    return shell_new(efctPacket, mats, sonicBNums,
                     Shell{pos, radius, upperGamma, lowerGamma, sSheeta, st, crop, rgba, w_segs, h_segs, texTransTag,
                           texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta, nullptr});
}

// Differs from the unscaled form in the per-particle, per-axis scale, which acts on the local
// points before the matrix does.
EfctGifPacket* EfctScaledSphericalSonicPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                    const float* radius, const float* upperGamma,
                                                    const float* lowerGamma, const float* sSheeta, const zuFVec* st,
                                                    const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs,
                                                    int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                                    int bottomFadeFlg, int uMode, int vMode, int ymode,
                                                    const float* divideSheeta, const zuFVec* scale) {
    return shell_new(efctPacket, mats, sonicBNums,
                     Shell{pos, radius, upperGamma, lowerGamma, sSheeta, st, crop, rgba, w_segs, h_segs, texTransTag,
                           texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta, scale});
}

// Draws one sphere as belts between the angles sGamma and lGamma, each belt a strip around Y. The
// unnamed parameters have no effect.
EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctPacket, const zuMat* mvMat, float radius, float sGamma,
                                    float lGamma, int texFlg, u64 texTransTag, int, const zuFVec* st,
                                    const zuSVec* crop, int uMode, int vMode, float, float, u32 rgba, int,
                                    int beltNums, int beltSegs) {
    if (!efctPacket || !mvMat || !st || !crop) return efctPacket;
    auto* wvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), "EfctSpherePacketSet1"));
    if (!wvMat) return efctPacket;
    *wvMat = *zuGetWorldViewMatrix();
    EfctShellAD w;
    EfctShellADBegin(&w, efctPacket);
    ad(&efctPacket->packet, GS_TEX1_1, TEX1_VALUE);
    ad(&efctPacket->packet, GS_TEX0_1, texTransTag);
    ad(&efctPacket->packet, GS_CLAMP_1, EfctShellClamp(uMode, vMode, *crop));
    // The result overwrites one of its own inputs, as in EfctParticlePlatePacketSet, so
    // EfctShellMul must go on allowing that.
    EfctShellMul(wvMat, *mvMat, *wvMat);
    if (beltNums >= 1) {
        // The angle and T advance by equal shares: a span of π over 4 belts gives π/4 to each.
        const float dGamma = (lGamma - sGamma) / static_cast<float>(beltNums);
        const float dT1 = (st->w - st->y) / static_cast<float>(beltNums);
        // Without segments a belt is its closing column alone, which draws nothing.
        const float dS1 = beltSegs > 0 ? (st->z - st->x) / static_cast<float>(beltSegs) : 0.0f;
        const float dSheeta = beltSegs > 0 ? EFCT_SHELL_TWO_PI / static_cast<float>(beltSegs) : 0.0f;
        float gamma = sGamma, T = st->y;
        // A full packet takes nothing more, so stop once it is full.
        for (int b = 0; b < beltNums && !efctPacket->packet.overflow; b++) {
            const float gamma2 = gamma + dGamma, T2 = T + dT1;
            // Ring radius and height depend on gamma alone, so they are worked out once per belt
            // and the columns add just their angle around Y.
            const float r1 = radius * EfctShellSin(gamma), h1 = radius * EfctShellCos(gamma);
            const float r2 = radius * EfctShellSin(gamma2), h2 = radius * EfctShellCos(gamma2);
            EfctShellADRow(&w, texFlg);
            auto column = [&](float theta, float S) {
                const float sn = EfctShellSin(theta), cs = EfctShellCos(theta);
                EfctShellADColumn(&w, EfctShellColumn{EfctShellApply(*wvMat, r1 * sn, h1, r1 * cs),
                                                      EfctShellApply(*wvMat, r2 * sn, h2, r2 * cs), S, T, T2, rgba,
                                                      rgba});
            };
            float theta = 0.0f, S = st->x;
            for (int j = 0; j < beltSegs; j++) {
                column(theta, S);
                theta += dSheeta;
                S += dS1;
            }
            // Closes the belt at the summed angle, with the exact far S; 16 segments thus give 17
            // columns.
            column(theta, st->z);
            gamma = EfctShellWrapGamma(gamma2);
            T = T2;
        }
    }
    EfctPopSPad();
    return efctPacket;
}

// Makes a bump curve that rises from 0 to height at time 0.5 and falls back to 0 at time 1. The
// second argument is not used. The result may be null, and otherwise the caller must destroy it.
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
    // Brings the key table up to date after the keys are set, as sample_bend also does after
    // changing the middle one.
    gKeyControlUpdateKeyTable(curve);
    return curve;
}

// Transforms the plates on the CPU into the packet held in work. The packet's address is returned
// even when the effect stack has no room, so a pointer that is not null does not show that
// anything was added.
EfctGifPacket* EfctParticlePlatePacketSet(PlatePacketWork* work, int nums) {
    if (!work) return nullptr;
    EfctGifPacket* pk = &work->gifPacket;
    const char* name = "EfctParticlePlatePacketSet";
    auto* wvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), name));
    if (!wvMat) return pk;
    Scratch s;
    // The failed call has already taken back its own pushes, leaving just the world-view block to
    // pop.
    if (!push_scratch(&s, work->w_segs, name)) {
        EfctPopSPad();
        return pk;
    }
    *wvMat = *zuGetWorldViewMatrix();
    EfctShellAD strip;
    EfctShellADBegin(&strip, pk);
    ad(&pk->packet, GS_TEX1_1, TEX1_VALUE);
    // The height of 0 is a placeholder; sample_bend writes the particle's amp over it before the
    // curve is read.
    gKeyControl* curve = EfctParticlePlateRenderCurveKeyCreate(0.0f, 0.5f);
    for (int no = 0; no < nums && !pk->packet.overflow; no++) {
        ad(&pk->packet, GS_TEX0_1, work->texTransTag[no]);
        ad(&pk->packet, GS_CLAMP_1, EfctShellClamp(work->uMode, work->vMode, work->crop[no]));
        // The texture and clamp settings above still go into the packet for a plate without rows.
        if (!has_rows(*work)) continue;
        sample_bend(curve, work->amp[no], work->w_segs, s.bend);
        plate_frame(*work, no, s.rot, s.plate);
        EfctShellMul(s.plate, *s.plate, *wvMat);
        const zuMat& mv = *s.plate;
        plate_rows(
            *work, no, s.bend, [&](int) { EfctShellADRow(&strip, work->texFlg); },
            [&](float x, float y, float z1, float z2, float S, float T1, float T2, u32 c1, u32 c2) {
                EfctShellADColumn(&strip, EfctShellColumn{EfctShellApply(mv, x, y, z1), EfctShellApply(mv, x, y, z2),
                                                          S, T1, T2, c1, c2});
            });
    }
    // The curve is shared by the whole loop and is released once, after the last particle.
    if (curve) gKeyControlDestroy(curve);
    pop_scratch(s);
    EfctPopSPad();
    // Writes the data cache back to memory, so that a DMA transfer of the packet reads what was
    // just written.
    FlushCache(0);
    return pk;
}

// Hands local points to the packed writer with the plate's local-to-world matrix. No world-view
// copy is pushed here, which leaves the scratch as the only blocks to pop.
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
                // An unsplit row passes its own column count as the block size and so goes out as
                // one block; a split one uses SHELL_CHUNK.
                EfctShellPackedRow(&w, cols, split ? SHELL_CHUNK : cols, split, true, prim);
            },
            [&](float x, float y, float z1, float z2, float S, float T1, float T2, u32 c1, u32 c2) {
                // Both points share the column's x and lifted y and differ only in z, the row's
                // near and far edge.
                EfctShellPackedColumn(&w, zuFVec{x, y, z1, 1.0f}, zuFVec{x, y, z2, 1.0f}, S, T1, T2, c1, c2);
            });
        // The row callback flushes before a new row, so the plate's last row needs this flush of
        // its own before the next header is written.
        if (w.spad) SprPkFlush();
    }
    if (curve) gKeyControlDestroy(curve);
    pop_scratch(s);
    return pk;
}
