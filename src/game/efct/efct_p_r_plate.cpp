/*
 * Draws particles as bowed, gridded sheets, in batches of up to 80 passed to a packet builder.
 * Create builds key curves for width, height, radius and amplitude, loads texture objects, makes
 * one block for the batch arrays and installs the draw function last, when nothing is lacking. The
 * particle start step stores random offsets in paramRand; drawing reads them back, adds radius and
 * amplitude offsets to the curve values at the particle's timer and fills one array slot per
 * particle. The arrays in packet_w point into batchBlock, so that block must live as long as
 * drawing can happen.
 */
#include "src/game/efct/efct_p_r_plate.h"

#include <cmath>
#include <type_traits>

#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_control.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u16 PLATE_FLG_ZWRITE = 0x8000;
constexpr u16 PLATE_FLG_NO_TEX = 0x4000;
constexpr u16 PLATE_FLG_TOP_FADE = 0x2000;
constexpr u16 PLATE_FLG_BOTTOM_FADE = 0x1000;
constexpr u16 PLATE_FLG_LAP = 0x0800;
constexpr u64 PLATE_TEX1 = 0x61;
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr float DIR_MAX = 360.0f;

// Per plate: three vectors, a colour, a tag, a crop, six floats, a pointer.
constexpr size_t PLATE_BYTES = 3 * sizeof(zuFVec) + sizeof(u32) + sizeof(u64) + sizeof(zuSVec) + 6 * sizeof(float) +
                               sizeof(zuFVec*);

// Carves one block into the thirteen batch arrays of 80 entries. The vectors go first and the
// narrower types after the tags and pointers, which keeps the arrays aligned when the block itself
// is. The sizes taken here must add up to PLATE_BYTES, so a new array changes both.
void batch_layout(PlatePacketWork* w, char* at) {
    auto take = [&](auto*& field) {
        using T = std::remove_reference_t<decltype(*field)>;
        field = reinterpret_cast<T*>(at);
        at += sizeof(T) * EFCT_PLATE_BATCH;
    };
    take(w->pos);
    take(w->st);
    take(w->right);
    take(w->texTransTag);
    take(w->normal);
    take(w->width);
    take(w->height);
    take(w->radius);
    take(w->amp);
    take(w->dir);
    take(w->sheeta);
    take(w->rgba);
    take(w->crop);
}

float key_at(gKeyControl* ctrl, float timer) {
    float v = 0.0f;
    gKeyControlGetKeyValue(ctrl, &v, timer);
    return v;
}

// 0 .. 360; a value that is not a number gives 0.
float clamp_dir(float deg) { return deg >= 0.0f ? (deg <= DIR_MAX ? deg : DIR_MAX) : 0.0f; }

// A random hundredths count below max * 100, kept to the particle's words.
s16 rand_hundredths(float max) {
    // A max of 2.5 gives 250 and so a draw from Rand(250), read back later as hundredths. A value
    // below 0.01, a negative one or a NaN fails the first test and gives 0, and the cap at 32767
    // keeps the count within an s16.
    const float h = max * 100.0f;
    const int n = h >= 1.0f ? (h < 32767.0f ? static_cast<int>(h) : 32767) : 0;
    return static_cast<s16>(n > 0 ? Rand(n) : 0);
}

EfctParticlePlateWork* work_of(EfctParticleRenderWork* renderWork) {
    return renderWork ? static_cast<EfctParticlePlateWork*>(renderWork->renderWork) : nullptr;
}

}  // namespace

gKeyControl* EfctPlateFloatKeyInit(const EfctPlateFloatKey* keys, int nums) {
    return EfctBezierKeyControlCreate(keys, nums, sizeof(EfctPlateFloatKey), 1);
}

void EfctPlateFloatKeyDestroy(gKeyControl* ctrl) {
    if (ctrl) gKeyControlDestroy(ctrl);
}

// Returns the work even when it cannot draw; the draw function is then not installed, and Destroy
// can still free what was made.
void* EfctParticlePlateCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctParticlePlateWork>(renderWork);
    if (!work) return nullptr;
    const EfctParticlePlateInitData* d = work->initData;
    if (!d) return work;
    work->mat = renderWork->frame ? EfctFrameGetMatrix(renderWork->frame) : nullptr;
    work->widthControl = EfctPlateFloatKeyInit(d->width.get(), d->widthKeyNums);
    work->heightControl = EfctPlateFloatKeyInit(d->height.get(), d->heightKeyNums);
    work->radiusControl = EfctPlateFloatKeyInit(d->radius.get(), d->radiusKeyNums);
    work->ampControl = EfctPlateFloatKeyInit(d->amp.get(), d->ampKeyNums);
    const bool textured = !(d->flg & PLATE_FLG_NO_TEX);
    if (const char* name = d->texDataName.get(); name && textured) {
        work->efctCtrl2D = EfctSparkTexObjCreate(name, &work->objNoNums, &work->texTransTag);
    }
    // A plate without one of its keys or its frame, textured without
    // objects or keys to pick them, or past the work's budget, has nothing
    // to draw.
    const bool keys = work->widthControl && work->heightControl && work->radiusControl && work->ampControl &&
                      d->colorKey.get() && d->colorKeyNums > 0;
    // An untextured plate passes at once; a textured one needs its tag array and at least one
    // animation key, because drawing indexes both.
    const bool texture = !textured || (work->texTransTag && d->animNoKey.get() && d->animNoKeyNums > 0);
    if (!keys || !texture || !work->mat) return work;
    if (!EfctPRenderElementsFit(renderWork, EfctPRenderGridVertices(d->w_seg, d->h_seg), "EfctParticlePlateCreate"))
        return work;
    // The batch arrays and the builder's own scratch outgrow the scratch
    // stack, so the arrays are made once here and drawing allocates nothing.
    work->batchBlock = EfctControlWorkAlloc(static_cast<int>(PLATE_BYTES * EFCT_PLATE_BATCH), __func__);
    if (!work->batchBlock) return work;
    batch_layout(&work->packet_w, static_cast<char*>(work->batchBlock));
    renderWork->renderFunc = EfctParticlePlateRender;
    return work;
}

// Frees the parts before the work that holds their pointers. The returned address only tells that
// a work existed; its memory is already given back, so it must not be read through.
void* EfctParticlePlateDestroy(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkDetach<EfctParticlePlateWork>(renderWork);
    if (work) {
        EfctSparkTexObjDestroy(work->efctCtrl2D, work->texTransTag);
        EfctPlateFloatKeyDestroy(work->widthControl);
        EfctPlateFloatKeyDestroy(work->heightControl);
        EfctPlateFloatKeyDestroy(work->radiusControl);
        EfctPlateFloatKeyDestroy(work->ampControl);
        if (work->batchBlock) EfctControlWorkFree(work->batchBlock);
        EfctControlWorkFree(work);
    }
    return work;
}

void EfctParticlePlateRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    EfctParticlePlateWork* work = work_of(renderWork);
    if (!work || !work->initData || !particle) return;
    const EfctParticlePlateInitData* d = work->initData;
    // paramRand holds hundredths: slot 2 for the radius, slot 0 for the amplitude, slot 1 for the
    // direction in radians. EfctParticlePlateRenderNew multiplies them by 0.01, so both ends must
    // keep the same slots and unit.
    particle->paramRand[2] = rand_hundredths(d->radiusRand);
    particle->paramRand[0] = rand_hundredths(d->ampRand);
    // Held in range here, not in the record, which other works share.
    const float r = clamp_dir(d->dir_rand) * DEG_TO_RAD;
    float dir = clamp_dir(d->dir_base) * DEG_TO_RAD;
    // Spreads the direction around its base: a draw of 0 gives base + r and a draw of 2r gives
    // base - r. With a base of 90 degrees and a spread of 10, the angle lies between about 1.40
    // and 1.75 radians and is stored as 139 to 174.
    if (r > 0.0f) dir += r - RandF(2.0f * r);
    particle->paramRand[1] = static_cast<s16>(static_cast<int>(dir * 100.0f));
}

int EfctParticlePlateSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTex) {
    EfctParticlePlateWork* work = work_of(renderWork);
    return work && work->efctCtrl2D ? EfctCtrl2DSetFakeTex(work->efctCtrl2D, objNo, fakeTex) : 0;
}

u32 EfctParticlePlateResetFakeTex(EfctParticleRenderWork* renderWork, int objNo) {
    EfctParticlePlateWork* work = work_of(renderWork);
    return work && work->efctCtrl2D ? EfctCtrl2DResetFakeTex(work->efctCtrl2D, objNo) : 0;
}

char* EfctParticlePlateUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctParticlePlateInitDataUnserializeMain, "EfctParticlePlateInitData");
}

int EfctParticlePlateRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctParticlePlateWork*>(renderWork);
    if (work && work->batchBlock) EfctParticlePlateRenderNew(work, lMat, particleTable);
    return 0;
}

void EfctParticlePlateRenderNew(EfctParticlePlateWork* work, zuMat* lMat, EfctParticle* particleTable) {
    const EfctParticlePlateInitData* d = work->initData;
    PlatePacketWork& w = work->packet_w;
    w.w_segs = d->w_seg;
    w.h_segs = d->h_seg;
    w.uMode = w.vMode = 0;
    w.ymode = 0;
    w.texFlg = (d->flg & PLATE_FLG_NO_TEX) ? 0 : 1;
    w.topFadeFlg = d->flg & PLATE_FLG_TOP_FADE;
    w.bottomFadeFlg = d->flg & PLATE_FLG_BOTTOM_FADE;
    zuFVec up = work->mat->v[1];
    EfctGifPacket* pk = &w.gifPacket;
    EfctSpadPacketInit(pk, 0x8000);
    // The texture tags are queued before the state tag opens, and the loop below copies its tags
    // from texTransTag.
    if (w.texFlg) EfctSparkTexObjTags(pk, work->efctCtrl2D, work->objNoNums, work->texTransTag);
    EfctBasicTestModeSet(d->testMode);
    EfctPacketOpenGifTag2(pk);
    EfctAlphaBlendPacketSet(pk, d->blendMode);
    EfctTestModePacketSet(pk);
    sceVif1PkAddGsAD(&pk->packet, GS_TEX1_1, PLATE_TEX1);
    sceVif1PkAddGsAD(&pk->packet, GS_ZBUF_1, gGraphicGetZBufferMask((d->flg & PLATE_FLG_ZWRITE) ? 0 : 1));
    EfctSPadPacketCloseGifTag(pk);

    const EfctRGBAKey* colorKey = d->colorKey.get();
    const int colorKeyNums = d->colorKeyNums;
    const EfctAnimKey* animKey = d->animNoKey.get();
    const int animKeyNums = d->animNoKeyNums;
    int num = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        const float timer = p->timer;
        if (w.texFlg) {
            // When the object number found is out of range, the particle is skipped without
            // raising num, so the next one takes its slot.
            EfctSparkSelectAnimKey(p, animKey, animKeyNums);
            // An object the 2D data does not have draws nothing.
            if (p->noIndex >= work->objNoNums) continue;
            const EfctAnimKey& key = animKey[p->dispNo < animKeyNums ? p->dispNo : animKeyNums - 1];
            zuFVec diff;
            if (d->flg & PLATE_FLG_LAP) {
                EfctCtrl2DGetSTAnimData3(work->efctCtrl2D, p->noIndex, timer, key.loopNums, key.loopStartTime,
                                         key.loopEndTime, &w.st[num], &diff, &w.crop[num], d->u_lap_nums,
                                         d->v_lap_nums);
                w.uMode = w.vMode = 3;
            } else {
                EfctCtrl2DGetSTAnimData2(work->efctCtrl2D, p->noIndex, timer, key.loopNums, key.loopStartTime,
                                         key.loopEndTime, &w.st[num], &diff, &w.crop[num]);
                w.uMode = w.vMode = 0;
            }
            w.texTransTag[num] = work->texTransTag[p->noIndex];
        } else {
            w.st[num] = zuFVec{};
            w.crop[num] = zuSVec{};
            w.texTransTag[num] = 0;
        }
        w.pos[num] = EfctSparkWorldPos(lMat, p->pos);
        // A baseScale of 512 is full size, so 256 halves the width, height, radius and bow alike.
        const float scale = static_cast<float>(p->baseScale) / 512.0f;
        w.width[num] = key_at(work->widthControl, timer) * scale;
        w.height[num] = key_at(work->heightControl, timer) * scale;
        w.radius[num] = (key_at(work->radiusControl, timer) + static_cast<float>(p->paramRand[2]) * 0.01f) * scale;
        // The radius sum with a further factor of 0.1: a key of 5.0 plus 150 hundredths is 6.5,
        // stored as 0.65 at full scale.
        w.amp[num] = (key_at(work->ampControl, timer) + static_cast<float>(p->paramRand[0]) * 0.01f) * scale * 0.1f;
        w.dir[num] = static_cast<float>(p->paramRand[1]) * 0.01f;
        w.sheeta[num] = static_cast<float>(p->cRot) / 256.0f;
        if (p->colNo >= colorKeyNums) p->colNo = static_cast<u8>(colorKeyNums - 1);
        // The search starts at the key found last time and its result is added to colNo, so the
        // keys already passed are not searched again. With 5 keys and colNo at 2 it looks at the 3
        // keys from index 2 on.
        p->colNo = static_cast<u8>(p->colNo + EfctGetRGBATagFromKey(colorKey + p->colNo, colorKeyNums - p->colNo,
                                                                      timer, &w.rgba[num], p->fadeAlpha));
        // The entries are pointers, not copies: into the particle, into the batch's own right
        // array, or to the local up vector, so they hold for this call alone.
        switch (d->normType) {
        case 1: w.normal[num] = &p->vel; break;
        case 2:
            EfctNormalToRight(&p->vel, &w.right[num]);
            w.normal[num] = &w.right[num];
            break;
        default: w.normal[num] = &up; break;
        }
        // num returns to 0 and the next particle overwrites slot 0, so the builder must be done
        // with the arrays when it returns. 200 drawn particles go out as 80, 80 and 40, the last
        // through the call after the loop.
        if (++num == EFCT_PLATE_BATCH) {
            EfctParticlePlatePacketSetNew(&w, num);
            num = 0;
        }
    }
    if (num > 0) EfctParticlePlatePacketSetNew(&w, num);
    EfctSPadPacketDestroy(pk);
}
