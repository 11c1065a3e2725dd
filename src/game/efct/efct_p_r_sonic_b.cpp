/*
 * Draws particles as ring bands between an upper and a lower circle, in two forms that share one
 * create routine, one destroy and the head of their stored record. Create builds the radius and
 * height curves, loads the animation textures and installs EfctSonicBoomRender or
 * EfctSonicBoomRender2 only when colours, blocks and budget allow. A draw call collects per-band
 * values into scratch arrays and flushes them to a packet builder whenever a batch is full and
 * once more for the rest. The second form adds a matrix per band, arcs, side fades and textures
 * taken from the captured screen.
 */
#include "src/game/efct/efct_p_r_sonic_b.h"

#include <algorithm>
#include <cmath>

#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "src/game/g_bezier.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr u64 TEX1_BILINEAR = 0x61;
// A flag of the effect control, not of the record: when set, a distorting draw makes its own
// capture even if its record does not ask for one.
constexpr u32 CONTROL_OWN_CAPTURE = 0x100;
// Bytes kept in a first-form packet on top of the room for the bands.
constexpr int PACKET_HEAD = 64;

// A missing curve counts as 0, so a band without radius or height keys gets size 0 instead of a
// null access.
float key_value(gKeyControl* control, float t) {
    float v = 0.0f;
    if (control) gKeyControlGetKeyValue(control, &v, t);
    return v;
}

// A phase of speed degrees per second after t seconds, in [0, 2pi). fmodf
// keeps huge phases exact where stepping by 2pi would never end.
float wave_phase(float speed, float t) {
    // 90 degrees per second after 5 seconds is 450 degrees, or 7.854, which folds to 1.571; minus
    // 90 after 1 second is -1.571 and becomes 4.712.
    float a = std::fmod(speed * t * PI / 180.0f, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    // Adding 2pi to a tiny negative value can round to 2pi itself, which the range excludes; that
    // case and a NaN give 0.
    return a < TWO_PI ? a : 0.0f;
}

// Whether the bands draw from the 2D animation: a band asking for a texture
// without animation objects or keys draws plain.
template <class Data>
bool textured(const EfctSonicBoomWork* w, EfctCtrl2DObj* obj, const Data* d) {
    return !(d->flg & EFCT_P_R_SONIC_NO_TEX) && obj && w->objNoNums > 0 && d->animNoKey && d->animNoKeyNums > 0;
}

// The texture rectangle and tag of a band of the 2D animation at t.
template <class Data>
void band_texture(EfctSonicBoomWork* w, EfctCtrl2DObj* obj, const Data* d, EfctParticle* p, float t, bool withDiff,
                  zuFVec* st, zuSVec* crop, u64* tag) {
    // noIndex keeps the key's object number in 8 bits, while o is held to the last object so that
    // texTransTag is read in bounds. This needs objNoNums above 0, which textured() has checked
    // before the callers get here.
    const EfctAnimKey* key = EfctPAnimKeyAdvance(d->animNoKey.get(), d->animNoKeyNums, p, t);
    p->noIndex = static_cast<u8>(key->objNo);
    const int o = std::min<int>(p->noIndex, w->objNoNums - 1);
    const bool lap = d->flg & EFCT_P_R_SONIC_LAP;
    // Both branches fill the same st and crop, and diff is thrown away. The caller chooses the
    // variant: the first form passes true, the second false.
    if (withDiff) {
        zuFVec diff;
        if (lap)
            EfctCtrl2DGetSTAnimData3(obj, o, t, key->loopNums, key->loopStartTime, key->loopEndTime, st, &diff, crop,
                                     d->u_lap_nums, d->v_lap_nums);
        else
            EfctCtrl2DGetSTAnimData2(obj, o, t, key->loopNums, key->loopStartTime, key->loopEndTime, st, &diff, crop);
    } else if (lap) {
        EfctCtrl2DGetSTAnimData3_1(obj, o, t, key->loopNums, key->loopStartTime, key->loopEndTime, st, crop,
                                   d->u_lap_nums, d->v_lap_nums);
    } else {
        EfctCtrl2DGetSTAnimData2_1(obj, o, t, key->loopNums, key->loopStartTime, key->loopEndTime, st, crop);
    }
    *tag = w->texTransTag[o];
}

// Texture tags of every object, queued into the packet.
void load_tags(EfctSonicBoomWork* w, EfctCtrl2DObj* obj, EfctGifPacket* pk) {
    // The loop runs to w->objNoNums, the length texTransTag was allocated with, whichever object
    // obj is.
    EfctCtrl2DCheckRefresh(obj);
    for (int i = 0; i < w->objNoNums; i++)
        w->texTransTag[i] = EfctTexTransferGetTag(pk, EfctCtrl2DGetObjectTexID(obj, i));
}

// Radii and heights of a band; the builders take the keys crosswise, so the
// circle of the upper keys carries texture row t0.
struct BandSizes {
    float* upperR;
    float* lowerR;
    float* upperH;
    float* lowerH;
};
// s multiplies radii and heights alike. With an upperW key of 2.0 and s at 1.5, lowerR becomes
// 3.0.
void band_sizes(const EfctSonicBoomWork* w, const BandSizes& b, int i, float t, float s) {
    b.lowerR[i] = key_value(w->upperWControl, t) * s;
    b.upperR[i] = key_value(w->lowerWControl, t) * s;
    b.lowerH[i] = key_value(w->upperHControl, t) * s;
    b.upperH[i] = key_value(w->lowerHControl, t) * s;
}

// Builds the work for either form. It is returned even when it cannot draw, with its render
// function left uninstalled, so that Destroy can release it.
void* create(EfctParticleRenderWork* renderWork, bool second) {
    auto* w = EfctPRenderWorkAttach<EfctSonicBoomWork>(renderWork);
    if (!w) return nullptr;
    w->version = second ? 1 : 0;
    w->type = second ? EFCT_P_NEW_SONIC_B : EFCT_P_SONIC_B;
    w->mat = renderWork->frame ? EfctFrameGetLTM(renderWork->frame) : nullptr;
    w->fadeRate = 1.0f;
    // Both records share their head; the head alone is read here.
    const auto* d = static_cast<const EfctSonicBoomInitData*>(w->initData);
    if (!d) return w;
    w->upperWControl = EfctSonicBoomWKeyCreate(d->upperW.get(), d->upperWKeyNums);
    w->lowerWControl = EfctSonicBoomWKeyCreate(d->lowerW.get(), d->lowerWKeyNums);
    w->upperHControl = EfctSonicBoomHKeyCreate(d->upperH.get(), d->upperHKeyNums);
    w->lowerHControl = EfctSonicBoomHKeyCreate(d->lowerH.get(), d->lowerHKeyNums);
    if (second) {
        // This cast is valid for a second-form record alone, hence the test.
        const auto* d2 = static_cast<const EfctSonicBoomInitData2*>(w->initData);
        w->divideSheetaControl = EfctSphereSheetaKeyCreate(d2->divideSheetaKey.get(), d2->divideSheetaKeyNums);
    }
    w->alpha = d->alpha;
    w->blendMode = d->blendMode;
    const char* name = d->texDataName.get();
    if (name && !(second && (d->flg & EFCT_P_R_SONIC_NO_TEX))) {
        w->efctCtrl2D = EfctCtrl2DObjCreate(name);
        // objNoNums is a byte, so 300 objects count as 255; a missing animation counts as 0 and
        // skips both allocations below.
        const int n = w->efctCtrl2D ? w->efctCtrl2D->obj_num : 0;
        w->objNoNums = static_cast<u8>(std::clamp(n, 0, 255));
        if (w->objNoNums) w->texTransTag = static_cast<u_long*>(EfctControlWorkAlloc(8 * w->objNoNums, __func__));
    }
    // The second form draws from fakeEfctCtrl2D, which starts as the work's own animation and can
    // be swapped later.
    if (second) w->fakeEfctCtrl2D = w->efctCtrl2D;
    if (w->objNoNums) w->rgba = static_cast<u_int*>(EfctControlWorkAlloc(4 * w->objNoNums, __func__));
    // Without colour keys a band has no colour, and rings past the work's
    // budget, or blocks refused by the effects' budget, are not drawn: the
    // work stays silent.
    const bool blocks = !w->objNoNums || (w->rgba && (w->texTransTag || !w->efctCtrl2D));
    if (blocks && d->colorKey && d->colorKeyNums &&
        EfctPRenderElementsFit(renderWork, EfctPRenderGridVertices(d->w_seg, d->h_seg), "EfctSonicBoomCreate"))
        renderWork->renderFunc = second ? EfctSonicBoomRender2 : EfctSonicBoomRender;
    return w;
}

}  // namespace

// Packet room for one band at 96 bytes per grid vertex; a grid of 50 vertices takes 4800.
u64 EfctSonicBoomBandBytes(int w_seg, int h_seg) {
    return 96ull * EfctPRenderGridVertices(w_seg, h_seg);
}

// Works out how many bands go into one first-form packet. 0 means that a single band is beyond
// EFCT_SONIC_B_BAND_MAX and is refused. Otherwise the full batch is used if it fits together with
// the head, and a smaller count if not; the floor of 1 lets a band larger than the usual packet
// limit go out alone.
int EfctSonicBoomBatchBands(int w_seg, int h_seg) {
    const u64 size = EfctSonicBoomBandBytes(w_seg, h_seg);
    if (size > EFCT_SONIC_B_BAND_MAX) return 0;
    if (EFCT_SONIC_B_BATCH * size + PACKET_HEAD <= EFCT_SONIC_B_PACKET_MAX) return EFCT_SONIC_B_BATCH;
    return static_cast<int>(std::max<u64>(1, (EFCT_SONIC_B_PACKET_MAX - PACKET_HEAD) / size));
}

void* EfctSonicBoomCreate(EfctParticleRenderWork* renderWork) { return create(renderWork, false); }
void* EfctSonicBoomCreate2(EfctParticleRenderWork* renderWork) { return create(renderWork, true); }

// fakeEfctCtrl2D is not freed, since it is either the work's own animation or an object set from
// outside. As the work is freed last, the returned address is good for a null test and nothing
// more.
void* EfctSonicBoomDestroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctSonicBoomWork>(renderWork);
    if (!w) return nullptr;
    if (w->efctCtrl2D) EfctCtrl2DObjDestroy(w->efctCtrl2D);
    if (w->upperWControl) EfctSonicBoomWKeyDestroy(w->upperWControl);
    if (w->lowerWControl) EfctSonicBoomWKeyDestroy(w->lowerWControl);
    if (w->upperHControl) EfctSonicBoomHKeyDestroy(w->upperHControl);
    if (w->lowerHControl) EfctSonicBoomHKeyDestroy(w->lowerHControl);
    if (w->divideSheetaControl) EfctSphereSheetaKeyDestroy(w->divideSheetaControl);
    if (w->texTransTag) EfctControlWorkFree(w->texTransTag);
    if (w->rgba) EfctControlWorkFree(w->rgba);
    EfctControlWorkFree(w);
    return w;
}

void EfctSonicBoomRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    auto* w = renderWork ? static_cast<EfctSonicBoomWork*>(renderWork->renderWork) : nullptr;
    if (!w || !w->initData || !particle) return;
    const auto* d = static_cast<const EfctSonicBoomInitData2*>(w->initData);
    if (!(d->flg & EFCT_P_R_SONIC_ARC)) return;
    // Whole degrees, held to 0 to 360; EfctSonicBoomRender2New adds the drawn number to the keyed
    // arc.
    const int r = std::clamp<int>(d->divideRandamSheeta, 0, 360);
    if (r > 0) particle->paramRand[0] = static_cast<s16>(Rand(r));
}

void EfctSonicBoom2SetFake2DObjCtrl(void* renderWork, void* obj) {
    auto* w = static_cast<EfctSonicBoomWork*>(renderWork);
    if (!w) return;
    // Null goes back to the work's own animation. A work whose own objNoNums is 0 stays untextured
    // even with an object set here, because textured() tests that count.
    w->fakeEfctCtrl2D = obj ? static_cast<EfctCtrl2DObj*>(obj) : w->efctCtrl2D;
}

char* EfctSonicBoomUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctSonicBoomInitDataUnserializeMain, "EfctSonicBoomInitData");
}

namespace {

// The distortion parameters of a second-form record, by texMapType: the
// twist for types 0, 1 and 4, the scaling for 3, none for the UV scroll.
using EfctSonicBoomTexParamUnserializeFunc = void* (*)(void* thisData, int allocFlg);

void* twist_dist_param(void* thisData, int allocFlg) {
    return EfctSonicBoomTwistDistParamUnserializeMain(thisData, allocFlg);
}
void* scale_dist_param(void* thisData, int allocFlg) {
    return EfctSonicBoomScaleDistParamUnserializeMain(thisData, allocFlg);
}

// Indexed by texMapType, so the order must follow that enum; the null entry makes type 2 end
// without a block.
const EfctSonicBoomTexParamUnserializeFunc efctSonicBoomInitData2Unserialize[EFCT_TEX_MAP_TYPE_NUMS] = {
    twist_dist_param, twist_dist_param, nullptr, scale_dist_param, twist_dist_param,
};

}  // namespace

void* EfctSonicBoomInitData2TexParamDataUnserialize(void* work, int allocFlg) {
    auto* stored = static_cast<EfctSonicBoomInitData2*>(work);
    // The type comes from stored data, so it is checked before it indexes the table.
    if (!stored || stored->texMapType >= EFCT_TEX_MAP_TYPE_NUMS) return nullptr;
    const EfctSonicBoomTexParamUnserializeFunc func = efctSonicBoomInitData2Unserialize[stored->texMapType];
    const u32 offset = stored->texParamData.addr;
    if (!func || !offset) return nullptr;
    const bool scale = stored->texMapType == EFCT_TEX_DIST_SCALING;
    // The offset counts from the start of this record, not from the top of the data, and the
    // lookup is given the size of the block that the type calls for.
    void* block = scale ? EfctRecordAt(static_cast<char*>(work), offset, sizeof(EfctSonicBoomScaleDistParam),
                                       "EfctSonicBoomScaleDistParam")
                        : EfctRecordAt(static_cast<char*>(work), offset, sizeof(EfctSonicBoomTwistDistParam),
                                       "EfctSonicBoomTwistDistParam");
    if (!block) return nullptr;
    return func(block, allocFlg);
}

char* EfctSonicBoomUnserialize2(u32 offset, char* top, int allocFlg) {
    if (!offset) return nullptr;
    void* stored = EfctRecordAt(top, offset, sizeof(EfctSonicBoomInitData2), "EfctSonicBoomInitData2");
    if (!stored) return nullptr;
    // The block is found from the stored record before its fields change.
    void* param = EfctSonicBoomInitData2TexParamDataUnserialize(stored, allocFlg);
    // If this step fails with allocFlg set, nothing else holds the parameter block made above, so
    // it is freed below; without allocFlg it is not a block of its own and is left alone.
    EfctSonicBoomInitData2* d = EfctSonicBoomInitData2UnserializeMain(stored, allocFlg);
    if (d)
        d->texParamData.set(param);
    else if (allocFlg && param)
        EfctControlWorkFree(param);
    return reinterpret_cast<char*>(d);
}

gKeyControl* EfctSonicBoomWKeyCreate(const EfctSonicBoomWKeyData* keys, int keyNums) {
    return EfctBezierKeyControlCreate(keys, keyNums, sizeof(EfctSonicBoomWKeyData), 1);
}
gKeyControl* EfctSonicBoomHKeyCreate(const EfctSonicBoomHKeyData* keys, int keyNums) {
    return EfctBezierKeyControlCreate(keys, keyNums, sizeof(EfctSonicBoomHKeyData), 1);
}
// Has no null test of its own; EfctSonicBoomDestroy checks the control before calling.
void EfctSonicBoomWKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }
void EfctSonicBoomHKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }

// Both phases are computed afresh from the time passed in, so no wave state is kept between
// frames.
void EfctSonicBoomGetWaveParam(float* dSheeta1, float* dSheeta2, const EfctSonicBoomInitData* initData, float time) {
    *dSheeta1 = wave_phase(initData->waveAngleSpeed1, time);
    *dSheeta2 = wave_phase(initData->waveAngleSpeed2, time);
}

void EfctSonicBoomGetWaveParam2(float* dSheeta1, float* dSheeta2, const EfctSonicBoomInitData2* initData, float time) {
    *dSheeta1 = wave_phase(initData->waveAngleSpeed1, time);
    *dSheeta2 = wave_phase(initData->waveAngleSpeed2, time);
}

// Draws the first form. Each batch gets a packet of its own with the blend, Z and test state
// repeated, and the batch size is worked out from the grid before the arrays and packets are sized
// by it.
int EfctSonicBoomRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctSonicBoomWork*>(renderWork);
    if (!w || !w->initData) return 0;
    const auto* d = static_cast<const EfctSonicBoomInitData*>(w->initData);
    const int n = EfctSonicBoomBatchBands(d->w_seg, d->h_seg);
    // Bands past 1 MiB each are refused.
    if (n <= 0) return 0;
    const u64 packetBytes = static_cast<u64>(n) * EfctSonicBoomBandBytes(d->w_seg, d->h_seg) + PACKET_HEAD;
    // Scratch arrays with one entry per band of a batch. The pushes are checked together by
    // Failed(), before a pointer is used.
    EfctPSpadBlocks spad;
    zuFVec* pos = spad.Push<zuFVec>(n);
    zuFVec* st = spad.Push<zuFVec>(n);
    u32* rgba = spad.Push<u32>(n);
    u64* tags = spad.Push<u64>(n);
    const BandSizes sz{spad.Push<float>(n), spad.Push<float>(n), spad.Push<float>(n), spad.Push<float>(n)};
    float* sSheeta = spad.Push<float>(n);
    zuFVec** normal = spad.Push<zuFVec*>(n);
    zuFVec* right = spad.Push<zuFVec>(n);
    zuSVec* crop = spad.Push<zuSVec>(n);
    float* dSheeta1 = spad.Push<float>(n);
    float* dSheeta2 = spad.Push<float>(n);
    if (spad.Failed()) return 0;

    // Default axis: row 1 of the frame matrix, or +Y without a frame.
    zuFVec eUp = w->mat ? zuFVec{w->mat->m[1][0], w->mat->m[1][1], w->mat->m[1][2], w->mat->m[1][3]}
                        : zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
    const zuMat* vw = zuGetViewWorldMatrix();
    zuFVec cAt = vw ? zuFVec{vw->m[2][0], vw->m[2][1], vw->m[2][2], 0.0f} : zuFVec{0.0f, 0.0f, 1.0f, 0.0f};
    // Only the particles handed over are touched: the list lies within the
    // particle table whatever the slot count says.
    for (EfctParticle* p = particleTable; p; p = p->next) p->renderFlag = 0;

    const bool tex = textured(w, w->efctCtrl2D, d);
    if (tex) {
        // The texture tags are collected in a packet that is finished before the first band packet
        // opens; the bands then copy their tag from texTransTag.
        EfctGifPacket tp;
        EfctGifPacketInit(&tp, 0x1000);
        load_tags(w, w->efctCtrl2D, &tp);
        EfctGifPacketDestroy(&tp);
    }
    EfctBasicTestModeSet(0);
    const int texFlg = tex ? 1 : 0;
    const int wrap = tex && (d->flg & EFCT_P_R_SONIC_LAP) ? 3 : 2;
    const bool wave = d->flg & EFCT_P_R_SONIC_WAVE;
    int num = 0;
    // Builds the num bands collected so far and sets num back to 0. The slots are reused right
    // after, so the builders must have read the arrays by the time they return.
    auto flush = [&] {
        EfctGifPacket pk;
        EfctGifPacketInit(&pk, static_cast<int>(packetBytes));
        EfctPacketOpenGifTag(&pk);
        EfctAlphaBlendPacketSet(&pk, d->blendMode);
        EfctZWritePacketSet(&pk, d->flg & EFCT_P_R_SONIC_Z_WRITE);
        EfctTestModePacketSet(&pk);
        // The old ring builders open a tagged group of their own for every
        // write set, so the state's tag is closed first: left open, its
        // DIRECT and GIF tags would keep their zero counts.
        EfctPacketCloseGifTag(&pk);
        const int top = d->flg & EFCT_P_R_SONIC_FADE_B, bottom = d->flg & EFCT_P_R_SONIC_FADE_A;
        if (wave)
            EfctWaveSonicBoomPacketSet(&pk, normal, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta, st, crop,
                                       rgba, dSheeta1, dSheeta2, num, d->w_seg, d->h_seg, tags, texFlg, top, bottom,
                                       wrap, wrap, d->waveRate1, d->waveCycle1, d->waveRate2, d->waveCycle2, nullptr);
        else
            EfctSonicBoomPacketSet(&pk, normal, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta, st, crop,
                                   rgba, num, d->w_seg, d->h_seg, tags, texFlg, top, bottom, wrap, wrap, nullptr);
        EfctGifPacketDestroy(&pk);
        num = 0;
    };
    const EfctRGBAKey* colorKey = d->colorKey.get();
    const int colorNums = d->colorKeyNums;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        // Particles without this flag take no slot in the batch.
        if (!(p->flag & PARTICLE_RENDER)) continue;
        const float t = p->timer;
        pos[num] = lMat ? EfctPLocalToWorld(zuFVec{p->pos.x, p->pos.y, p->pos.z, 1.0f}, *lMat) : p->pos;
        if (tex) {
            band_texture(w, w->efctCtrl2D, d, p, t, true, &st[num], &crop[num], &tags[num]);
        } else {
            st[num] = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
            crop[num] = zuSVec{};
            tags[num] = 0;
        }
        if (wave) EfctSonicBoomGetWaveParam(&dSheeta1[num], &dSheeta2[num], d, t);
        band_sizes(w, sz, num, t, static_cast<float>(p->baseScale) / 512.0f);
        sSheeta[num] = static_cast<float>(p->cRot) / 256.0f;
        // k is the key found last time, held to the last key; the search covers the colorNums - k
        // keys from there, and its result is added to k. With 4 keys and colNo at 9, k is 3 and
        // one key is left.
        const int k = p->colNo < colorNums ? p->colNo : colorNums - 1;
        p->colNo = static_cast<u8>(k + EfctGetRGBATagFromKey(colorKey + k, colorNums - k, t, &rgba[num], p->fadeAlpha));
        // The entries are pointers into the particle, the right array or the two local vectors
        // above, so they hold for this call alone.
        switch (d->normType) {
        case EFCT_P_R_SONIC_VEC_NORMAL: normal[num] = &p->vel; break;
        case EFCT_P_R_SONIC_VEC_RIGHT:
            EfctNormalToRight(&p->vel, &right[num]);
            normal[num] = &right[num];
            break;
        case EFCT_P_R_SONIC_CAMERA_AT: normal[num] = &cAt; break;
        default: normal[num] = &eUp; break;
        }
        // n can be smaller than the full batch for fine grids; with n at 3, seven drawn particles
        // go out as 3, 3 and 1.
        if (++num == n) flush();
    }
    if (num > 0) flush();
    return 0;
}

int EfctSonicBoomRender2(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    return EfctSonicBoomRender2New(renderWork, lMat, particleTable, particleNums);
}

// Draws the second form through one packet for the whole list: the state is written once at the
// head and the batches of up to EFCT_SONIC_B2_BATCH bands follow it.
int EfctSonicBoomRender2New(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctSonicBoomWork*>(renderWork);
    if (!w || !w->initData) return 0;
    const auto* d = static_cast<const EfctSonicBoomInitData2*>(w->initData);
    constexpr int N = EFCT_SONIC_B2_BATCH;
    const bool arc = d->flg & EFCT_P_R_SONIC_ARC;
    EfctPSpadBlocks spad;
    zuFVec* pos = spad.Push<zuFVec>(N);
    zuFVec* st = spad.Push<zuFVec>(N);
    u32* rgba = spad.Push<u32>(N);
    u64* tags = spad.Push<u64>(N);
    const BandSizes sz{spad.Push<float>(N), spad.Push<float>(N), spad.Push<float>(N), spad.Push<float>(N)};
    float* sSheeta = spad.Push<float>(N);
    zuMat* mats = spad.Push<zuMat>(N);
    zuSVec* crop = spad.Push<zuSVec>(N);
    float* dSheeta1 = spad.Push<float>(N);
    float* dSheeta2 = spad.Push<float>(N);
    float* topTwist = spad.Push<float>(N);
    float* bottomTwist = spad.Push<float>(N);
    // Stays null without the arc flag, and the builders get that null as their last argument.
    float* divideSheeta = arc ? spad.Push<float>(N) : nullptr;
    if (spad.Failed()) return 0;

    static const zuMat identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const zuMat& frame = w->mat ? *w->mat : identity;
    const zuFVec eUp{frame.m[1][0], frame.m[1][1], frame.m[1][2], frame.m[1][3]};
    const zuFVec ePos{frame.m[3][0], frame.m[3][1], frame.m[3][2], frame.m[3][3]};
    const zuFVec* cam = CameraPos();
    // Points from the frame's position to the camera and is the same for the whole list; without a
    // camera it is +Z.
    const zuFVec cVec = cam ? zuFVec{cam->x - ePos.x, cam->y - ePos.y, cam->z - ePos.z, 0.0f} : zuFVec{0, 0, 1, 0};
    const zuMat* vw = zuGetViewWorldMatrix();

    // The two distortion types take their texture tag from the captured screen instead of the
    // animation, so tex below is false for them.
    const bool dist = d->texMapType == EFCT_TEX_DIST_SCALING || d->texMapType == EFCT_TEX_DIST_TWIST;
    const bool ownCapture =
        dist && ((d->flg & EFCT_P_R_SONIC_OWN_CAPTURE) || EfctControlWorkCheckFlg(CONTROL_OWN_CAPTURE));
    // 0 is the tag of a band that has neither animation nor distortion.
    u64 screenTag = 0;
    if (dist)
        screenTag = ownCapture ? EfctControlWorkSetCurrentCapturedTex(320, 224) : EfctControlWorkGetCapturedTex0Tag();
    // The block is cast for the matching type alone, as the two parameter structs are different
    // types. A null twist block gives twist angles of 0.
    const auto* twistDistParam = d->texMapType == EFCT_TEX_DIST_TWIST
                            ? static_cast<const EfctSonicBoomTwistDistParam*>(d->texParamData.get())
                            : nullptr;
    const auto* scaleParam = d->texMapType == EFCT_TEX_DIST_SCALING
                                 ? static_cast<const EfctSonicBoomScaleDistParam*>(d->texParamData.get())
                                 : nullptr;

    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, 0x8000);
    const bool tex = !dist && textured(w, w->fakeEfctCtrl2D, d);
    // Queued into the draw packet itself, ahead of the state tag that is opened next.
    if (tex) load_tags(w, w->fakeEfctCtrl2D, &pk);
    EfctBasicTestModeSet(d->testMode);
    EfctPacketOpenGifTag2(&pk);
    EfctAlphaBlendPacketSet(&pk, d->blendMode);
    EfctTestModePacketSet(&pk);
    sceVif1PkAddGsAD(&pk.packet, GS_TEX1_1, TEX1_BILINEAR);
    EfctZWritePacketSet(&pk, d->flg & EFCT_P_R_SONIC_Z_WRITE);
    EfctSPadPacketCloseGifTag(&pk);
    SprPkFlush();

    // The no-texture flag wins even over a distortion; otherwise either source of texture turns it
    // on.
    const int texFlg = d->flg & EFCT_P_R_SONIC_NO_TEX ? 0 : (tex || dist ? 1 : 0);
    const int wrap = tex && (d->flg & EFCT_P_R_SONIC_LAP) ? 3 : 2;
    const int top = d->flg & EFCT_P_R_SONIC_FADE_A, bottom = d->flg & EFCT_P_R_SONIC_FADE_B;
    const int side = d->flg & EFCT_P_R_SONIC_SIDE_FADE;
    const bool wave = d->flg & EFCT_P_R_SONIC_WAVE;
    int num = 0;
    auto flush = [&] {
        // The New builders project through the view transforms loaded for
        // them, batch by batch.
        EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), EfctClipMat24());
        // Waves are tested first, so a record with both waves and a distortion type goes to the
        // wave builder.
        if (wave)
            EfctWaveSonicBoomPacketSetNew(&pk, mats, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta, st, crop,
                                          rgba, dSheeta1, dSheeta2, num, d->w_seg, d->h_seg, tags, texFlg, top, bottom,
                                          side, wrap, wrap, d->waveRate1, d->waveCycle1, d->waveRate2, d->waveCycle2,
                                          divideSheeta);
        else if (d->texMapType == EFCT_TEX_DIST_SCALING) {
            // Without its parameter block the scaling batch is dropped.
            if (scaleParam)
                EfctScaleDistSonicBoomPacketSetNew(
                    &pk, mats, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta, rgba, num, d->w_seg, d->h_seg,
                    tags, texFlg, top, bottom, side, scaleParam->bottomDistScale, scaleParam->topDistScale,
                    scaleParam->bottomDistWaveRate, scaleParam->topDistWaveRate, scaleParam->bottomDistWaveCycle & 0xFF,
                    scaleParam->topDistWaveCycle & 0xFF, divideSheeta);
        } else if (d->texMapType == EFCT_TEX_DIST_TWIST)
            EfctTwistDistSonicBoomPacketSetNew(&pk, mats, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta,
                                               rgba, topTwist, bottomTwist, num, d->w_seg, d->h_seg, tags, texFlg, top,
                                               bottom, side, divideSheeta);
        else
            EfctSonicBoomPacketSetNew(&pk, mats, pos, sz.upperR, sz.lowerR, sz.upperH, sz.lowerH, sSheeta, st, crop,
                                      rgba, num, d->w_seg, d->h_seg, tags, texFlg, top, bottom, side, wrap, wrap,
                                      divideSheeta);
        num = 0;
    };
    const EfctRGBAKey* colorKey = d->colorKey.get();
    const int colorNums = d->colorKeyNums;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float t = p->timer;
        const int k = p->colNo < colorNums ? p->colNo : colorNums - 1;
        p->colNo = static_cast<u8>(k + EfctGetRGBATagFromKey(colorKey + k, colorNums - k, t, &rgba[num], p->fadeAlpha));
        if (tex) {
            band_texture(w, w->fakeEfctCtrl2D, d, p, t, false, &st[num], &crop[num], &tags[num]);
        } else {
            st[num] = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
            crop[num] = zuSVec{};
            tags[num] = screenTag;
        }
        // The top byte of the colour is its alpha. A fully faded band is passed over without
        // raising num, so its slot is used again; its colour and animation lookups have already
        // been made by then.
        if (!(rgba[num] >> 24)) continue;
        pos[num] = lMat ? EfctPLocalToWorld(zuFVec{p->pos.x, p->pos.y, p->pos.z, 1.0f}, *lMat) : p->pos;
        if (wave) EfctSonicBoomGetWaveParam2(&dSheeta1[num], &dSheeta2[num], d, t);
        band_sizes(w, sz, num, t, static_cast<float>(p->baseScale) / 512.0f);
        // 300 degrees from the key plus 120 drawn at the start is 420, cut to 360.
        if (arc)
            divideSheeta[num] =
                std::clamp(key_value(w->divideSheetaControl, t) + static_cast<float>(p->paramRand[0]), -360.0f, 360.0f);
        sSheeta[num] = static_cast<float>(p->cRot) / 256.0f;
        zuFVec axis = eUp;
        switch (d->normType) {
        case EFCT_P_R_SONIC_VEC_NORMAL:
        case EFCT_P_R_SONIC_VEC_RIGHT: {
            const zuFVec& v = p->vel;
            // A direction, so it goes through the matrix's 3x3 part below without the translation.
            axis = zuFVec{v.x, v.y, v.z, 0.0f};
            if (lMat) {
                const auto& m = lMat->m;
                axis =
                    zuFVec{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                           v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], 0.0f};
            }
            if (d->normType == EFCT_P_R_SONIC_VEC_RIGHT) {
                zuFVec r{};
                EfctNormalToRight(&axis, &r);
                axis = r;
            }
            break;
        }
        case EFCT_P_R_SONIC_CAMERA_AT:
            // Without a view matrix the axis stays at the frame's row 1.
            if (vw) axis = zuFVec{vw->m[2][0], vw->m[2][1], vw->m[2][2], 0.0f};
            break;
        case EFCT_P_R_SONIC_CAMERA_LOOK: axis = cVec; break;
        default: break;
        }
        // This type takes the frame's own matrix; the others build one from the axis.
        if (d->normType == EFCT_P_R_SONIC_EMIT_MAT)
            mats[num] = frame;
        else
            EfctNormalToMatrix(&axis, &mats[num]);
        // The angle is an offset in radians plus a speed in degrees per second: topDistSheetaDiff
        // 0.5 and topDistSheetaSpeed 90 after 2 seconds make 0.5 + 3.142 = 3.642.
        if (d->texMapType == EFCT_TEX_DIST_TWIST) {
            bottomTwist[num] = twistDistParam ? twistDistParam->topDistSheetaDiff +
                                                    twistDistParam->topDistSheetaSpeed * t * PI / 180.0f
                                              : 0.0f;
            topTwist[num] = twistDistParam ? twistDistParam->bottomDistSheetaDiff +
                                                 twistDistParam->bottomDistSheetaSpeed * t * PI / 180.0f
                                           : 0.0f;
        }
        if (++num == N) flush();
    }
    if (num > 0) flush();
    EfctSPadPacketDestroy(&pk);
    // Released after the last batch and the packet are finished, because the bands' tags refer to
    // that capture.
    if (ownCapture) EfctControlWorkReleaseCurrentCapturedTex();
    return 0;
}
