/*
 * Draws an additive disc at the effect's world position and, unless the init flags forbid it,
 * keeps a point light there with the same colour and radius. Update samples the colour and size
 * keys into the work, and both the light and Render use those stored values. The light lives
 * inside the work: it is registered once, redefined on each update and must be unregistered before
 * the work is freed.
 */
#include "src/game/efct/efct_flash.h"

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_flash_epu.h"
#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int FLASH_TYPE = 5;
constexpr int FLASH_RIM_POINTS = 64;
// The fan of 64 rim points and its render state.
constexpr int FLASH_PACKET_SIZE = 0x1000;

// Filled by position, so the entries must follow the field order of EfctBasicFunc, nulls included.
const EfctBasicFunc flashFuncTable = {
    EfctFlashCreate, EfctFlashUpdate, EfctFlashRender, nullptr, EfctFlashDestroy, nullptr, nullptr,
    nullptr,         EfctFlashUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

EfctFlashWork* flash(EfctHeader* header) { return reinterpret_cast<EfctFlashWork*>(header); }

// Colour and radius at the effect's time; the light follows them.
void update_light(EfctFlashWork* w) {
    EfctFlashInitData* d = w->initData;
    const float t = w->header.core.time;
    EfctGetRGBAVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &w->color);
    // Without a size control the radius keeps its previous value.
    if (w->sizeKey) gKeyControlGetKeyValue(w->sizeKey, &w->r, t);
    // Leaves after colour and radius are set, because Render needs them even for a flash without a
    // light.
    if (d->flg & EFCT_FLASH_NO_LIGHT) return;
    zuFVec pos{};
    EfctBasicGetWorldPos(&w->header, &pos);
    pos.w = 1.0f;
    // The light's two distances scale with the disc: radius 200 with rates 0.5 and 2 gives 100 and
    // 400.
    zuDefinePointLight(&w->light, &w->color, &pos, w->r * d->fStartRate, w->r * d->fEndRate);
    // Later calls only redefine the light in place; the flag prevents a second registration and
    // tells Destroy there is one to remove.
    if (!w->lightAdded) {
        zuAddLight(&w->light);
        w->lightAdded = 1;
    }
    w->header.core.flg |= EFCT_FLASH_LIGHT_ADDED;
}

u32 channel(float c) {
    const float v = c * 255.0f;
    // Written as a negated test so that NaN also ends up as 0. Key colours run from 0 to 1 here:
    // 0.5 gives 127.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : static_cast<u32>(v);
}

}  // namespace

void EfctFlashAttachECW() {
    EfctControlWorkSetFuncTable(FLASH_TYPE, &flashFuncTable);
    EfctControlWorkSetFilePrefix(FLASH_TYPE, "fl00");
}

EfctHeader* EfctFlashCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctFlashWork*>(EfctControlWorkCalloc(1, sizeof(EfctFlashWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctFlashInitData*>(initData);
    w->sizeKey = EfctBezierKeyControlCreate(w->initData->sizeKey.get(), w->initData->sizeKeyNums,
                                            sizeof(EfctFlashSizeKey), 1);
    // A lit flash gets its light at creation, before the first update. An unlit one has its colour
    // and radius sampled at its first update.
    if (!(w->initData->flg & EFCT_FLASH_NO_LIGHT)) update_light(w);
    return &w->header;
}

int EfctFlashUpdate(EfctHeader* header, float) {
    if (header) update_light(flash(header));
    return 1;
}

int EfctFlashRender(EfctHeader* header) {
    if (!header) return 0;
    EfctFlashWork* w = flash(header);
    zuFVec pos{};
    EfctBasicGetWorldPos(header, &pos);
    pos.w = 1.0f;
    // Red sits in the low byte and alpha in the top one: colour (1, 0.5, 0, 1) packs to
    // 0xFF007FFF.
    const u64 rgba = channel(w->color.x) | channel(w->color.y) << 8 | channel(w->color.z) << 16 |
                     static_cast<u64>(channel(w->color.w)) << 24;
    EfctGifPacket pk;
    EfctGifPacketInit(&pk, FLASH_PACKET_SIZE);
    EfctPacketOpenGifTag(&pk);
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_ADD);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    EfctCirclePacketSet(&pk, &pos, w->r, rgba, FLASH_RIM_POINTS);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
    return 1;
}

int EfctFlashDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctFlashWork* w = flash(header);
    // The registered light is a member of the work, so it must be taken out before the memory
    // goes.
    if (w->lightAdded) zuDelLight(&w->light);
    gKeyControlDestroy(w->sizeKey);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctFlashUnserialize(void* initData, int allocFlg) {
    return initData ? EfctFlashInitDataUnserializeMain(initData, allocFlg) : nullptr;
}
