/*
 * Draws a blended disc of light whose alpha follows a key curve along the radius. Create turns the
 * stored key arrays into key controls, and Update does no drawing itself: it queues one render
 * task that carries the work pointer. When that task runs, it samples the keys at the header's
 * current time, checks the packet size and builds and sends the GS packet. The work and its init
 * data must therefore outlive a queued task, which is why Destroy looks for the task and removes
 * it before freeing the work.
 */
#include "src/game/efct/efct_flare_filter.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_flare_filter_epu.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_test.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_buf.h"
#include "zu/graph/zu_graphic.h"
#include "zu/misc/zu_imath.h"
#include "zu/sys/zu_memory.h"

namespace {

// Triangle strip, Gouraud shaded, blended.
constexpr u_long FLARE_PRIM = 0x4C;
constexpr int POS_KEY_BYTES = 16;

// This cast relies on header being the first member of the work.
EfctFlareFilterWork* flare(EfctHeader* h) { return reinterpret_cast<EfctFlareFilterWork*>(h); }

// The fallback covers a control that was never created, and it also seeds the result before the
// key is sampled.
float key_value(gKeyControl* key, float t, float none) {
    if (!key) return none;
    float v = none;
    gKeyControlGetKeyValue(key, &v, t);
    return v;
}

u_int channel(float v) {
    // Keys may overshoot: what reaches the GS stays inside a byte.
    if (!(v > 0.0f)) return 0;
    return v > 255.0f ? 255u : static_cast<u_int>(v);
}

// Key times map linearly onto the radius: with radius 100 and keys at 0, 5 and 10, the edges fall
// at 0, 50 and 100. Each pass of the outer loop is one strip between two neighbouring times, with
// the alpha sampled at both edges and interpolated across by Gouraud shading.
void _efctFlareFilterCircleRender(sceVif1Packet* pk, const EfctFlareFilterWork* w, const float pos[2], float radius,
                                  float rate, const EfctColorVector& c) {
    const EfctFlareFilterInitData* d = w->initData;
    gKeyControl* alphaKey = w->alphaKey;
    const int n = d->alphaKeyNums, thetaNums = d->thetaNums;
    const float T = gKeyControlGetMaxKeyTime(alphaKey);
    // A profile whose last key lies at its start has no length to spread over.
    if (!(T != 0.0f)) return;
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, zuGraphicXYOffset());
    const float step = 1.0f / static_cast<float>(thetaNums);
    // Indices from n upwards read as time 0, so the control is never asked for a key that does not
    // exist.
    auto key_time = [&](int j) { return j < n ? gKeyControlGetKeyTime(alphaKey, j) : 0.0f; };
    for (int j = 0; j <= n; j++) {
        const float ti = key_time(j), to = key_time(j + 1);
        const float ai = key_value(alphaKey, ti, 0.0f), ao = key_value(alphaKey, to, 0.0f);
        const float ri = radius * ti / T, ro = radius * to / T;
        // Writing PRIM restarts the strip, so one band's vertices do not join onto the last one's.
        sceVif1PkAddGsAD(pk, GS_PRIM, FLARE_PRIM);
        // Runs one step past the last division so that the strip closes on its starting angle.
        for (int k = 0; k <= thetaNums; k++) {
            // Angles count 4096 to the turn, and the sine and cosine are scaled by 16384. With 16
            // divisions, k = 4 gives 1024, a quarter turn.
            const int angle = EfctFloatToInt(static_cast<float>(k) * step * 4096.0f);
            const float cs = static_cast<float>(zuCos(angle)) / 16384.0f;
            const float sn = static_cast<float>(zuSin(angle)) / 16384.0f;
            const float r[2] = {ri, ro}, a[2] = {ai, ao};
            for (int e = 0; e < 2; e++) {
                sceVif1PkAddGsAD(pk, GS_RGBAQ,
                                 GsRgbaValue(static_cast<u_int>(c.r), static_cast<u_int>(c.g),
                                             static_cast<u_int>(c.b), channel(c.a * a[e])));
                // Keyed radii and positions may lie far off the screen.
                const int x = EfctFloatToInt((r[e] * cs + pos[0] + 2048.0f) * 16.0f);
                // GS coordinates carry four fraction bits, hence the 16, and 2048 moves the origin
                // to the middle of their range: offset 0 becomes 32768. The rate stretches only y,
                // so a value other than 1 makes an ellipse.
                const int y = EfctFloatToInt((rate * r[e] * sn + pos[1] + 2048.0f) * 16.0f);
                sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(x, y));
            }
        }
    }
}

}  // namespace

// A band takes one PRIM write plus two writes for each of 2 * (thetaNums + 1) vertices, at 16
// bytes a write: 64 * thetaNums + 80. The 192 covers the state writes around the bands. With 16
// divisions and 4 keys that is 1104 * 5 + 192 = 5712 bytes. Adding a register write to the render
// means raising this.
int EfctFlareFilterPacketSize(int thetaNums, int alphaKeyNums) {
    return (thetaNums * 64 + 80) * (alphaKeyNums + 1) + 192;
}

int _efctFlareFilterRenderFunc(void* data) {
    auto* w = static_cast<EfctFlareFilterWork*>(data);
    const EfctFlareFilterInitData* d = w->initData;
    // A profile needs two keys to span a radius, and thetaNums is a divisor later. These exits
    // come before the packet is opened, so there is nothing to release.
    if (d->alphaKeyNums < 2 || d->thetaNums == 0 || !w->alphaKey) return 1;
    const int size = EfctFlareFilterPacketSize(d->thetaNums, d->alphaKeyNums);
    // Both counts are bytes, so large values can pass the limit: 255 of each asks for about 4 MB.
    if (size > EFCT_FLARE_FILTER_PACKET_MAX) return 1;
    const float t = w->header.core.time;
    float pos[2] = {};
    if (w->posKey) gKeyControlGetKeyValue(w->posKey, pos, t);
    // Absent keys fall back to radius 0, no flicker and an undistorted circle.
    float radius = key_value(w->radiusKey, t, 0.0f);
    if (w->fluctKey) radius *= key_value(w->fluctKey, t, 1.0f);
    const float rate = key_value(w->rateKey, t, 1.0f);
    EfctColorVector c{};
    if (d->colorKey.get() && d->colorKeyNums > 0) EfctGetColorVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &c);

    sceVif1Packet pk;
    gDrawPacketOpen(&pk, size, 0);
    // pEnd points to 32-bit words, so the byte size is divided by 4.
    pk.pEnd = reinterpret_cast<u_int*>(pk.pBase) + size / 4;
    sceVif1PkAddGsAD(&pk, GS_TEST_1, EfctControlWorkUpdateTestTag());
    // Bits set in the frame mask are left unwritten, so destination alpha survives; depth writes
    // are turned off as well.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, zuGraphicFrameBufferMask(0xFF000000u));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, EfctGetAlphaBlendTag(d->blendMode));
    _efctFlareFilterCircleRender(&pk, w, pos, radius, rate, c);
    // Puts frame mask, scissor, test and depth writes back for whatever draws next.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, zuGraphicFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, zuGraphicScissor());
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    // An overflowed packet is incomplete, so its buffer is freed here and never sent.
    if (pk.overflow) {
        BufFree(pk.pBase);
        return 1;
    }
    gDrawPacketSend(&pk);
    return 1;
}

EfctHeader* EfctFlareFilterCreate(void* initData) {
    auto* d = static_cast<EfctFlareFilterInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctFlareFilterWork*>(EfctControlWorkAlloc(sizeof(EfctFlareFilterWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    // The init data is kept by pointer, not copied, and is read again at every draw.
    w->initData = d;
    w->radiusKey = EfctSphereRKeyCreate(d->radiusKey.get(), d->radiusKey.get() ? d->radiusKeyNums : 0);
    w->rateKey = EfctSphereRKeyCreate(d->rateKey.get(), d->rateKey.get() ? d->rateKeyNums : 0);
    w->alphaKey = EfctSphereRKeyCreate(d->alphaKey.get(), d->alphaKey.get() ? d->alphaKeyNums : 0);
    w->fluctKey = EfctSphereRKeyCreate(d->fluctKey.get(), d->fluctKey.get() ? d->fluctKeyNums : 0);
    // Looping is set only when there are at least two keys to move between.
    if (w->fluctKey && d->fluctKeyNums >= 2) gKeyControlSetLoop(w->fluctKey, -1, -1, -1);
    if (d->posKey.get() && d->posKeyNums > 0)
        w->posKey = EfctBezierKeyControlCreate(d->posKey.get(), d->posKeyNums, POS_KEY_BYTES, 2);
    return &w->header;
}

int EfctFlareFilterUpdate(EfctHeader* header, float) {
    EfctFlareFilterWork* w = flare(header);
    // The check keeps repeated updates before a draw from queueing the same work twice. Check, add
    // and delete must use the same id, level, function and data to find the same task.
    if (gDrawEffectEnvGet() && w->initData->alphaKeyNums >= 2 &&
        gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareFilterRenderFunc, w) != GTASK_CHK_FOUND)
        gTaskAdd1(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareFilterRenderFunc, w);
    return 1;
}

// Nothing to do here: the queued task does the drawing.
int EfctFlareFilterRender(EfctHeader*) { return 1; }

int EfctFlareFilterDestroy(EfctHeader* header) {
    EfctFlareFilterWork* w = flare(header);
    EfctSphereRKeyDestroy(w->radiusKey);
    EfctSphereRKeyDestroy(w->rateKey);
    EfctSphereRKeyDestroy(w->alphaKey);
    EfctSphereRKeyDestroy(w->fluctKey);
    gKeyControlDestroy(w->posKey);
    // A task left in the queue would run on freed memory, so it has to go before the work does.
    if (gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareFilterRenderFunc, w) == GTASK_CHK_FOUND)
        gTaskDel(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareFilterRenderFunc, w);
    EfctControlWorkFree(w);
    return 1;
}

int EfctFlareFilterStart(EfctHeader*) { return 1; }
int EfctFlareFilterStop(EfctHeader*) { return 1; }
int EfctFlareFilterRestart(EfctHeader* header) {
    EfctFlareFilterStop(header);
    return 1;
}

void* EfctFlareFilterUnserialize(void* initData, int allocFlg) {
    return initData ? EfctFlareFilterInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

namespace {

// Filled by field name from a zeroed table, so callbacks not set here stay null.
const EfctBasicFunc flareFilterFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctFlareFilterCreate;
    f.updateFunc = EfctFlareFilterUpdate;
    f.renderFunc = EfctFlareFilterRender;
    f.destroyFunc = EfctFlareFilterDestroy;
    f.startFunc = EfctFlareFilterStart;
    f.stopFunc = EfctFlareFilterStop;
    f.restartFunc = EfctFlareFilterRestart;
    f.initDataUnserializeFunc = EfctFlareFilterUnserialize;
    return f;
}();

}  // namespace

int EfctFlareFilterAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_FLARE_FILTER, &flareFilterFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_FLARE_FILTER, "flfi");
    return t != nullptr;
}

int EfctFlareFilterEEditParamAttachECW() { return 1; }
