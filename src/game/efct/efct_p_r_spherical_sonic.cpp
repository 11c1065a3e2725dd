/*
 * Draws each particle of a list as a zone of a sphere whose radius, polar angles, colour and
 * texture are looked up at the particle's own time. EfctSphericalSonicCreate builds the key
 * controllers and texture tag storage from the stored record and installs the render function only
 * when the shells can be drawn. Each frame EfctSphericalSonicRender chooses the plain or scaled
 * form, and both run through render_shells, which fills scratch arrays and passes them to a packet
 * builder batch by batch. Progress through the colour and animation keys is kept in the particles,
 * so rendering also changes them. EfctSphericalSonicDestroy releases what creation made.
 */
#include "src/game/efct/efct_p_r_spherical_sonic.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_bezier.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr u64 TEX1_BILINEAR = 0x61;

// A one-value controller at t; a missing controller gives 0.
float key_value(gKeyControl* control, float t) {
    float v = 0.0f;
    if (control) gKeyControlGetKeyValue(control, &v, t);
    return v;
}

// Whether the work draws from its 2D animation: a shell asking for a texture
// without animation, objects or keys to pick one draws plain.
bool textured(const EfctSphericalSonicWork* w, const EfctSphericalSonicInitData* d) {
    return !(d->flg & EFCT_P_R_SHELL_NO_TEX) && w->efctCtrl2D && w->objNoNums > 0 && d->animNoKey &&
           d->animNoKeyNums > 0;
}

// The batch buffers; scale only in the scaled form, divideSheeta only in arc
// mode.
struct ShellBatch {
    // Slot i of each array describes the same shell; frameMat is the exception with a single
    // entry.
    zuFVec* pos;
    zuFVec* st;
    u32* rgba;
    u64* tags;
    float* radius;
    // Both polar angles are in radians, converted from keys in degrees.
    float* lowerGamma;
    float* upperGamma;
    float* sSheeta;
    zuMat* mats;
    zuMat* frameMat;
    zuSVec* crop;
    // Stays in degrees, unlike the polar angles.
    float* divideSheeta;
    zuFVec* scale;
};

// Writes the drawing state once, then walks the list through next, filling one slot per visible
// particle and flushing whenever the batch is full. Returns 0 in every case, so the result does
// not tell whether anything was drawn.
int render_shells(EfctSphericalSonicWork* w, EfctSphericalSonicInitData* d, zuMat* lMat, EfctParticle* list,
                  bool scaled) {
    const int N = scaled ? EFCT_P_R_SHELL_SCALED_BATCH : EFCT_P_R_SHELL_BATCH;
    const bool arc = d->flg & EFCT_P_R_SHELL_ARC;
    EfctPSpadBlocks spad;
    // The empty initializer leaves divideSheeta and scale null unless they are pushed below, and
    // divideSheeta goes to the builders as null when the shell is not an arc.
    ShellBatch b{};
    b.pos = spad.Push<zuFVec>(N);
    b.st = spad.Push<zuFVec>(N);
    b.rgba = spad.Push<u32>(N);
    b.tags = spad.Push<u64>(N);
    b.radius = spad.Push<float>(N);
    b.lowerGamma = spad.Push<float>(N);
    b.upperGamma = spad.Push<float>(N);
    b.sSheeta = spad.Push<float>(N);
    b.mats = spad.Push<zuMat>(N);
    b.frameMat = spad.Push<zuMat>(1);
    b.crop = spad.Push<zuSVec>(N);
    if (arc) b.divideSheeta = spad.Push<float>(N);
    if (scaled) b.scale = spad.Push<zuFVec>(N);
    // Checked once after all pushes and before the first write through any of the pointers.
    if (spad.Failed()) return 0;
    if (w->mat) *b.frameMat = *w->mat;

    const bool tex = textured(w, d);
    const int texFlg = d->flg & EFCT_P_R_SHELL_NO_TEX ? 0 : 1;
    const int topFadeFlg = d->flg & EFCT_P_R_SHELL_FADE_UPPER;
    const int bottomFadeFlg = d->flg & EFCT_P_R_SHELL_FADE_LOWER;
    const bool lap = d->flg & EFCT_P_R_SHELL_LAP;
    const int wrap = lap ? 3 : 0;

    EfctGifPacket packet;
    EfctSpadPacketInit(&packet, 0x8000);
    // The tags are fetched anew on each render and before the list walk, because every textured
    // shell copies its tag from texTransTag.
    if (tex) {
        EfctCtrl2DCheckRefresh(w->efctCtrl2D);
        for (int i = 0; i < w->objNoNums; i++)
            w->texTransTag[i] = EfctTexTransferGetTag(&packet, EfctCtrl2DGetObjectTexID(w->efctCtrl2D, i));
    }
    // The mode has to be set first: EfctTestModePacketSet below receives only the packet.
    EfctBasicTestModeSet(d->testMode);
    EfctPacketOpenGifTag2(&packet);
    EfctAlphaBlendPacketSet(&packet, d->blendMode);
    EfctTestModePacketSet(&packet);
    sceVif1PkAddGsAD(&packet.packet, GS_TEX1_1, TEX1_BILINEAR);
    EfctZWritePacketSet(&packet, d->flg & EFCT_P_R_SHELL_Z_WRITE);
    EfctSPadPacketCloseGifTag(&packet);

    const EfctRGBAKey* colorKey = d->colorKey.get();
    const int colorNums = d->colorKeyNums;
    const EfctAnimKey* animKeys = d->animNoKey.get();
    u32 num = 0;
    // Sends the num filled slots and resets num, so the next shell starts again at slot 0. It
    // captures by reference and therefore sees the current count at each call.
    auto flush = [&] {
        // A shell without a texture of its own still goes through the
        // builder's plain path.
        const int flg = tex ? texFlg : 0;
        if (scaled)
            EfctScaledSphericalSonicPacketSetNew(&packet, b.mats, b.pos, b.radius, b.upperGamma, b.lowerGamma,
                                                 b.sSheeta, b.st, b.crop, b.rgba, num, d->w_seg, d->h_seg, b.tags, flg,
                                                 topFadeFlg, bottomFadeFlg, wrap, wrap, d->yType, b.divideSheeta,
                                                 b.scale);
        else
            EfctSphericalSonicPacketSetNew(&packet, b.mats, b.pos, b.radius, b.upperGamma, b.lowerGamma, b.sSheeta,
                                           b.st, b.crop, b.rgba, num, d->w_seg, d->h_seg, b.tags, flg, topFadeFlg,
                                           bottomFadeFlg, wrap, wrap, d->yType, b.divideSheeta);
        num = 0;
    };
    for (EfctParticle* p = list; p; p = p->next) {
        const float t = p->timer;
        // The colour search resumes at the particle's last key, and the returned index is relative
        // to that key, so k is added back. With 5 keys and colNo 2 the search sees 3 keys, and a
        // result of 1 stores 3. A colNo past the end is pulled back to the last key, which needs
        // at least one key; EfctSphericalSonicCreate checks for that before installing the
        // renderer.
        const int k = p->colNo < colorNums ? p->colNo : colorNums - 1;
        p->colNo =
            static_cast<u8>(k + EfctGetRGBATagFromKey(colorKey + k, colorNums - k, t, &b.rgba[num], p->fadeAlpha));
        // Alpha sits in the top byte. A fully transparent shell is skipped without raising num, so
        // the next particle overwrites its slot.
        if (!(b.rgba[num] >> 24)) continue;
        // The position is moved to world space with w set to 1, so that the matrix's translation
        // counts. Without lMat it is used as it stands.
        b.pos[num] = lMat ? EfctPLocalToWorld(zuFVec{p->pos.x, p->pos.y, p->pos.z, 1.0f}, *lMat) : p->pos;
        if (tex) {
            const EfctAnimKey* key = EfctPAnimKeyAdvance(animKeys, d->animNoKeyNums, p, t);
            p->noIndex = static_cast<u8>(key->objNo);
            // An object the animation does not have shows its last one.
            const int obj = std::min<int>(p->noIndex, w->objNoNums - 1);
            if (lap)
                EfctCtrl2DGetSTAnimData3_1(w->efctCtrl2D, obj, t, key->loopNums, key->loopStartTime, key->loopEndTime,
                                           &b.st[num], &b.crop[num], d->u_lap_nums, d->v_lap_nums);
            else
                EfctCtrl2DGetSTAnimData2_1(w->efctCtrl2D, obj, t, key->loopNums, key->loopStartTime, key->loopEndTime,
                                           &b.st[num], &b.crop[num]);
            b.tags[num] = w->texTransTag[obj];
        } else {
            b.st[num] = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
            b.crop[num] = zuSVec{};
            b.tags[num] = 0;
        }
        // baseScale is fixed point with 512 as full size: 256 gives 0.5, which turns a keyed
        // radius of 3 into 1.5.
        const float s = static_cast<float>(p->baseScale) / 512.0f;
        b.radius[num] = key_value(w->radiusControl, t) * s;
        b.upperGamma[num] = key_value(w->upperSheetaControl, t) * DEG;
        b.lowerGamma[num] = key_value(w->lowerSheetaControl, t) * DEG;
        // The particle's random offset is added to the keyed angle, and the sum is limited to one
        // full turn either way: 300 plus 90 becomes 360.
        if (arc)
            b.divideSheeta[num] =
                std::clamp(key_value(w->divideSheetaControl, t) + static_cast<float>(p->paramRand[0]), -360.0f, 360.0f);
        // cRot has 8 fractional bits, so 384 becomes 1.5.
        b.sSheeta[num] = static_cast<float>(p->cRot) / 256.0f;
        efctSphericalSonicMakeMats(&b.mats[num], w, d, lMat, p);
        if (scaled) efctScaleSphericalSonicGetScale(&b.scale[num], w, t);
        // Flushing as soon as the last slot is filled keeps the next write inside the arrays: in
        // the plain form slot 39 brings num to 40 and empties the batch.
        if (++num == static_cast<u32>(N)) flush();
    }
    // Sends the last, partly filled batch. After an exact multiple of N, or for an empty list, num
    // is 0 and no builder is called.
    if (num > 0) flush();
    EfctSPadPacketDestroy(&packet);
    return 0;
}

}  // namespace

// Returns the work even when it will not draw; only a failed attach gives null. Whether it draws
// is decided at the end, by assigning renderFunc.
void* EfctSphericalSonicCreate(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkAttach<EfctSphericalSonicWork>(renderWork);
    if (!w) return nullptr;
    const EfctSphericalSonicInitData* d = w->initData;
    w->type = EFCT_P_SPHERICAL_SONIC;
    w->mat = renderWork->frame ? EfctFrameGetLTM(renderWork->frame) : nullptr;
    w->fadeRate = 1.0f;
    if (!d) return w;
    w->radiusControl = EfctSphereRKeyCreate(d->radius.get(), d->radiusKeyNums);
    w->upperSheetaControl = EfctSphereSheetaKeyCreate(d->upperSheeta.get(), d->upperSheetaKeyNums);
    w->lowerSheetaControl = EfctSphereSheetaKeyCreate(d->lowerSheeta.get(), d->lowerSheetaKeyNums);
    w->divideSheetaControl = EfctSphereSheetaKeyCreate(d->divideSheetaKey.get(), d->divideSheetaKeyNums);
    w->alpha = d->alpha;
    w->blendMode = d->blendMode;
    if (const char* name = d->texDataName.get()) {
        w->efctCtrl2D = EfctCtrl2DObjCreate(name);
        const int n = w->efctCtrl2D ? w->efctCtrl2D->obj_num : 0;
        // objNoNums is a u8, so the count is limited before the cast: 300 objects become 255,
        // where a bare cast would leave 44.
        w->objNoNums = static_cast<u8>(std::clamp(n, 0, 255));
        if (w->objNoNums) w->texTransTag = static_cast<u_long*>(EfctControlWorkAlloc(8 * w->objNoNums, __func__));
    }
    if (w->objNoNums) w->rgba = static_cast<u_int*>(EfctControlWorkAlloc(4 * w->objNoNums, __func__));
    // A version 0 record ends before the scale keys, so they may be read only when version is
    // nonzero.
    if (d->version) w->scaleControl = EfctPosKeyCreate(d->scaleKey.get(), d->scaleKeyNums);
    // Without colour keys a shell has no colour, and shells past the work's
    // budget are not drawn: the work stays silent. Each particle's radius is
    // looked up among the radius keys every frame, so those count as well.
    // Blocks refused by the effects' budget draw nothing either.
    const bool blocks = !w->objNoNums || (w->rgba && (w->texTransTag || !w->efctCtrl2D));
    // With objects present, rgba must have been allocated, and texTransTag too if the animation
    // exists; without objects there is no block to check. The grid vertices and the radius keys
    // are then tested against the budget separately.
    if (blocks && d->colorKey && d->colorKeyNums &&
        EfctPRenderElementsFit(renderWork, EfctPRenderGridVertices(d->w_seg, d->h_seg), "EfctSphericalSonicCreate") &&
        EfctPRenderElementsFit(renderWork, d->radiusKeyNums, "EfctSphericalSonicCreate"))
        renderWork->renderFunc = EfctSphericalSonicRender;
    return w;
}

// Releases each member under its own null check, which also covers a work that creation filled
// only in part. The work itself goes last because the pointers are read from it. initData and mat
// are left alone: they belong to the record and the frame.
void* EfctSphericalSonicDestroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctSphericalSonicWork>(renderWork);
    if (!w) return nullptr;
    if (w->efctCtrl2D) EfctCtrl2DObjDestroy(w->efctCtrl2D);
    if (w->radiusControl) EfctSphereRKeyDestroy(w->radiusControl);
    if (w->upperSheetaControl) EfctSphereSheetaKeyDestroy(w->upperSheetaControl);
    if (w->lowerSheetaControl) EfctSphereSheetaKeyDestroy(w->lowerSheetaControl);
    if (w->divideSheetaControl) EfctSphereSheetaKeyDestroy(w->divideSheetaControl);
    if (w->scaleControl) EfctPosKeyDestroy(w->scaleControl);
    if (w->texTransTag) EfctControlWorkFree(w->texTransTag);
    if (w->rgba) EfctControlWorkFree(w->rgba);
    EfctControlWorkFree(w);
    return w;
}

// Gives an arc shell its random angle offset in degrees, which render_shells later adds to the
// keyed angle. When the range is 0 or less, paramRand[0] is left untouched, so it must already
// hold a usable value.
void EfctSphericalSonicBoomRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    auto* w = renderWork ? static_cast<EfctSphericalSonicWork*>(renderWork->renderWork) : nullptr;
    if (!w || !w->initData || !particle || !(w->initData->flg & EFCT_P_R_SHELL_ARC)) return;
    const int r = std::clamp<int>(w->initData->divideRandamSheeta, 0, 360);
    if (r > 0) particle->paramRand[0] = static_cast<s16>(Rand(r));
}

char* EfctSphericalSonicUnserialize(u32 offset, char* top, int allocFlg) {
    // The span is tested with the shorter first-version size, just enough to read version;
    // EfctRecordAt then gets the size that fits the version found.
    if (!offset || !EfctBasicUnserializeInSpan(top, offset, EFCT_SPHERICAL_SONIC_V0_SIZE)) return nullptr;
    // Records of the first version end before the scale keys: nothing past
    // them is theirs to claim or write, and the scale keys are none.
    const bool v0 = static_cast<const EfctSphericalSonicInitData*>(EePtr(EeAddr(top) + offset))->version == 0;
    void* stored = EfctRecordAt(top, offset, v0 ? EFCT_SPHERICAL_SONIC_V0_SIZE : sizeof(EfctSphericalSonicInitData),
                                "EfctSphericalSonicInitData");
    if (!stored) return nullptr;
    if (!v0) return reinterpret_cast<char*>(EfctSphericalSonicInitDataUnserializeMain(stored, allocFlg));
    void* d = EfctBasicUnserializeRecordMain(stored, allocFlg, EfctSphericalSonicInitDataV0UnserializeRecord);
    // Without allocFlg the short record itself is returned, so users must look at version before
    // touching the scale keys.
    if (!d || !allocFlg) return static_cast<char*>(d);
    // A heap copy is whole, its scale keys none.
    // Not charged: the loader's copy of a stored record.
    auto* copy = static_cast<EfctSphericalSonicInitData*>(zuCalloc(1, sizeof(EfctSphericalSonicInitData)));
    std::memcpy(static_cast<void*>(copy), d, EFCT_SPHERICAL_SONIC_V0_SIZE);
    // Not charged: the loader's copy of a stored record.
    zuFree(d);
    return reinterpret_cast<char*>(copy);
}

int EfctSphericalSonicRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    auto* w = static_cast<EfctSphericalSonicWork*>(renderWork);
    if (!w || !w->initData) return 0;
    if (w->initData->flg & EFCT_P_R_SHELL_SCALED)
        return EfctScaledSphericalSonicRenderNew(w, w->initData, lMat, particleTable, particleNums);
    return EfctSphericalSonicRenderNew(w, w->initData, lMat, particleTable, particleNums);
}

int EfctSphericalSonicRenderNew(EfctSphericalSonicWork* work, EfctSphericalSonicInitData* initData, zuMat* lMat,
                                EfctParticle* particleTable, int) {
    return render_shells(work, initData, lMat, particleTable, false);
}

int EfctScaledSphericalSonicRenderNew(EfctSphericalSonicWork* work, EfctSphericalSonicInitData* initData, zuMat* lMat,
                                      EfctParticle* particleTable, int) {
    return render_shells(work, initData, lMat, particleTable, true);
}

// Builds a shell's orientation. The velocity modes use the particle's direction of travel or the
// right vector derived from it, EFCT_P_R_SONIC_EMIT_MAT copies the frame matrix whole, and a
// normType without its own case uses the frame's second row as axis. A work without a frame falls
// back to the identity, whose second row is (0, 1, 0).
void efctSphericalSonicMakeMats(zuMat* mats, EfctSphericalSonicWork* work, const EfctSphericalSonicInitData* initData,
                                const zuMat* lMat, const EfctParticle* particle) {
    static const zuMat identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const zuMat& frame = work->mat ? *work->mat : identity;
    zuFVec axis{frame.m[1][0], frame.m[1][1], frame.m[1][2], 0.0f};
    switch (initData->normType) {
    case EFCT_P_R_SONIC_EMIT_MAT: *mats = frame; return;
    case EFCT_P_R_SONIC_VEC_NORMAL:
    case EFCT_P_R_SONIC_VEC_RIGHT: {
        const zuFVec& v = particle->vel;
        axis = v;
        axis.w = 0.0f;
        // The velocity is a direction, so only the upper 3x3 part of lMat is applied and its
        // translation row is left out. A velocity of (0, 0, 2) becomes twice the third row.
        if (lMat) {
            const auto& m = lMat->m;
            axis = zuFVec{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], 0.0f};
        }
        if (initData->normType == EFCT_P_R_SONIC_VEC_RIGHT) {
            zuFVec right{};
            EfctNormalToRight(&axis, &right);
            axis = right;
        }
        break;
    }
    default: break;
    }
    EfctNormalToMatrix(&axis, mats);
}

// Reads the stretch factors at the given time.
void efctScaleSphericalSonicGetScale(zuFVec* scale, EfctSphericalSonicWork* work, float time) {
    // Records without scale keys keep the shell's own size.
    if (!work->scaleControl) {
        *scale = zuFVec{1.0f, 1.0f, 1.0f, 1.0f};
        return;
    }
    EfctPosKeyGetValue(scale, work->scaleControl, time);
}
