/*
 * Implements the sphere effect behind a function table that EfctSphereAttachECW registers for its
 * type. Creation builds key controls from the init data and, if a texture is named, a texture
 * control. Each update samples the radius and latitude limits at the header's time and advances
 * the scroll, and rendering turns those stored values into one GIF packet. An update should
 * therefore come before the first render, which would otherwise work with a radius not yet
 * computed.
 */
#include "src/game/efct/efct_sphere.h"

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_sphere_epu.h"
#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int SPHERE_TYPE = 13;
constexpr float SPHERE_RADIUS_SCALE = 50.0f;
constexpr float SPHERE_PI = 3.14159265f;
constexpr int SPHERE_PACKET_SIZE = 0x20000;

// Filled by position, so each function has to stay in its place; a null entry is an operation this
// type does not supply.
const EfctBasicFunc sphereFuncTable = {
    EfctSphereCreate, EfctSphereUpdate, EfctSphereRender, nullptr, EfctSphereDestroy, nullptr, nullptr,
    nullptr,          EfctSphereUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

// Works because header is the first member of EfctSphereWork: creation returns that member's
// address and the other functions cast it back.
EfctSphereWork* sphere(EfctHeader* header) { return reinterpret_cast<EfctSphereWork*>(header); }

// The last animation key whose time is not after t; the last key past them all.
int anim_key_at(const EfctAnimKey* keys, int nums, float t) {
    // Needs at least one key, with times in ascending order. For keys at 0, 0.5 and 1, a t of 0.7
    // gives key 1; a t before the first key gives key 0.
    int k = 0;
    while (k + 1 < nums && keys[k + 1].time <= t) k++;
    return k;
}

// A colour of 0.0 to 1.0 per channel as GS RGBA, 0x80 meaning 1.0.
u32 sphere_rgba(const zuFVec& c) {
    auto ch = [](float v) {
        const float b = v * 128.0f;
        // 1.0 becomes 128 and values from about 2.0 up stop at 255, so no channel spills into the
        // next. Negative values and NaN give 0, as converting them to unsigned could be undefined.
        return b >= 255.0f ? 255u : b > 0.0f ? static_cast<u32>(b) : 0u;
    };
    return ch(c.x) | ch(c.y) << 8 | ch(c.z) << 16 | ch(c.w) << 24;
}

}  // namespace

void EfctSphereAttachECW() {
    EfctControlWorkSetFuncTable(SPHERE_TYPE, &sphereFuncTable);
    EfctControlWorkSetFilePrefix(SPHERE_TYPE, "sph00");
}

EfctHeader* EfctSphereCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctSphereWork*>(EfctControlWorkCalloc(1, sizeof(EfctSphereWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    EfctSphereInitData* d = static_cast<EfctSphereInitData*>(initData);
    // The init data is kept by pointer, not copied, so it must stay alive as long as the work.
    // EfctSphereDestroy does not free it.
    w->initData = d;
    w->radiusKeyWork = EfctSphereRKeyCreate(d->radiusKey.get(), d->radiusKeyNums);
    w->startSheetaKeyWork = EfctSphereSheetaKeyCreate(d->startSheetaKey.get(), d->startSheetaKeyNums);
    w->endSheetaKeyWork = EfctSphereSheetaKeyCreate(d->endSheetaKey.get(), d->endSheetaKeyNums);
    if (d->texDataName) w->efctCtrl2D = EfctCtrl2DObjCreate(d->texDataName.get());
    return &w->header;
}

int EfctSphereUpdate(EfctHeader* header, float realTime) {
    if (!header) return 0;
    EfctSphereWork* w = sphere(header);
    const EfctSphereInitData* d = w->initData;
    const float t = header->core.time;
    // Stays 0 when there is no radius control. A key value of 2 gives a radius of 100.
    float r = 0.0f;
    if (w->radiusKeyWork) gKeyControlGetKeyValue(w->radiusKeyWork, &r, t);
    w->radius = r * SPHERE_RADIUS_SCALE;
    if (d->flg & EFCT_SPHERE_SHEETA_KEY) {
        EfctSphereSheetaGetRadSheetaFromGradKey(w->startSheetaKeyWork, &w->startSheeta, t);
        EfctSphereSheetaGetRadSheetaFromGradKey(w->endSheetaKeyWork, &w->endSheeta, t);
    } else {
        w->startSheeta = 0.0f;
        w->endSheeta = SPHERE_PI;
    }
    // The scroll adds up frame steps, unlike the keys, which are sampled at an absolute time: a
    // speed of 0.5 over a frame of 0.02 s moves it by 0.01.
    w->uDiff += d->uLoopVel * realTime;
    w->vDiff += d->vLoopVel * realTime;
    return 1;
}

int EfctSphereRender(EfctHeader* header) {
    if (!header) return 0;
    EfctSphereWork* w = sphere(header);
    const EfctSphereInitData* d = w->initData;
    const float t = header->core.time;
    int texFlg = 0;
    // The flag alone is not enough: without a texture control or an animation key the sphere is
    // drawn untextured. The count test also keeps anim_key_at from an empty table.
    if ((d->flg & EFCT_SPHERE_TEXTURE) && w->efctCtrl2D && d->animNoKey && d->animNoKeyNums > 0) {
        const int k = anim_key_at(d->animNoKey.get(), d->animNoKeyNums, t);
        w->animKeyNo = static_cast<u8>(k);
        w->objNo = static_cast<u8>(d->animNoKey.get()[k].objNo);
        texFlg = 1;
    }
    zuFVec color{1.0f, 1.0f, 1.0f, 1.0f};
    w->colNo = static_cast<u8>(EfctGetRGBAVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &color));
    const zuFVec uv{0.0f, 0.0f, 1.0f, 1.0f};
    const zuSVec crop{0, 0, 1023, 1023};
    EfctGifPacket pk;
    EfctGifPacketInit(&pk, SPHERE_PACKET_SIZE);
    EfctPacketOpenGifTag(&pk);
    // Blend, depth write and test settings go into the packet ahead of the sphere so that they
    // apply to it. Depth writes are off because an additive sphere must not hide what is drawn
    // behind it later.
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_ADD);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    EfctSpherePacketSet1(&pk, EfctFrameGetLTM(header->frame), w->radius, w->startSheeta, w->endSheeta, texFlg, 0,
                         d->texMapMode, &uv, &crop, 0, 0, w->uDiff, w->vDiff, sphere_rgba(color), d->colorMode,
                         d->sliceNums, d->sliceDivNums);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
    return 1;
}

int EfctSphereDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctSphereWork* w = sphere(header);
    // The parts go first, since their pointers are held in the work that is freed last.
    EfctSphereRKeyDestroy(w->radiusKeyWork);
    EfctSphereSheetaKeyDestroy(w->startSheetaKeyWork);
    EfctSphereSheetaKeyDestroy(w->endSheetaKeyWork);
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctSphereUnserialize(void* initData, int allocFlg) {
    return initData ? EfctSphereInitDataUnserializeMain(initData, allocFlg) : nullptr;
}
