/*
 * Draws line particles as flat wedges laid out in view space around each particle's position.
 * Create installs the render function only when the record has its keys and texture name, and the
 * render loop relies on that. The loop opens one scratchpad packet, writes the shared state, then
 * for each visible particle reads its keys, pulls its position into the allowed camera distances,
 * sets the texture and passes the corner offsets to DrawPLine. The packet is flushed after each
 * such particle and executed once after the loop.
 */
#include "src/game/efct/efct_p_r_line.h"

#include <cassert>
#include <cmath>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_test.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr u32 VIF_STCYCL_1_1 = 0x01000101u;
constexpr u64 LINE_PRIM = 0x5C;      // triangle strip, Gouraud, textured, alpha-blended
// The far packet is 6 quadwords longer for two more vertices, so a vertex takes 3: 2 + 3 * 3 = 11
// here and 2 + 5 * 3 = 17 there, the 2 being the head and the primitive tag.
constexpr int NEAR_QWC = 11;         // 176 bytes
constexpr int FAR_QWC = 17;          // 272 bytes

// One quadword: a DMA tag that sends the qwc quadwords right behind it, then the two VIF codes in
// the tag's upper half. The qwc leaves out this quadword itself, which is why callers pass their
// total less one.
void put_head(u_int*& at, u32 qwc) { EfctKernelPutWords(at, 0x10000000u | qwc, 0, VIF_STCYCL_1_1, VifCodeDirect(qwc)); }

// Points are row vectors, so the translation sits in row 3 and is scaled by w. The returned w is
// set to 1 and is not the product's.
zuFVec apply(const zuMat& m, const zuFVec& p, float w) {
    return zuFVec{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + w * m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + w * m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + w * m.m[3][2], 1.0f};
}

// v starts at 0, so a lookup that writes nothing gives 0.
float key_value(const EfctFloatKey* keys, int nums, float timer) {
    float v = 0.0f;
    EfctFloatKeyGetValue(keys, nums, timer, &v);
    return v;
}

}  // namespace

// Null comes back only when the work could not be attached. A work that has nothing to draw is
// still returned, just without the render function being set here.
void* EfctPLineRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctPLineWork>(renderWork);
    if (!work) return nullptr;
    const EfctPLineInitData* d = work->initData;
    if (!d) return work;
    if (const char* name = d->texDataName.get()) EfctCtrl2DObjInit(&work->efctCtrl2D, name);
    // A streak without one of its keys or its named data has nothing to draw.
    const bool keys = d->colorKey.get() && d->colorKeyNums > 0 && d->outWidthKey.get() && d->outWidthKeyNums > 0 &&
                      d->lengthKey.get() && d->lengthKeyNums > 0 && d->minDistKey.get() && d->minDistKeyNums > 0 &&
                      d->maxDistKey.get() && d->maxDistKeyNums > 0 && d->animNoKey.get() && d->animNoKeyNums > 0;
    // This check is what lets the render loop clamp to colorKeyNums - 1 and animKeyNums - 1
    // without reaching -1.
    if (keys && d->texDataName.get()) renderWork->renderFunc = EfctPLineRender;
    return work;
}

void* EfctPLineRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    return EfctPRenderWorkDestroy2D<EfctPLineWork>(renderWork);
}

char* EfctPLineUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctPLineInitDataUnserializeMain, "EfctPLineInitData");
}

int EfctPLineRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    return EfctPLineRenderMain(renderWork, lMat, particleTable, particleNums);
}

// Scales the point along its line of sight in view space, so it keeps its place on screen while
// its distance changes. With minDist 10, a view point (0, 3, 4) at distance 5 gets k = 2 and
// becomes (0, 6, 8). Pass lMat and invLMat together or neither, or the result lands in a different
// space from pos.
zuFVec EfctPLineClampDistance(const zuFVec& pos, const zuMat* lMat, const zuMat* invLMat, float minDist,
                              float maxDist) {
    const zuFVec p = lMat ? apply(*lMat, pos, 1.0f) : zuFVec{pos.x, pos.y, pos.z, 1.0f};
    zuFVec c = apply(*CameraNowMatrix(), p, 1.0f);
    const float d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    float to;
    // A point already inside the band is returned as it came, without a trip through the matrices
    // and its rounding. If the bounds cross, minDist wins because it is tested first.
    if (d < minDist)
        to = minDist;
    else if (d > maxDist)
        to = maxDist;
    else
        return pos;
    // A point on the camera itself has no line of sight: it stays put.
    if (!(d > 0.0f)) return pos;
    const float k = to / d;
    c = zuFVec{c.x * k, c.y * k, c.z * k, 1.0f};
    zuFVec w = apply(*CameraMatrixR(), c, 1.0f);
    return invLMat ? apply(*invLMat, w, 1.0f) : w;
}

// The texture runs from s0 at the tip to s1 at the far edge. The wedge is half as wide at half
// length, so the half points take the middle half of the t range: with t from 0 to 1 the tip has
// 0.5, the half points 0.25 and 0.75, and the far edge 0, 0.5 and 1. This keeps the texture even
// across both pieces.
void DrawPLine(sceVif1Packet* pk, const zuFVec*, const zuFVec* st, u32 rgba, float, float, float, float,
               const zuFVec* pos, const zuFVec* out_pos, const zuFVec* o) {
    const float s0 = st->x, t0 = st->y, s1 = st->z, dt = st->w - st->y;
    const float sm = (s0 + s1) * 0.5f;
    u_int* start = pk->pCurrent;
    u_int* at = EfctKernelReserve(pk, NEAR_QWC);
    if (!at) return;
    put_head(at, NEAR_QWC - 1);
    EfctPLowSpadPutPrimTag(at, 3, LINE_PRIM);
    // The vertex call stands before && in, so it still runs after an earlier vertex has failed.
    bool in = EfctPViewVertex(at, *o, 0.0f, 0.0f, s0, t0 + dt * 0.5f, rgba);
    in = EfctPViewVertex(at, *o, pos[0].x, pos[0].y, sm, t0 + dt * 0.25f, rgba) && in;
    in = EfctPViewVertex(at, *o, pos[1].x, pos[1].y, sm, t0 + dt * 0.75f, rgba) && in;
    // Moving pCurrent back takes the whole triangle out of the packet, head included, so no
    // half-filled block is left.
    if (!in) pk->pCurrent = start;
    // The far strip starts from a new mark, so dropping it leaves the near triangle in place.
    start = pk->pCurrent;
    at = EfctKernelReserve(pk, FAR_QWC);
    if (!at) return;
    put_head(at, FAR_QWC - 1);
    // Five strip vertices make three triangles, going corner, half point, far middle, half point,
    // corner.
    EfctPLowSpadPutPrimTag(at, 5, LINE_PRIM);
    EfctPViewVertex(at, *o, out_pos[0].x, out_pos[0].y, s1, t0, rgba);
    in = EfctPViewVertex(at, *o, pos[0].x, pos[0].y, sm, t0 + dt * 0.25f, rgba);
    in = EfctPViewVertex(at, *o, out_pos[1].x, out_pos[1].y, s1, t0 + dt * 0.5f, rgba) && in;
    in = EfctPViewVertex(at, *o, pos[1].x, pos[1].y, sm, t0 + dt * 0.75f, rgba) && in;
    in = EfctPViewVertex(at, *o, out_pos[2].x, out_pos[2].y, s1, t0 + dt, rgba) && in;
    if (!in) pk->pCurrent = start;
}

// Walks the list by its next links; particleNums is only handed back, also when nothing could be
// drawn.
int EfctPLineRenderMain(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    auto* work = static_cast<EfctPLineWork*>(renderWork);
    if (!work || !work->initData) return particleNums;
    const EfctPLineInitData* d = work->initData;
    const zuMat* wvm = zuGetWorldViewMatrix();
    EfctBasicTestModeSet(d->testMode);
    // lv takes particle space straight to view space. Without lMat the particles are already in
    // world space, so the world-view matrix serves alone and inv is not passed on.
    zuMat lv = *wvm, inv{};
    if (lMat) {
        sceVu0MulMatrix(lv.m, wvm->m, lMat->m);
        sceVu0InversMatrix(inv.m, lMat->m);
    }
    sceVif1Packet pk;
    if (!EfctPLowSpadPacketOpen(&pk, "EfctPLineRender")) return particleNums;
    EfctPLowSpadStateBlock(&pk, VIF_STCYCL_1_1,
                           efct_alpha_table[d->blendMode < EFCT_BLEND_NUMS ? d->blendMode
                                                                           : static_cast<int>(EFCT_BLEND_NORM)],
                           gGraphicGetZBufferMask(1));
    // Handed by address to each texture block, so it carries over from one streak to the next.
    u32 prevTex = 0;
    const EfctAnimKey* animKey = d->animNoKey.get();
    const int animKeyNums = d->animNoKeyNums;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float timer = p->timer;
        u32 rgba = 0;
        // colNo remembers the key reached, and the search goes on from there. With 5 keys and
        // colNo 2 the lookup sees keys 2 to 4, and a returned step of 1 makes colNo 3. The clamp
        // comes first so that at least one key is left to search.
        if (p->colNo >= d->colorKeyNums) p->colNo = static_cast<u8>(d->colorKeyNums - 1);
        p->colNo = static_cast<u8>(p->colNo + EfctGetRGBATagFromKey(d->colorKey.get() + p->colNo,
                                                                      d->colorKeyNums - p->colNo, timer, &rgba,
                                                                      p->fadeAlpha));
        // The top byte is alpha. A streak skipped here also keeps its animation key and end flag
        // as they were.
        if ((rgba >> 24) == 0) continue;
        const float minDist = key_value(d->minDistKey.get(), d->minDistKeyNums, timer);
        const float maxDist = key_value(d->maxDistKey.get(), d->maxDistKeyNums, timer);
        const zuFVec at = EfctPLineClampDistance(p->pos, lMat, lMat ? &inv : nullptr, minDist, maxDist);
        // The key is kept by the particle but its object only for this
        // streak.
        const u8 keptObj = p->noIndex;
        EfctSparkSelectAnimKey(p, animKey, animKeyNums);
        const int objNo = p->noIndex;
        p->noIndex = keptObj;
        const EfctAnimKey& key = animKey[p->dispNo < animKeyNums ? p->dispNo : animKeyNums - 1];
        zuFVec st{}, diff{};
        zuSVec crop{};
        // A zero result marks the animation as ended, but the streak is still drawn this frame.
        if (EfctCtrl2DGetSTAnimData2(&work->efctCtrl2D, objNo, timer, key.loopNums, key.loopStartTime,
                                     key.loopEndTime, &st, &diff, &crop))
            p->flag &= static_cast<u16>(~PARTICLE_ANIM_END);
        else
            p->flag |= PARTICLE_ANIM_END;
        const float outWidth = key_value(d->outWidthKey.get(), d->outWidthKeyNums, timer);
        const float length = key_value(d->lengthKey.get(), d->lengthKeyNums, timer);
        // cRot counts in 1/256 radian, so 402 is about a quarter turn.
        const float a = zuNormalizeRadian(static_cast<float>(p->cRot) / 256.0f);
        const float c = std::cos(a), s = std::sin(a);
        const float hw = outWidth * 0.5f;
        // The far corners lie length along the axis and half the width to either side. At angle 0
        // with length 10 and width 4 they are (10, -2) and (10, 2), the far middle is (10, 0) and
        // the half points are (5, -1) and (5, 1).
        const zuFVec far1 = {length * c + hw * s, length * s - hw * c, 0.0f, 0.0f};
        const zuFVec far2 = {length * c - hw * s, length * s + hw * c, 0.0f, 0.0f};
        const zuFVec half[2] = {{far1.x * 0.5f, far1.y * 0.5f, 0.0f, 0.0f}, {far2.x * 0.5f, far2.y * 0.5f, 0.0f, 0.0f}};
        const zuFVec out[3] = {far1, {(far1.x + far2.x) * 0.5f, (far1.y + far2.y) * 0.5f, 0.0f, 0.0f}, far2};
        // The crop holds MINU, MINV, MAXU, MAXV.
        EfctPLowSpadTexBlock(&pk, VIF_STCYCL_1_1,
                             GsClampValue(1, 1, static_cast<u16>(crop.x), static_cast<u16>(crop.z),
                                          static_cast<u16>(crop.y), static_cast<u16>(crop.w)),
                             EfctCtrl2DGetObjectTexID(&work->efctCtrl2D, objNo), &prevTex);
        // DrawPLine and the clip test expect the view depth in w, so it replaces the 1 that apply
        // leaves there.
        zuFVec o = apply(lv, at, 1.0f);
        o.w = o.z;
        if (!EfctKernelOutside24(*EfctClipMat24(), o)) DrawPLine(&pk, &diff, &st, rgba, 0.0f, outWidth, length, 1.0f,
                                                                 half, out, &o);
        SprPkFlush();
    }
    // Needed even when no streak was drawn, since the packet was opened and already holds the
    // state block.
    SprPkExec();
    return particleNums;
}
