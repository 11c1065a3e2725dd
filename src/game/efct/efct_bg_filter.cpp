// The map background tint: one colour eased in and out with a key control
// and laid over the frame where the frame's alpha top bit is clear.
#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/g_map_effect.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

struct EfctBGFilter {
    gKeyControl* colorKey;     // easing in progress (r, g, b, a in 0..1), or null
    EfctColorVector color;     // current tint, 128 = full
    EfctColorVector oldColor;  // the tint before the last eased set
    s8 blendMode;
    s8 zWrite;
    s8 endFlg;                 // the easing has ended: the key goes next update
    s8 groundRender;
    char* texDataName;
};

EfctBGFilter filterWork;

constexpr int BG_PACKET_SIZE = 0x40000;
// Only pixels whose frame alpha top bit is 0 take the tint.
constexpr u_long BG_TEST = 0x34003;
constexpr int BG_SPRITE_WIDTH = 0x400;   // 64 pixels
// Untextured sprite with blending.
constexpr u_long BG_PRIM = 0x46;

short to_channel(float v) {
    // Keys may overshoot: keep the tint inside what the GS takes.
    float c = std::floor(v * 128.0f);
    if (!(c > 0.0f)) return 0;
    return static_cast<short>(c > 255.0f ? 255.0f : c);
}

void set_color(const float v[4]) {
    filterWork.color = {to_channel(v[0]), to_channel(v[1]), to_channel(v[2]), to_channel(v[3])};
}

void destroy_key() {
    gKeyControlDestroy(filterWork.colorKey);
    filterWork.colorKey = nullptr;
}

void ease_to(float r, float g, float b, float a, float time, bool keepOld) {
    if (time > 0.0f) {
        if (!filterWork.colorKey) {
            // The scene's tint outlives the instance whose script set it.
            zuMemSuspendCharge();
            filterWork.colorKey = gKeyControlCreate(2, 4);
            zuMemResumeCharge();
        }
        if (!keepOld) filterWork.oldColor = filterWork.color;
        gKeyControl* key = filterWork.colorKey;
        if (!key) return;
        gKeyControlSetTime(key, 0.0f);
        const EfctColorVector& c = filterWork.color;
        const float from[4] = {c.r / 128.0f, c.g / 128.0f, c.b / 128.0f, c.a / 128.0f};
        const float to[4] = {r, g, b, a};
        gKeyControlSetKeyTime(key, 0, 0.0f);
        gKeyControlSetKeyTime(key, 1, time);
        for (int e = 0; e < 4; e++) {
            gKeyControlSetKeyValue(key, 0, e, from[e]);
            gKeyControlSetKeyValue(key, 1, e, to[e]);
        }
        gKeyControlSetKeyInTanType(key, 0, G_TAN_STEP);
        gKeyControlSetKeyOutTanType(key, 0, G_TAN_SLOW);
        gKeyControlSetKeyInTanType(key, 1, G_TAN_FAST);
        gKeyControlSetKeyOutTanType(key, 1, G_TAN_STEP);
        gKeyControlUpdateKeyTable(key);
        filterWork.endFlg = 0;
    } else {
        const float v[4] = {r, g, b, a};
        set_color(v);
        gMapEffectSetAllAlpha(1.0f - a);
        destroy_key();
        filterWork.endFlg = 0;
    }
}

}  // namespace

void EfctBGFilterInit() { std::memset(static_cast<void*>(&filterWork), 0, sizeof(filterWork)); }

void EfctBGFilterClear() {
    destroy_key();
    EfctBGFilterInit();
}

int EfctBGFilterCheckMapID() { return 1; }

void EfctBGFilterSet(float r, float g, float b, float a, float time) {
    if (!EfctBGFilterCheckMapID()) return;
    ease_to(r, g, b, a, time, false);
}

void EfctBGFilterReset(float time) {
    if (!EfctBGFilterCheckMapID()) return;
    ease_to(0.0f, 0.0f, 0.0f, 0.0f, time, true);
}

void EfctBGFilterUpdate(float dt) {
    gKeyControl* key = filterWork.colorKey;
    if (!key) return;
    float v[4] = {};
    gKeyControlGetCurrentKeyValue(key, v);
    gMapEffectSetAllAlpha(1.0f - v[3]);
    set_color(v);
    if (filterWork.endFlg) {
        destroy_key();
        filterWork.endFlg = 0;
    } else if (!gKeyControlUpdate(key, dt)) {
        filterWork.endFlg = 1;
    }
}

void EfctBGFilterRender() {
    const EfctColorVector& c = filterWork.color;
    if (c.a == 0) return;
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, BG_PACKET_SIZE);
    EfctPacketOpenGifTag2(&pk);
    EfctAlphaBlendPacketSet(&pk, filterWork.blendMode);
    EfctZWritePacketSet(&pk, 0);
    sceVif1Packet* p = &pk.packet;
    sceVif1PkAddGsAD(p, GS_PRIM, BG_PRIM);
    sceVif1PkAddGsAD(p, GS_TEST_1, BG_TEST);
    sceVif1PkAddGsAD(p, GS_RGBAQ,
                     GsRgbaValue(static_cast<u_int>(c.r), static_cast<u_int>(c.g), static_cast<u_int>(c.b),
                             static_cast<u_int>(c.a)));
    const int x0 = zuGraphicDrawX0() * 16 - 8, x1 = zuGraphicDrawX1() * 16 - 8;
    const int y0 = zuGraphicDrawY0() * 16 - 8, y1 = zuGraphicDrawY1() * 16 - 8;
    for (int x = x0; x < x1; x += BG_SPRITE_WIDTH) {
        sceVif1PkAddGsAD(p, GS_XYZ2, gDrawRegXYZ(x, y0));
        sceVif1PkAddGsAD(p, GS_XYZ2, gDrawRegXYZ(x + BG_SPRITE_WIDTH, y1));
    }
    EfctSPadPacketCloseGifTag(&pk);
    EfctSPadPacketDestroy(&pk);
}
