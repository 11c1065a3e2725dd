/*
 * Draws spherical shells, one per particle, through two writers that share one geometry routine.
 * shell_rows walks a particle's rows and columns, and passes local points, texture coordinates and
 * colours to callbacks. The old form moves the points to view space itself and sends them as A+D
 * register writes; the new forms give local points to the PACKED writer, which transforms them and
 * fills DMA blocks. Both writers keep a clip history to decide which vertices may draw. Each must
 * be begun before its rows, and a row opened before its columns.
 */
#include "src/game/efct/efct_spherical_sonic_render.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_sprpk.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr u64 SHELL_TEX1 = GsTex1Value(true, 0, 1, 1);
static_assert(SHELL_TEX1 == 0x61);
// The tables hold 1.0 as 16384.
constexpr float TABLE_SCALE = 1.0f / 16384.0f;
constexpr float ONE_360TH = std::bit_cast<float>(0x3B360B60u);   // 0.00277777761
// Columns per PACKED block: 35 columns, 212 quadwords with the tags, always
// fit an empty scratchpad half.
constexpr int SHELL_CHUNK = 35;
constexpr u32 DMA_CNT = 0x10000000u;
constexpr u64 GIF_EOP = 1ull << 15;
constexpr u64 GIF_PRE = 1ull << 46;
constexpr u64 GIF_AD = 0xE;
// Registers are read from the low digit up: 2 is ST, 1 is RGBAQ and 5 is XYZ2, so a vertex takes
// three quadwords in that order.
constexpr u64 GIF_ST_RGBAQ_XYZ2 = 0x512;

void ad(EfctGifPacket* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(&pk->packet, reg, value); }

constexpr auto& put_words = EfctKernelPutWords;
constexpr auto& put_u64s = EfctKernelPutU64s;

// The cursor moved past qwc quadwords; null, and the packet marked, when a
// bounded packet has no room for them.
u_int* reserve(sceVif1Packet* pk, int qwc) {
    // The cursor counts 32-bit words, so 4 quadwords need 16. Once overflow is set, even a smaller
    // block that would fit is refused, which keeps later blocks from following a gap. A packet
    // without pEnd is not checked.
    if (pk->pEnd && (pk->overflow || pk->pEnd - pk->pCurrent < qwc * 4)) {
        pk->overflow = 1;
        return nullptr;
    }
    u_int* at = pk->pCurrent;
    pk->pCurrent += qwc * 4;
    return at;
}

// A CNT block of qwc quadwords through VIF DIRECT, its GIF tag next.
void put_block_tags(u_int*& at, u32 qwc, u64 giftag, u64 regs) {
    // qwc counts the GIF tag and its data but not the DMA tag's own quadword, so a caller reserves
    // qwc + 1.
    put_words(at, DMA_CNT | qwc, 0, VIF_CODE_NOP, VifCodeDirect(qwc));
    put_u64s(at, giftag, regs);
}

// The arguments every shell kernel shares.
struct Shell {
    // The pointers other than scale and divideSheeta are read at the particle's index without a
    // null test. The struct is filled by position, so a new field must be added at the same place
    // in each initialiser.
    const zuFVec* pos;
    const float *radius, *upperGamma, *lowerGamma, *sSheeta;
    const zuFVec* st;
    const zuSVec* crop;
    const u32* rgba;
    int w_segs, h_segs;
    const u64* texTransTag;
    int texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode;
    const float* divideSheeta;
    const zuFVec* scale;   // null for the unscaled forms
};

// Particle no's rows: row(i) opens row i, column(p1, p2, S, T1, T2, c1, c2)
// takes each column's local points on the lower and the upper edge.
template <class Row, class Column>
void shell_rows(const Shell& a, u32 no, Row row, Column column) {
    // Also keeps the divisions below from dividing by zero.
    if (a.w_segs < 1 || a.h_segs < 1) return;
    const float ws = static_cast<float>(a.w_segs), hs = static_cast<float>(a.h_segs);
    float divH = a.radius[no];
    float dSheeta = EFCT_SHELL_TWO_PI / ws;
    // divideSheeta is in degrees, and its share of 360 scales both the radius and the column step:
    // 180 gives half a turn at half the radius.
    if (a.divideSheeta) {
        divH *= a.divideSheeta[no] * ONE_360TH;
        dSheeta *= a.divideSheeta[no] * ONE_360TH;
    }
    const zuFVec& st = a.st[no];
    const float dGamma = (a.upperGamma[no] - a.lowerGamma[no]) / hs;
    const float dS1 = (st.z - st.x) / ws, dT1 = (st.w - st.y) / hs;
    const float sx = a.scale ? a.scale[no].x : 1.0f, sy = a.scale ? a.scale[no].y : 1.0f;
    const float sz = a.scale ? a.scale[no].z : 1.0f;
    // With ymode the shell is lowered by its radius. In the plain form, without scale or
    // divideSheeta, the pole at gamma 0 then lies on the particle's position. The drop itself is
    // not scaled.
    const float drop = a.ymode ? a.radius[no] : 0.0f;
    // A full turn closes on the very angle it began with, so the seam has no gap from summed
    // rounding. A partial turn ends at its own last angle.
    const float closeSheeta = a.divideSheeta ? a.sSheeta[no] + dSheeta * ws : a.sSheeta[no];
    auto point = [&](float gamma, float sinT, float cosT) {
        const float sg = EfctShellSin(gamma) * divH;
        return zuFVec{sg * sinT * sx, EfctShellCos(gamma) * divH * sy - drop, sg * cosT * sz, 1.0f};
    };
    float gamma = a.lowerGamma[no], T = st.y;
    for (int i = 0; i < a.h_segs; i++) {
        const float gamma2 = gamma + dGamma, T2 = T + dT1;
        // Only the outer edges fade: the lower edge of the first row and the upper edge of the
        // last. With a single row both flags act on that row.
        const u32 c1 = EfctShellFade(a.rgba[no], a.bottomFadeFlg && i == 0);
        const u32 c2 = EfctShellFade(a.rgba[no], a.topFadeFlg && i == a.h_segs - 1);
        row(i);
        float theta = a.sSheeta[no], S = st.x;
        // One column more than there are segments: 8 segments take 9 columns, the last with S set
        // to st.z.
        for (int j = 0; j <= a.w_segs; j++) {
            const bool closing = j == a.w_segs;
            const float th = closing ? closeSheeta : theta;
            const float sinT = EfctShellSin(th), cosT = EfctShellCos(th);
            column(point(gamma, sinT, cosT), point(gamma2, sinT, cosT), closing ? st.z : S, T, T2, c1, c2);
            theta += dSheeta;
            S += dS1;
        }
        // gamma2 goes to the points unwrapped; the wrap only keeps the start of the next row from
        // growing.
        gamma = EfctShellWrapGamma(gamma2);
        T = T2;
    }
}

EfctGifPacket* shell_new(EfctGifPacket* efctPacket, const zuMat* mats, u32 sonicBNums, const Shell& a) {
    if (!efctPacket || sonicBNums == 0) return efctPacket;
    EfctShellPacked w;
    EfctShellPackedBegin(&w, efctPacket);
    const u64 prim = EfctShellPrim(a.texFlg);
    for (u32 no = 0; no < sonicBNums; no++) {
        EfctShellPackedHeader(&w, true, prim, EfctShellClamp(a.uMode, a.vMode, a.crop[no]), a.texTransTag[no]);
        // Needed before the rows, because each vertex is transformed by the frame stored here.
        EfctShellPackedFrame(&w, mats[no], a.pos[no]);
        shell_rows(
            a, no,
            [&](int) {
                // The previous column counts as outside: a row's first column
                // never closes a triangle with the row before it.
                w.clip.Reset(0xFFFFFFu);
                // The header has already set PRIM for the whole particle, so pre is false. Without
                // a new PRIM the strip is not restarted between rows, which is why the clip
                // history is seeded above.
                EfctShellPackedRow(&w, a.w_segs + 1, SHELL_CHUNK, true, false, prim);
            },
            [&](const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2, u32 c1, u32 c2) {
                EfctShellPackedColumn(&w, p1, p2, s, t1, t2, c1, c2);
            });
    }
    return efctPacket;
}

}  // namespace

// ---- shared row strips ----------------------------------------------------------

float EfctShellSin(float rad) { return static_cast<float>(zuSin(EfctKernelTableAngle(rad))) * TABLE_SCALE; }
float EfctShellCos(float rad) { return static_cast<float>(zuCos(EfctKernelTableAngle(rad))) * TABLE_SCALE; }

u64 EfctShellPrim(int tex) { return GsPrimValue(GS_PRIM_TRISTRIP, true, tex != 0, false, true); }

u64 EfctShellClamp(int uMode, int vMode, const zuSVec& crop) {
    // crop holds MINU, MINV, MAXU, MAXV, while the register takes both U limits before the V
    // limits, hence x, z, y, w.
    return GsClampValue(static_cast<u32>(uMode), static_cast<u32>(vMode), static_cast<u32>(crop.x),
                        static_cast<u32>(crop.z), static_cast<u32>(crop.y), static_cast<u32>(crop.w));
}

float EfctShellWrapGamma(float gamma) {
    // A single step is enough only while gamma is less than one turn out of range: 6.5 becomes
    // about 0.217. Exactly 2π stays as it is.
    if (gamma > EFCT_SHELL_TWO_PI) return gamma - EFCT_SHELL_TWO_PI;
    if (gamma < 0.0f) return gamma + EFCT_SHELL_TWO_PI;
    return gamma;
}

zuFVec EfctShellApply(const zuMat& m, float x, float y, float z) {
    return zuFVec{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                  x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                  x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
                  x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}

void EfctShellMul(zuMat* out, const zuMat& a, const zuMat& b) {
    // Built apart from the output, so out may be the same matrix as a or b.
    zuMat r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
}

void EfctShellADBegin(EfctShellAD* w, EfctGifPacket* pk) {
    w->pk = pk;
    EfctKernelGuardMatrix(&w->guard, zuGetViewClipMatrix());
    w->vs = zuGetViewScreenMatrix();
    zu_gte = *w->vs;
    // Zero means that the earlier vertices count as inside.
    w->clip.Reset(0);
}

void EfctShellADRow(EfctShellAD* w, int tex) {
    ad(w->pk, GS_PRIM, EfctShellPrim(tex));
    // The PRIM write restarts the strip, so vertices of the previous row cannot join this one and
    // need not be remembered.
    w->clip.Reset(0);
}

void EfctShellADColumn(EfctShellAD* w, const EfctShellColumn& c) {
    w->clip.Push(EfctKernelOutside(&w->guard, &c.v1));
    w->clip.Push(EfctKernelOutside(&w->guard, &c.v2));
    // In a strip, a column's two vertices close two triangles, which together use this column and
    // the one before. If one of the four is outside, both triangles are dropped: XYZ3 enters the
    // vertex in the strip without drawing.
    const u32 xyz = w->clip.AnyOut(4) ? GS_XYZ3 : GS_XYZ2;
    // zu_gte is shared, so it is loaded again before each projection rather than relied on since
    // the begin call.
    zu_gte = *w->vs;
    const EfctKernelVertex p1 = EfctKernelProject(c.v1), p2 = EfctKernelProject(c.v2);
    // S and T are multiplied by q for perspective-correct texturing. The position comes last for
    // each vertex, since that write takes up the ST and RGBAQ set before it.
    ad(w->pk, GS_ST, GsStValue(c.s * p1.q, c.t1 * p1.q));
    ad(w->pk, GS_RGBAQ, GsRgbaqPacked(c.c1, p1.q));
    ad(w->pk, xyz, EfctKernelXyz(p1));
    ad(w->pk, GS_ST, GsStValue(c.s * p2.q, c.t2 * p2.q));
    ad(w->pk, GS_RGBAQ, GsRgbaqPacked(c.c2, p2.q));
    ad(w->pk, xyz, EfctKernelXyz(p2));
}

void EfctShellPackedBegin(EfctShellPacked* w, EfctGifPacket* pk) {
    EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), EfctClipMat24());
    w->pk = pk;
    // Taken after the load above; the frame and vertex steps read their matrices through it.
    w->b = EfctVuBatchCurrent();
    w->clip.Reset(0);
    // Flushing concerns the scratchpad packet alone, so other packets skip it.
    w->spad = SprPkWorkPointer()->pk == &pk->packet;
    w->col = w->cols = w->chunk = 0;
    w->at = nullptr;
}

void EfctShellPackedFrame(EfctShellPacked* w, const zuMat& axes, const zuFVec& pos) {
    zuMat local = axes;
    // Clears the w column of the axis rows and then replaces row 3, so whatever the caller's
    // matrix holds there has no effect.
    for (int r = 0; r < 3; r++) local.m[r][3] = 0.0f;
    local.v[3] = zuFVec{pos.x, pos.y, pos.z, 1.0f};
    EfctShellMul(&w->lv, local, w->b->wv);
    // A point's w is then its view depth, which the projection divides by.
    for (int r = 0; r < 4; r++) w->lv.m[r][3] = w->lv.m[r][2];
}

void EfctShellPackedHeader(EfctShellPacked* w, bool pre, u64 prim, u64 clamp, u64 tex0) {
    // Whatever the caller left stays below the flush threshold, so the header
    // and a row block after it never pass the half.
    if (w->spad) SprPkFlush();
    u_int* at = reserve(&w->pk->packet, 4);
    if (!at) return;
    // Two A+D writes after the GIF tag make 3 quadwords, and the DMA tag makes the 4 reserved. The
    // 1 at bit 60 is the number of registers per loop.
    put_block_tags(at, 3, 2 | GIF_EOP | (pre ? GIF_PRE | prim << 47 : 0) | 1ull << 60, GIF_AD);
    put_u64s(at, clamp, GS_CLAMP_1);
    put_u64s(at, tex0, GS_TEX0_1);
}

void EfctShellPackedRow(EfctShellPacked* w, int cols, int chunk, bool flushAll, bool pre, u64 prim) {
    w->cols = cols;
    // At least 1, because the column step takes a remainder by it.
    w->chunk = chunk > 0 ? chunk : 1;
    w->col = 0;
    w->flushAll = flushAll;
    w->pre = pre;
    w->prim = prim;
    // No block is open yet; the row's first column opens one.
    w->at = nullptr;
}

namespace {

// The next block of the row: PRIM only in the row's first, so the strip runs
// on across the blocks.
void open_block(EfctShellPacked* w) {
    // The flush must come before the reservation, since the block is written at the cursor it
    // leaves.
    if (w->flushAll && w->spad) SprPkFlushAll();
    // 41 columns in chunks of 35 give blocks of 35 and 6 columns, which take 212 and 38 quadwords.
    const int n = std::min(w->chunk, w->cols - w->col);
    w->at = reserve(&w->pk->packet, EfctShellBlockQwc(n));
    if (!w->at) return;
    const bool pre = w->pre && w->col == 0;
    // Two vertices per column are the loops, each of three registers, so the data is 6n quadwords
    // and the GIF tag makes 6n + 1.
    const u64 giftag = static_cast<u64>(2 * n) | GIF_EOP | (pre ? GIF_PRE | w->prim << 47 : 0) | 3ull << 60;
    put_block_tags(w->at, static_cast<u32>(6 * n + 1), giftag, GIF_ST_RGBAQ_XYZ2);
}

// A vertex as the PACKED block takes it: STQ, RGBA and XYZ2, the last word
// all ones for no kick.
struct Vertex {
    float stq[4];
    u32 rgba[4];
    u32 xyz[4];
};
static_assert(sizeof(Vertex) == 48);

// Puts a vertex at the block's cursor; returns it, or null when the packet
// had no room for the block.
Vertex* put_vertex(EfctShellPacked* w, const zuFVec& p, float s, float t, u32 rgba) {
    const zuMat24& vs = w->b->vs24;
    const zuFVec v = EfctShellApply(w->lv, p.x, p.y, p.z);
    // Recorded before the test for room, so the history stays in step with the strip even when
    // nothing is written.
    w->clip.Push(EfctKernelOutside24(w->b->c24, v));
    if (!w->at) return nullptr;
    // w holds the view depth, set up by EfctShellPackedFrame.
    const float q = 1.0f / v.w;
    // Screen positions have 4 fraction bits: 2048.5 becomes 32776. The mask below keeps the low 16
    // bits.
    const int x = EfctKernelFtoi((vs.d[0][0] * v.x * q + vs.d[1][0]) * 16.0f);
    const int y = EfctKernelFtoi((vs.d[0][1] * v.y * q + vs.d[1][1]) * 16.0f);
    const Vertex vx = {{s * q, t * q, q, 0.0f},
                       {rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24},
                       {static_cast<u32>(x) & 0xFFFF, static_cast<u32>(y) & 0xFFFF,
                        EfctKernelFtou(vs.d[0][2] * q + vs.d[1][2]), 0}};
    auto* at = reinterpret_cast<Vertex*>(w->at);
    std::memcpy(static_cast<void*>(at), &vx, sizeof(vx));
    w->at += sizeof(Vertex) / sizeof(u_int);
    return at;
}

}  // namespace

void EfctShellPackedColumn(EfctShellPacked* w, const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2,
                           u32 c1, u32 c2) {
    // Columns beyond the count given to the row are ignored, since no block has room for them.
    if (w->col >= w->cols) return;
    // True for column 0 and then once per chunk, so with chunks of 35 at columns 0, 35 and 70.
    if (w->col % w->chunk == 0) open_block(w);
    w->col++;
    Vertex* v1 = put_vertex(w, p1, s, t1, c1);
    Vertex* v2 = put_vertex(w, p2, s, t2, c2);
    // Decided only after both vertices are in the history, because the second one being outside
    // must also stop the first. The words are patched in place in the open block.
    if (v1 && v2 && w->clip.AnyOut(4)) v1->xyz[3] = v2->xyz[3] = 0xFFFFFFFFu;
}

// ---- the kernels ----------------------------------------------------------------

EfctGifPacket* EfctSphericalSonicPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                           const float* radius, const float* upperGamma, const float* lowerGamma,
                                           const float* sSheeta, const zuFVec* st, const zuSVec* crop,
                                           const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                           const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                           int uMode, int vMode, int ymode, const float* divideSheeta) {
    if (!efctPacket) return efctPacket;
    const char* name = "EfctSphericalSonicPacketSet";
    auto* wvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), name));
    if (!wvMat) return efctPacket;
    auto* mvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), name));
    if (!mvMat) {
        // Gives back the first matrix, so pushes and pops stay balanced on this exit too.
        EfctPopSPad();
        return efctPacket;
    }
    *wvMat = *zuGetWorldViewMatrix();
    EfctShellAD w;
    EfctShellADBegin(&w, efctPacket);
    ad(efctPacket, GS_TEX1_1, SHELL_TEX1);
    const Shell a{pos,         radius, upperGamma, lowerGamma, sSheeta, st,    crop,  rgba,         w_segs,
                  h_segs,      texTransTag, texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta,
                  nullptr};
    // Stops at a full packet, as further writes would add nothing.
    for (u32 no = 0; no < sonicBNums && !efctPacket->packet.overflow; no++) {
        ad(efctPacket, GS_TEX0_1, texTransTag[no]);
        ad(efctPacket, GS_CLAMP_1, EfctShellClamp(uMode, vMode, crop[no]));
        zuMat frame = zu_unit_matrix;
        EfctNormalToMatrix(normal[no], &frame);
        // Set after the normal has been turned into axes, so the translation row holds the
        // position whatever that call left in it.
        frame.v[3] = zuFVec{pos[no].x, pos[no].y, pos[no].z, 1.0f};
        // Local to view, so the column callback can pass its points straight to the guard test and
        // projection.
        EfctShellMul(mvMat, frame, *wvMat);
        shell_rows(
            a, no, [&](int) { EfctShellADRow(&w, texFlg); },
            [&](const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2, u32 c1, u32 c2) {
                EfctShellADColumn(&w, EfctShellColumn{EfctShellApply(*mvMat, p1.x, p1.y, p1.z),
                                                      EfctShellApply(*mvMat, p2.x, p2.y, p2.z), s, t1, t2, c1, c2});
            });
    }
    // One pop for each of the two matrices.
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
    // The null scale makes shell_rows use 1.0 on each axis.
    return shell_new(efctPacket, mats, sonicBNums,
                     Shell{pos, radius, upperGamma, lowerGamma, sSheeta, st, crop, rgba, w_segs, h_segs, texTransTag,
                           texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta, nullptr});
}

EfctGifPacket* EfctScaledSphericalSonicPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                    const float* radius, const float* upperGamma,
                                                    const float* lowerGamma, const float* sSheeta, const zuFVec* st,
                                                    const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs,
                                                    int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                                    int bottomFadeFlg, int uMode, int vMode, int ymode,
                                                    const float* divideSheeta, const zuFVec* scale) {
    // Same path as the unscaled form, but scale[no] stretches each point along the particle's
    // local axes before its matrix is applied.
    return shell_new(efctPacket, mats, sonicBNums,
                     Shell{pos, radius, upperGamma, lowerGamma, sSheeta, st, crop, rgba, w_segs, h_segs, texTransTag,
                           texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode, divideSheeta, scale});
}
