/*
 * Draws each particle of a list as a small textured fan whose corners are offset in view space, so
 * it faces the camera. Create sets the render function only for a record that has its keys and its
 * 2D data name; InitParticle picks the start key or the mirror bit, and rendering then walks the
 * list. State carried between frames sits in the particle: dispNo is its animation key, colNo the
 * colour cursor and noIndex the scale cursor. Key, colour, texture window, scale, drift and pulse
 * are worked out in turn before DrawFog appends the puff to the packet.
 */
#include "src/game/efct/efct_p_r_fog.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gs/gs_values.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_test.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_main.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u64 FOG_PRIM = 0x5D;   // triangle fan, Gouraud, textured, alpha-blended
constexpr int FOG_QWC = 20;      // 320 bytes
// A period this close to zero, of either sign, means the motion is switched off. The test also
// keeps wave from dividing by zero.
constexpr float NO_PERIOD = 5e-6f;
// The program's pi, one unit below the float nearest it.
const float PI = std::bit_cast<float>(0x40490FDAu);
// GS wrap modes by the record's two-bit fields.
constexpr u32 wrap_table[4] = {1, 0, 2, 3};

// Create uses this to decide whether to set the render function, and the render call repeats it
// before reading the last key by count - 1.
bool usable(const EfctPFogRenderInitData* d) {
    if (!d || !d->texDataName) return false;
    const EfctPRAnimKeyGroups& k = d->keys;
    if (!k.animNoKey || !k.animNoKeyNums || !k.scaleKey || !k.scaleKeyNums) return false;
    return (d->animInitFlg & EFCT_P_FOG_2D_COLOR) || (k.colorKey && k.colorKeyNums);
}

zuFVec apply(const zuMat& m, const zuFVec& p) {
    return zuFVec{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

// The two sines plus 2 that drive the drift and the pulse: 0.24 .. 3.76.
float wave(float timer, float period, float phase) {
    // The slower sine needs twice the period to come round, so the whole motion repeats after 2 *
    // period. At timer 0 with phase 0 the result is 2, the middle of the range.
    return std::sin(2.0f * PI * timer / period + phase) + std::sin(PI * timer / period + phase) + 2.0f;
}

}  // namespace

void* EfctPFogRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctPFogRenderWork>(renderWork);
    if (!work) return nullptr;
    // 255 is the neutral factor: the render loop divides the product of both fades by 255.
    work->fadeAlpha = 255;
    const EfctPFogRenderInitData* d = work->initData;
    if (d && d->texDataName) EfctCtrl2DObjInit(&work->efctCtrl2D, d->texDataName.get());
    // A puff without its keys (colour unless it takes the 2D colour track) or
    // its named 2D data has nothing to draw.
    if (usable(d)) renderWork->renderFunc = EfctPFogRender;
    // The work is handed back even when the record cannot be drawn; in that case renderFunc is
    // simply not set here.
    return work;
}

void* EfctPFogRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    return EfctPRenderWorkDestroy2D<EfctPFogRenderWork>(renderWork);
}

void EfctPFogRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    if (!renderWork || !particle) return;
    auto* work = static_cast<EfctPFogRenderWork*>(renderWork->renderWork);
    const EfctPFogRenderInitData* d = work ? work->initData : nullptr;
    const EfctAnimKey* keys = d ? d->keys.animNoKey.get() : nullptr;
    const int n = d ? d->keys.animNoKeyNums : 0;
    const u8 mirror = EFCT_P_FOG_MIRROR;
    if (!keys || n < 1) {
        particle->renderFlag &= static_cast<u8>(~mirror);
        return;
    }
    // The last key's time has two uses: the range of the random start, or the chance of mirroring.
    const float last = keys[n - 1].time;
    if (d->animInitFlg & EFCT_P_FOG_RANDOM_START) {
        if (last >= 0.0f) {
            const float r = RandF(last);
            int k = 0;
            while (k <= n - 2 && !(keys[k].time >= r)) k++;
            // The search stops at the first key whose time is not below r. With keys at 0, 1 and
            // 3, r = 0.5 gives key 1, while r = 2 runs past key 1 and takes the last key, 2.
            particle->dispNo = static_cast<u8>(k <= n - 2 ? k : n - 1);
            if (k > n - 2) particle->renderFlag &= static_cast<u8>(~mirror);
        } else {
            particle->dispNo = 0;
            particle->renderFlag &= static_cast<u8>(~mirror);
        }
    } else if (d->animInitFlg & EFCT_P_FOG_RANDOM_MIRROR) {
        // The last key's time serves as the chance of a mirrored puff.
        if (last > 0.0f && RandF(1.0f) <= last)
            particle->renderFlag |= mirror;
        else
            particle->renderFlag &= static_cast<u8>(~mirror);
    } else {
        particle->renderFlag &= static_cast<u8>(~mirror);
    }
}

char* EfctPFogUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctPFogRenderInitDataUnserializeMain, "EfctPFogRenderInitData");
}

int EfctPFogRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    return EfctPFogRenderMain(renderWork, lMat, particleTable, particleNums);
}

zuFVec EfctPFogTexWindow(const EfctPFogRenderInitData* d, const zuFVec& st, float timer) {
    zuFVec w = st;
    // The window size is fixed before the drift, and the far edges are derived from the moved near
    // edges, so drifting does not stretch the picture. For s from 0 to 1 with texRate 0.5, ws is
    // 0.5; at timer 0 with no offset the shift is 0.25 * 0.5 * 2 = 0.25, giving 0.25 to 0.75.
    const float ws = (st.z - st.x) * d->texRate, wt = (st.w - st.y) * d->texRate;
    if (std::fabs(d->sTime) > NO_PERIOD) w.x += 0.25f * ws * wave(timer, d->sTime, d->sOffset);
    w.z = w.x + ws;
    if (std::fabs(d->tTime) > NO_PERIOD) w.y += 0.25f * wt * wave(timer, d->tTime, d->tOffset);
    w.w = w.y + wt;
    return w;
}

u32 EfctPFogPulseAlpha(const EfctPFogRenderInitData* d, u32 a, float timer) {
    if (!(std::fabs(d->alphaTime) > NO_PERIOD)) return a;
    const float rate = d->alphaRate;
    // alphaRate sets how much of the alpha takes part in the pulse. With rate 0.5 at timer 0, k =
    // 0.5 + 0.125 * 2 = 0.75, so an alpha of 200 becomes 150.
    const float k = (1.0f - rate) + 0.25f * rate * wave(timer, d->alphaTime, 0.0f);
    return static_cast<u32>(EfctFloatToInt(static_cast<float>(a) * k)) & 0xFF;
}

void DrawFog(sceVif1Packet* pk, const zuFVec* diff, const zuFVec* st, u32 rgba, const zuFVec* o) {
    const float x = diff->x, y = diff->y, w = diff->z, h = diff->w;
    const float s0 = st->x, t0 = st->y, s1 = st->z, t1 = st->w;
    const u32 clear = rgba & 0x00FFFFFFu;
    // Remembered before reserving, so a puff that fails the corner test can be taken out again by
    // rewinding.
    u_int* start = pk->pCurrent;
    u_int* at = EfctKernelReserve(pk, FOG_QWC);
    if (!at) return;
    // The 20 quadwords are this tag, the primitive tag and three for each of six vertices. The
    // count given to DIRECT leaves out the tag itself, hence 19.
    EfctKernelPutDirectTag(at, FOG_QWC - 1);
    EfctPLowSpadPutPrimTag(at, 6, FOG_PRIM);
    // The centre goes first because a triangle fan shares its first vertex. Its clip result is not
    // needed: it lies midway between corners that are tested below.
    EfctPViewVertex(at, *o, x + w * 0.5f, y + h * 0.5f, (s0 + s1) * 0.5f, (t0 + t1) * 0.5f, rgba);
    bool in = EfctPViewVertex(at, *o, x, y, s0, t0, clear);
    in = EfctPViewVertex(at, *o, x + w, y, s1, t0, clear) && in;
    in = EfctPViewVertex(at, *o, x + w, y + h, s1, t1, clear) && in;
    in = EfctPViewVertex(at, *o, x, y + h, s0, t1, clear) && in;
    // The first corner is repeated to close the fan. It has already been tested, so its result is
    // ignored.
    EfctPViewVertex(at, *o, x, y, s0, t0, clear);
    if (!in) pk->pCurrent = start;
}

int EfctPFogRenderMain(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    auto* work = static_cast<EfctPFogRenderWork*>(renderWork);
    if (!work || !usable(work->initData)) return particleNums;
    const EfctPFogRenderInitData* d = work->initData;
    const u16 flg = d->animInitFlg;
    // Bits 5-6 choose the S mode and bits 7-8 the T mode. A field of 0 maps to GS mode 1, clamp;
    // flags of 0x20 give S repeat and T clamp, so wrap is 4.
    const u32 wrap = wrap_table[flg >> 5 & 3] | wrap_table[flg >> 7 & 3] << 2;
    const zuMat* wvm = zuGetWorldViewMatrix();
    EfctBasicTestModeSet(d->testMode);
    // Without a local matrix the particle positions are taken as world positions.
    zuMat lv = *wvm;
    if (lMat) sceVu0MulMatrix(lv.m, wvm->m, lMat->m);
    sceVif1Packet pk;
    if (!EfctPLowSpadPacketOpen(&pk, "EfctPFogRender")) return particleNums;
    // An unknown blend mode falls back to the normal one, which keeps the index inside
    // efct_alpha_table.
    const int blend = d->blendMode < EFCT_BLEND_NUMS ? d->blendMode : static_cast<int>(EFCT_BLEND_NORM);
    EfctPLowSpadStateBlock(&pk, VIF_CODE_NOP, efct_alpha_table[blend],
                           gGraphicGetZBufferMask((flg & EFCT_P_FOG_Z_WRITE) ? 0 : 1));
    EfctCtrl2DObj* obj = &work->efctCtrl2D;
    const EfctAnimKey* animKey = d->keys.animNoKey.get();
    const int animKeyNums = d->keys.animNoKeyNums;
    const EfctRGBAKey* colorKey = d->keys.colorKey.get();
    const int colorKeyNums = d->keys.colorKeyNums;
    u32 prevTex = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float timer = p->timer;
        // Both fades are bytes with 255 as full strength, so 128 and 128 give 16384 / 255 = 64.
        const int alpha8 = (p->fadeAlpha * work->fadeAlpha / 255) & 0xFF;
        // The puff's own key first: its object gives the colour track too.
        const EfctAnimKey* key = &animKey[p->dispNo < animKeyNums ? p->dispNo : animKeyNums - 1];
        if (!(flg & EFCT_P_FOG_RANDOM_START))
            key = EfctPAnimKeyAdvance(animKey, animKeyNums, p, timer);
        else if (p->dispNo >= animKeyNums)
            p->dispNo = static_cast<u8>(animKeyNums - 1);
        // With a random start the key stays the one InitParticle chose; otherwise
        // EfctPAnimKeyAdvance picks it by age.
        const int objNo = key->objNo;
        u32 rgba = 0;
        if (flg & EFCT_P_FOG_2D_COLOR) {
            EfctCtrl2DGetCurrentColorAnimDataTag(obj, objNo, &rgba, alpha8);
        } else {
            if (p->colNo >= colorKeyNums) p->colNo = static_cast<u8>(colorKeyNums - 1);
            // The search starts at the cursor, over the keys that remain, and its return value
            // moves the cursor on. The next frame therefore resumes where this one ended.
            p->colNo = static_cast<u8>(p->colNo + EfctGetRGBATagFromKey(colorKey + p->colNo, colorKeyNums - p->colNo,
                                                                          timer, &rgba, alpha8));
        }
        // Skipping here leaves the scale cursor and the PARTICLE_ANIM_END flag as they were.
        if ((rgba >> 24) == 0) continue;
        // An object beyond the bound animation is not drawn.
        if (objNo >= obj->obj_num) continue;

        zuFVec st{}, diff{};
        zuSVec crop{};
        if (EfctCtrl2DGetSTAnimData2(obj, objNo, timer, key->loopNums, key->loopStartTime, key->loopEndTime, &st,
                                     &diff, &crop))
            p->flag &= static_cast<u8>(~PARTICLE_ANIM_END);
        else
            p->flag |= PARTICLE_ANIM_END;
        const int i = EfctPIntKeyAt(d->keys.scaleKey.get(), d->keys.scaleKeyNums, &p->noIndex, timer);
        // Both values are fixed point: 1024 is 1.0 in a scale key and 512 is 1.0 in baseScale. A
        // key of 2048 with a baseScale of 256 gives 2 * 0.5 = 1.
        const float scale = static_cast<float>(i & 0xFFFF) / 1024.0f * static_cast<float>(p->baseScale) / 512.0f;
        diff = zuFVec{diff.x * scale, diff.y * scale, diff.z * scale, diff.w * scale};
        st = EfctPFogTexWindow(d, st, timer);
        // Mirroring comes after the drift, which derives the window's width from the order of its
        // edges; swapping earlier would turn the drift round as well.
        if (p->renderFlag & EFCT_P_FOG_MIRROR) std::swap(st.x, st.z);
        rgba = (rgba & 0x00FFFFFFu) | EfctPFogPulseAlpha(d, rgba >> 24, timer) << 24;

        // The crop holds MINU, MINV, MAXU, MAXV.
        EfctPLowSpadTexBlock(&pk, VIF_CODE_NOP,
                             wrap | (GsClampValue(0, 0, static_cast<u16>(crop.x), static_cast<u16>(crop.z),
                                                  static_cast<u16>(crop.y), static_cast<u16>(crop.w))),
                             EfctCtrl2DGetObjectTexID(obj, objNo), &prevTex);
        // The position is brought to view space once and the quad's offsets are added there, which
        // is what makes the puff face the camera. The depth is then copied to w, where DrawFog
        // expects it.
        zuFVec o = apply(lv, p->pos);
        o.w = o.z;
        if (!EfctKernelOutside24(*EfctClipMat24(), o)) DrawFog(&pk, &diff, &st, rgba, &o);
        SprPkFlush();
    }
    SprPkExec();
    return particleNums;
}
