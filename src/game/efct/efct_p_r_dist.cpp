/*
 * Draws particles as distortion discs, textured from a screen capture unless the record turns that
 * off. Creation installs the render function only when colour and scale keys exist, which the key
 * lookups rely on. Each render walks the particle list, evaluates colour, size and refraction at
 * the particle's age into parallel scratch arrays, and flushes them whenever a batch fills. The
 * orientation form, chosen once per render, decides which arrays are needed and which packet
 * writer receives them.
 */
#include "src/game/efct/efct_p_r_dist.h"

#include "src/game/efct/efct_p_r_batch.h"

#include <cstring>

#include "src/game/efct/efct_basic_distortion_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

// The control work's bit that makes every screen-sampling renderer take its
// own capture.
constexpr u32 CONTROL_OWN_CAPTURE = 0x100;

// The float just below 5.0: the disc radius of a unit scale.
constexpr float DISC_RADIUS = 4.9999995f;

// Plain discs use neither angle nor velocity, the view form adds an angle, and the three velocity
// forms need both.
enum DiscForm { FORM_PLAIN, FORM_VIEW, FORM_VEL_X_Z, FORM_VEL_Z_Z, FORM_VEL_X_X };

// normType counts only when the oriented bit is set; 0 and values above 3 then fall back to the
// view form.
DiscForm disc_form(const EfctPDistRenderInitData* d) {
    if (!EfctPDistRenderInitDataCheckInitFlg(d, EFCT_P_DIST_ORIENTED)) return FORM_PLAIN;
    switch (d->normType) {
    case 1: return FORM_VEL_X_Z;
    case 2: return FORM_VEL_Z_Z;
    case 3: return FORM_VEL_X_X;
    default: return FORM_VIEW;
    }
}

// One batch's scratch arrays.
struct DiscBatch {
    zuFVec* pos;
    // Alpha is the top byte; a particle whose alpha is 0 is not kept in the batch.
    u32* rgba;
    float* sheeta;
    float* size;
    float* refraction;
    // Pointers into the particles, not copies, so the particles must stay in place until the
    // flush. Null for the forms without velocity.
    zuFVec** vel;
};

// Writes the blend, depth-write and test state inside one GIF tag and closes it before the discs
// follow. State is written again for every batch, so a flush doesn't depend on the one before it.
void flush(EfctGifPacket* packet, const EfctPDistRenderInitData* d, DiscForm form, const DiscBatch& b, u32 num,
           const u64* tag) {
    EfctPacketOpenGifTag2(packet);
    EfctAlphaBlendPacketSet(packet, d->blendMode);
    EfctZWritePacketSet(packet, d->animInitFlg & EFCT_P_DIST_Z_WRITE);
    EfctTestModePacketSet(packet);
    EfctSPadPacketCloseGifTag(packet);
    const int texOn = EfctPDistRenderInitDataCheckInitFlg(d, EFCT_P_DIST_NO_TEX) ? 0 : 1;
    switch (form) {
    case FORM_PLAIN: EfctDistortionPacketSet(packet, b.pos, b.size, b.refraction, b.rgba, num, tag, texOn); break;
    case FORM_VIEW:
        EfctViewZRotDistortionPacketSet(packet, b.pos, b.sheeta, b.size, b.refraction, b.rgba, num, tag, texOn);
        break;
    case FORM_VEL_X_Z:
        EfctVelXAxisZRotDistortionPacketSet(packet, b.pos, b.sheeta, b.vel, b.size, b.refraction, b.rgba, num, tag,
                                            texOn);
        break;
    case FORM_VEL_Z_Z:
        EfctVelZAxisZRotDistortionPacketSet(packet, b.pos, b.sheeta, b.vel, b.size, b.refraction, b.rgba, num, tag,
                                            texOn);
        break;
    case FORM_VEL_X_X:
        EfctVelXAxisXRotDistortionPacketSet(packet, b.pos, b.sheeta, b.vel, b.size, b.refraction, b.rgba, num, tag,
                                            texOn);
        break;
    }
}

}  // namespace

void* EfctPDistRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctPDistRenderWork>(renderWork);
    if (!work) return nullptr;
    work->type = EFCT_P_DIST;
    work->eFrame = renderWork->frame;
    // Without colour or scale keys a disc has no colour or size: the work
    // stays silent rather than read a key that is not there.
    const EfctPDistRenderInitData* d = work->initData;
    if (!d || !d->colorKey || !d->colorKeyNums || !d->scaleKey || !d->scaleKeyNums) return work;
    renderWork->renderFunc = EfctPDistRender;
    return work;
}

void* EfctPDistRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    // The returned address only tells that there was a work; it is freed by then and must not be
    // read.
    void* work = EfctPRenderWorkDetach<void>(renderWork);
    if (work) EfctControlWorkFree(work);
    return work;
}

// Rendering takes its cursors, rotation and scale straight from the particle, so this renderer has
// nothing of its own to prepare.
void EfctPDistRenderWorkInitParticle(EfctParticleRenderWork*, EfctParticle*) {}

char* EfctPDistUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctPDistRenderInitDataUnserializeMain, "EfctPDistRenderInitData");
}

// Gives 1.0 without a record or keys, otherwise the key's refraction plus a random share of its
// change. With refraction 2, change 0.5 and a draw of 0.5, the result is 2 + 0.5 * (1 - 0.5) =
// 2.25. The draw is new on each call, so a particle's value can flicker between frames. An inner
// key with an interType other than 0 or 1 leaves the defaults.
float EfctPDistortionGetRefraction(const EfctPDistRenderInitData* initData, float t) {
    float r = 1.0f, c = 0.0f;
    const EfctRefractionKey* keys = initData ? initData->refractionKey.get() : nullptr;
    const int n = keys ? initData->refractionKeyNums : 0;
    if (n == 1) {
        r = keys[0].refraction;
        c = keys[0].refractionChange;
    } else if (n > 1) {
        // Searches from key 0 and keeps no cursor, unlike the colour and scale lookups.
        const int i = EfctPKeySegment(keys, 0, n, t);
        const EfctRefractionKey& a = keys[i];
        if (i == n - 1 || a.interType == 0) {
            r = a.refraction;
            c = a.refractionChange;
        } else if (a.interType == 1) {
            const EfctRefractionKey& b = keys[i + 1];
            const float span = b.time - a.time;
            // Two keys at the same time would divide by zero; a factor of 0 holds the first one.
            const float f = span > 0.0f ? (t - a.time) / span : 0.0f;
            r = a.refraction + (b.refraction - a.refraction) * f;
            c = a.refractionChange + (b.refractionChange - a.refractionChange) * f;
        }
    }
    return r + c * (1.0f - RandF(2.0f));
}

// Follows the next links until null; the count argument is ignored and the result is 0 in all
// cases.
int EfctPDistRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctPDistRenderWork*>(renderWork);
    if (!work || !work->initData) return 0;
    constexpr int N = EFCT_P_DIST_BATCH;
    DiscBatch b{};
    // A block the stack cannot give leaves the frame blank.
    EfctPSpadBlocks spad;
    b.pos = spad.Push<zuFVec>(N);
    b.rgba = spad.Push<u32>(N);
    b.sheeta = spad.Push<float>(N);
    b.size = spad.Push<float>(N);
    b.refraction = spad.Push<float>(N);
    auto* d = spad.Push<EfctPDistRenderInitData>(1);
    // Only the record is copied; its key pointers still lead to the original key arrays.
    if (d) std::memcpy(d, work->initData, sizeof *d);
    // The form and flags are read from the original record because d is null when its block could
    // not be pushed.
    const EfctPDistRenderInitData* src = work->initData;
    const DiscForm form = disc_form(src);
    const bool velForm = form == FORM_VEL_X_Z || form == FORM_VEL_Z_Z || form == FORM_VEL_X_X;
    if (velForm) b.vel = spad.Push<zuFVec*>(N);
    const bool ready = !spad.Failed();

    const bool texOn = !EfctPDistRenderInitDataCheckInitFlg(src, EFCT_P_DIST_NO_TEX);
    const bool ownCapture = EfctPDistRenderInitDataCheckInitFlg(src, EFCT_P_DIST_OWN_CAPTURE) ||
                            EfctControlWorkCheckFlg(CONTROL_OWN_CAPTURE);
    if (texOn) {
        // The tag is stored in the work because flush passes its address to the packet writers.
        // With texturing off it keeps its old value.
        work->texTransTag =
            ownCapture ? EfctControlWorkSetCurrentCapturedTex(320, 224) : EfctControlWorkGetCapturedTex0Tag();
    }
    EfctBasicTestModeSet(src->testMode);
    EfctGifPacket packet;
    EfctSpadPacketInit(&packet, 32768);

    if (ready) {
        const EfctRGBAKey* colorKey = d->colorKey.get();
        const int colorNums = d->colorKeyNums;
        u32 num = 0;
        for (EfctParticle* p = particleTable; p; p = p->next) {
            const float t = p->timer;
            b.pos[num] = lMat ? EfctPLocalToWorld(zuFVec{p->pos.x, p->pos.y, p->pos.z, 1.0f}, *lMat) : p->pos;
            // The colour lookup returns an offset from the key it was given, so k is added back to
            // make the stored cursor absolute.
            const int k = p->colNo < colorNums ? p->colNo : colorNums - 1;
            p->colNo =
                static_cast<u8>(k + EfctGetRGBATagFromKey(colorKey + k, colorNums - k, t, &b.rgba[num], p->fadeAlpha));
            const int scale = EfctPIntKeyAt(d->scaleKey.get(), d->scaleKeyNums, &p->noIndex, t);
            // Scale keys are in 1/1024 units and baseScale in 1/512. A key of 2048 with baseScale
            // 256 gives 2 * 0.5 = 1, one DISC_RADIUS. The u16 cast keeps only the low 16 bits of
            // the key value.
            b.size[num] = static_cast<float>(static_cast<u16>(scale)) / 1024.0f * static_cast<float>(p->baseScale) /
                          512.0f * DISC_RADIUS;
            b.refraction[num] = EfctPDistortionGetRefraction(d, t);
            // Skipping without advancing num lets the next particle overwrite this slot. The test
            // comes after the lookups, so the key cursors of an invisible particle still move
            // forward.
            if (!(b.rgba[num] >> 24)) continue;
            // cRot has 8 fractional bits: 256 becomes 1.0.
            if (form != FORM_PLAIN) b.sheeta[num] = static_cast<float>(p->cRot) / 256.0f;
            if (velForm) b.vel[num] = &p->vel;
            // The arrays hold exactly N entries, so a full batch must go out before the next
            // particle is written.
            if (++num == N) {
                flush(&packet, d, form, b, num, &work->texTransTag);
                num = 0;
            }
        }
        // Sends the last, partly filled batch; the test avoids a flush with no discs.
        if (num > 0) flush(&packet, d, form, b, num, &work->texTransTag);
    }

    // Matches the capture taken above and must follow the last flush, whose discs use its tag.
    if (ownCapture) EfctControlWorkReleaseCurrentCapturedTex();
    // Runs whether or not anything was drawn, since the packet was initialised in both cases. The
    // scratch blocks are popped afterwards, when spad goes out of scope.
    EfctSPadPacketDestroy(&packet);
    return 0;
}
