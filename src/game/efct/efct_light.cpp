/*
 * Runs an effect light through its life: creation builds key controllers from the stored record,
 * each update evaluates them at the effect's time and pushes the results to one map light, and
 * stop or destroy takes that light away. The map light is made lazily by the update, when the kind
 * in the work differs from the record's, so resetting kind to -1 is how other steps ask for a new
 * one. A light may also steer the global shadow light and draw a disc. The last part holds script
 * instructions and the registration of all five types.
 */
#include "src/game/efct/efct_light.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_light_epu.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_shadow_light.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/g_map_light.h"
#include "src/game/g_shadow.h"
#include "src/map3d/m3_view.h"
#include "zu/sys/zu_memory.h"

// The order matters: EfctLightAttachECW pairs it with the file prefixes, and EfctLightCheckID
// leaves out the last entry by position.
const int efctLightTypeID[EFCT_LIGHT_TYPE_NUMS] = {16, 31, 32, 33, 34};

namespace {

// Raised by the hit-mark service while it makes marks that must not light.
constexpr u32 EFCT_CONTROL_NO_LIGHT = 0x80000;
// The map-effect magic control, whose lights leave the shadow light alone.
constexpr int EFCT_TYPE_MAP_MAGIC = 15;
constexpr int EFCT_TYPE_INST_ONLY = 67;
constexpr float COLOR_REPEAT_MIN = 0.000005f;
constexpr float FLUCT_REPEAT_MIN = 0.001f;
constexpr float FALLOFF_MIN_WIDTH = 0.1f;
constexpr int CIRCLE_PACKET_SIZE = 0x1000;
// Numbers for gSetShadowLight, separate from EFCT_LIGHT_KIND_*: a point light is 2 there and 3
// here. A spot light also uses the point form.
enum { SHADOW_LIGHT_PARALLEL = 1, SHADOW_LIGHT_POINT = 3 };

// Works because header is the first member of EfctLightWork. The caller must know that the effect
// is a light.
EfctLightWork* light(EfctHeader* h) { return reinterpret_cast<EfctLightWork*>(h); }

gKeyControl* keys(const void* data, int nums, int stride, int elements) {
    return data ? EfctBezierKeyControlCreate(data, nums, stride, elements) : nullptr;
}

// Without a controller v keeps what the caller put in, so callers preload it with the value to
// fall back on.
void key_at(gKeyControl* key, float t, float* v) {
    if (key) gKeyControlGetKeyValue(key, v, t);
}

zuFVec frame_pos(EfctHeader* h) {
    // Row 3 of the frame's matrix is its translation. Without a matrix the light sits at zero.
    const zuMat* m = EfctFrameGetLTM(h->frame);
    return m ? m->v[3] : zuFVec{};
}

void delete_map_light(EfctLightWork* w) {
    if (w->no != -1) gMapLightDelete(w->no);
    // Makes the next lit update see a changed kind and create the light again.
    w->kind = -1;
    w->no = -1;
}

// t wrapped into one period of length T.
float repeat(float t, float T) { return t - T * std::trunc(t / T); }

void EfctLightCreateMain(EfctLightWork* w) {
    const int kind = w->initData->kind;
    // Recorded even when the flag below suppresses the light. The update then sees matching kinds
    // and does not try again until kind is reset.
    w->kind = kind;
    w->no = -1;
    if (EfctControlWorkGetWork()->flg & EFCT_CONTROL_NO_LIGHT) return;
    switch (kind) {
    case EFCT_LIGHT_KIND_POINT:
        // pos, colour and falloff may still be zero or old here. EfctLightUpdate calls
        // EfctLightUpdateParam right after, which sets the current values.
        w->no = gMapLightAddPoint(&w->pos, &w->color, w->f_start + w->fluct, w->f_end + w->fluct);
        break;
    case EFCT_LIGHT_KIND_PARALLEL:
        w->no = gMapLightAddParallel(&w->dir, &w->color);
        break;
    case EFCT_LIGHT_KIND_SPOT:
        w->no = gMapLightAddSpot2(&w->pos, &w->dir, &w->color, w->f_start + w->fluct, w->f_end + w->fluct,
                                  w->cone_angle, w->spread_angle);
        break;
    default:
        break;
    }
}

// The flicker is kept apart in fluct and added only when the range is handed on. Adding it to
// f_start and f_end would make it pile up in lights without falloff keys, which reuse their last
// values.
void falloff_at(EfctLightWork* w, float t) {
    float f[2] = {w->f_start, w->f_end};
    key_at(w->falloffKeyWork, t, f);
    w->fluct = (w->initData->flg & EFCT_LIGHT_INIT_FLUCT) ? EfctLightGetFluctuation(w, t) : 0.0f;
    w->f_start = f[0];
    // The end must lie beyond the start: 5 and 5 become 5 and 5.1. A wider pair passes unchanged.
    w->f_end = f[1] <= f[0] ? f[0] + FALLOFF_MIN_WIDTH : f[1];
}

}  // namespace

int EfctLightCheckID(const EfctHeader* header, bool withLp04) {
    if (!header) return 0;
    for (int i = 0; i < EFCT_LIGHT_TYPE_NUMS - (withLp04 ? 0 : 1); i++)
        if (header->core.id == efctLightTypeID[i]) return 1;
    return 0;
}

EfctHeader* EfctLightCreate(void* initData) {
    auto* d = static_cast<EfctLightInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctLightWork*>(EfctControlWorkAlloc(sizeof(EfctLightWork), __func__));
    if (!w) return nullptr;
    // Zeroing gives lights without keys defined starting values and leaves the fade range at 0,
    // which turns the disc's fade off.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = d;
    // The strides follow from the record layout, an 8-byte header and 4 bytes per float: 24 for
    // four values, 16 for two, 12 for one. A table that is absent leaves a null controller.
    w->colorKeyWork = keys(d->colorKey.get(), d->colorKeyNums, 24, 4);
    w->dirKeyWork = keys(d->dirKey.get(), d->dirKeyNums, 24, 4);
    w->falloffKeyWork = keys(d->falloffKey.get(), d->falloffKeyNums, 16, 2);
    w->spreadKeyWork = keys(d->spreadKey.get(), d->spreadKeyNums, 16, 2);
    w->fluctWidthKeyWork = keys(d->fluctWidthKey.get(), d->fluctWidthKeyNums, 12, 1);
    w->circleColorKeyWork = keys(d->circleColorKey.get(), d->circleColorKeyNums, 24, 4);
    // No map light yet: -1 differs from the record's kind, so the first lit update makes it.
    w->kind = -1;
    w->no = -1;
    // Copied to the work so that one light can give up the shadow light without changing the
    // record.
    if (d->flg & EFCT_LIGHT_INIT_SHADOW) w->flg |= EFCT_LIGHT_FLG_SHADOW;
    return &w->header;
}

void EfctLightGetColor(EfctLightWork* w, float t, zuFVec* color) {
    gKeyControl* key = w->colorKeyWork;
    // Leaves *color as it was, so a light without colour keys keeps its last colour.
    if (!key) return;
    if (w->initData->flg & EFCT_LIGHT_INIT_COLOR_REPEAT) {
        const float T = gKeyControlGetMaxKeyTime(key);
        // A loop of 2 seconds read at 5 seconds gives the colour at 1. Tables with practically no
        // length are read without wrapping, which would divide by zero.
        if (std::fabs(T) > COLOR_REPEAT_MIN) t = repeat(t, T);
    }
    float v[4] = {color->x, color->y, color->z, color->w};
    gKeyControlGetKeyValue(key, v, t);
    *color = {v[0], v[1], v[2], v[3]};
}

// Always loops over its key table, with no flag needed. A missing table or one of at most 0.001 in
// length means no flicker.
float EfctLightGetFluctuation(EfctLightWork* w, float t) {
    gKeyControl* key = w->fluctWidthKeyWork;
    if (!key) return 0.0f;
    const float T = gKeyControlGetMaxKeyTime(key);
    if (std::fabs(T) <= FLUCT_REPEAT_MIN) return 0.0f;
    float v = 0.0f;
    gKeyControlGetKeyValue(key, &v, repeat(t, T));
    return v;
}

void EfctLightShadowLightSet(EfctLightWork* w, int type, zuFVec* v) {
    const EfctHeader* mc = w->header.magicControl;
    if (mc && mc->core.id == EFCT_TYPE_MAP_MAGIC) return;
    gSetShadowLight(type, v);
}

void EfctLightShadowLightReset(EfctLightWork* w) {
    zuFVec dir;
    // Hands the shadow light back to the direction the map supplies, so it does not stay where
    // this effect last put it.
    gMapLightGetShadowLightDir(&dir);
    gSetShadowLight(SHADOW_LIGHT_PARALLEL, &dir);
    // Cleared in the work: the record may be shared by other lights.
    w->flg &= ~EFCT_LIGHT_FLG_SHADOW;
}

// With apply 0 the values in the work are still computed, and the shadow light is still driven,
// but the map light is left alone. Light kinds not listed in the switch change nothing.
void EfctLightUpdateParam(EfctLightWork* w, float t, int apply) {
    const EfctLightInitData* d = w->initData;
    const bool set = apply && w->no != -1;
    const bool shadow = w->flg & EFCT_LIGHT_FLG_SHADOW;
    switch (d->kind) {
    case EFCT_LIGHT_KIND_PARALLEL: {
        w->pos = frame_pos(&w->header);
        float v[4] = {w->dir.x, w->dir.y, w->dir.z, w->dir.w};
        key_at(w->dirKeyWork, t, v);
        w->dir = {v[0], v[1], v[2], v[3]};
        EfctLightGetColor(w, t, &w->color);
        if (set) {
            // A parallel light has no place, so its direction goes through the position call.
            gMapLightSetPosition(w->no, &w->dir);
            gMapLightSetColor(w->no, &w->color);
        }
        if (shadow) EfctLightShadowLightSet(w, SHADOW_LIGHT_PARALLEL, &w->dir);
        break;
    }
    case EFCT_LIGHT_KIND_POINT:
    case EFCT_LIGHT_KIND_SPOT: {
        const bool spot = d->kind == EFCT_LIGHT_KIND_SPOT;
        w->pos = frame_pos(&w->header);
        EfctLightGetColor(w, t, &w->color);
        falloff_at(w, t);
        if (spot) {
            float s[2] = {w->cone_angle, w->spread_angle};
            key_at(w->spreadKeyWork, t, s);
            w->cone_angle = s[0];
            w->spread_angle = s[1];
            // Starts from zero and not from w->dir: that holds last frame's target point, and
            // using it as an offset would move the target further each frame.
            float v[4] = {};
            key_at(w->dirKeyWork, t, v);
            // The keys give an offset from the light. At (10, 0, 0) an offset of (0, -5, 0) makes
            // the target (10, -5, 0), which gMapLightSetInterest receives below.
            w->dir = {w->pos.x + v[0], w->pos.y + v[1], w->pos.z + v[2], w->pos.w + v[3]};
        }
        if (set) {
            gMapLightSetPosition(w->no, &w->pos);
            gMapLightSetColor(w->no, &w->color);
            if (spot) gMapLightSetInterest(w->no, &w->dir);
            // The flicker shifts both ends alike: 10 to 20 with fluct 1.5 becomes 11.5 to 21.5, so
            // the width stays the same.
            gMapLightSetFalloff(w->no, w->f_start + w->fluct, w->f_end + w->fluct);
            if (spot) gMapLightSetSpreadAngle2(w->no, w->cone_angle, w->spread_angle);
        }
        if (shadow) EfctLightShadowLightSet(w, SHADOW_LIGHT_POINT, &w->pos);
        break;
    }
    default:
        return;
    }
    if (set) gMapLightSetCharaOnlyFlag(w->no, (d->flg & EFCT_LIGHT_INIT_CHARA_ONLY) != 0);
}

int EfctLightUpdate(EfctHeader* header, float) {
    EfctLightWork* w = light(header);
    // Only a lit light (the script's flag bit 0) has a map light.
    if (!(header->core.flg & 0x1)) {
        delete_map_light(w);
        return 0;
    }
    // True after creation, after a map light was deleted, and when the record's kind has changed.
    // The old light goes first so that its number is not lost.
    if (w->kind != w->initData->kind) {
        delete_map_light(w);
        EfctLightCreateMain(w);
    }
    EfctLightUpdateParam(w, header->core.time, 1);
    return 0;
}

// Fades the disc out as the camera gets close, by depth along the view axis. With start 30 and end
// 10, depth 15 gives 0.25, below 10 gives 0 and from 30 on gives 1. An empty or reversed range
// means no fade.
float EfctLightGetCircleFadeAlpha(EfctLightWork* w) {
    const float range = w->transparency_start - w->transparency_end;
    if (range <= 0.0f) return 1.0f;
    if (!gGetAutoAlphaBlendingMode() && !(w->flg & EFCT_LIGHT_FLG_TRANSPARENCY_FORCE)) return 1.0f;
    zuFVec p;
    EfctBasicGetWorldPos(&w->header, &p);
    const zuMat* m = CameraNowMatrix();
    // Only the z of the transformed point is needed, so just column 2 of the camera matrix is
    // multiplied, with the translation from row 3.
    const float z = p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2];
    if (z < w->transparency_end) return 0.0f;
    if (z < w->transparency_start) return (z - w->transparency_end) / range;
    return 1.0f;
}

namespace {

void EfctLightRenderBillCircle(EfctLightWork* w) {
    const EfctLightInitData* d = w->initData;
    const float alpha = EfctLightGetCircleFadeAlpha(w);
    zuFVec centre;
    EfctBasicGetWorldPos(&w->header, &centre);
    if (w->flg & EFCT_LIGHT_FLG_MOVE_TO_CAMERA) {
        const zuFVec* cam = CameraCenter();
        const float dx = cam->x - centre.x, dy = cam->y - centre.y, dz = cam->z - centre.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A light at the camera's centre has no direction to move in.
        if (len > 0.0f) {
            // Dividing by the length makes moveToCameraRate a distance and not a fraction of the
            // way: a rate of 2 moves the disc 2 units at any range.
            const float r = w->moveToCameraRate / len;
            centre.x += dx * r;
            centre.y += dy * r;
            centre.z += dz * r;
        }
    }
    const int points = d->circlePointNums > EFCT_LIGHT_CIRCLE_POINT_MAX ? EFCT_LIGHT_CIRCLE_POINT_MAX
                                                                         : d->circlePointNums;
    // The disc follows the light's reach, and the flicker has its own rate so it can pulse more or
    // less than the light does.
    const float radius = w->f_end * d->circleRadiusRate + w->fluct * d->circleFluctRate;
    float c[4] = {};
    key_at(w->circleColorKeyWork, w->header.core.time, c);
    // Only the alpha carries the fade. Without colour keys all four components stay 0.
    c[3] *= alpha;
    u64 rgba = 0;
    for (int i = 0; i < 4; i++) {
        const float v = c[i] * 255.0f;
        // Clamped before the cast so that a component above 1 cannot spill into the next byte. 0.5
        // becomes 127, and the first component lands in the lowest byte.
        const u64 b = v > 0.0f ? (v > 255.0f ? 255u : static_cast<u64>(v)) : 0u;
        rgba |= b << (8 * i);
    }
    EfctGifPacket pk;
    EfctGifPacketInit(&pk, CIRCLE_PACKET_SIZE);
    EfctPacketOpenGifTag(&pk);
    // The blend, depth-write and test settings go in ahead of the circle so that they are in force
    // when it is drawn.
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_ADD);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    EfctCirclePacketSet(&pk, &centre, radius, rgba, points);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

}  // namespace

int EfctLightRender(EfctHeader* header) {
    EfctLightWork* w = light(header);
    if (w->initData->flg & EFCT_LIGHT_INIT_CIRCLE) EfctLightRenderBillCircle(w);
    return 1;
}

int EfctLightStop(EfctHeader* header) {
    EfctLightWork* w = light(header);
    // Also sets kind to -1, so the light can be lit again later with a new map light.
    delete_map_light(w);
    if (w->flg & EFCT_LIGHT_FLG_SHADOW) EfctLightShadowLightReset(w);
    header->core.flg &= ~(0x1u | EFCT_FLG_VISIBLE | EFCT_FLG_START);
    // Values without keys carry over from frame to frame, so they are cleared here to keep an old
    // colour or range from showing up after a new start.
    w->color.x = w->color.y = w->color.z = 0.0f;
    w->dir.x = w->dir.y = w->dir.z = 0.0f;
    w->f_start = w->f_end = w->fluct = w->cone_angle = w->spread_angle = 0.0f;
    return 1;
}

// Starts from the dark state a stop leaves. The map light appears with the first update that finds
// flag bit 0 set.
int EfctLightStart(EfctHeader* header) { return EfctLightStop(header); }

int EfctLightRestart(EfctHeader* header) {
    EfctLightWork* w = light(header);
    // Drops only the map light. The values and flags stay, and the next lit update builds a
    // replacement.
    if ((header->core.flg & 0x1) && w->no != -1) delete_map_light(w);
    return 0;
}

int EfctLightDestroy(EfctHeader* header) {
    EfctLightWork* w = light(header);
    // Comes first because it still needs the work: it deletes the map light and hands back the
    // shadow light, neither of which would end with the memory.
    EfctLightStop(header);
    for (gKeyControl* k : {w->colorKeyWork, w->dirKeyWork, w->falloffKeyWork, w->spreadKeyWork,
                           w->fluctWidthKeyWork, w->circleColorKeyWork})
        gKeyControlDestroy(k);
    // Last, since header lies inside this block. The record in initData is not freed here.
    EfctControlWorkFree(w);
    return 1;
}

void* EfctLightUnserialize(void* initData, int allocFlg) {
    return initData ? EfctLightInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// ---- Instructions -----------------------------------------------------------------

namespace {

// Operand 1 of a type instruction, false when the instance only steps over
// them or the instruction carries none.
bool operand(EfctHeader* header, EfctTag* v) {
    // *v is left unset on false, so callers must check the result before using it.
    if (header->core.id == EFCT_TYPE_INST_ONLY || !EfctInstHasArgs(header, 1)) return false;
    *v = EfctInstArg(header, 1);
    return true;
}

void follow_child(EfctHeader* header, bool on) {
    EfctTag v;
    if (!operand(header, &v)) return;
    EfctHeader* c = EfctBasicGetChildByNo(header, v.i);
    // The number comes from script data and may name any child, so the type is checked before the
    // child is used as a shadow light.
    if (c && c->core.id == EFCT_TYPE_SHADOW_LIGHT) EfctShadowLightSetFollow(c, on);
}

}  // namespace

int EfctInstShadowLightAttachThisLight(EfctHeader* header) {
    follow_child(header, true);
    // Finishes the instruction even when nothing was attached, so a wrong operand does not stall
    // the script.
    return EfctInstFinish(&header->core);
}

int EfctInstShadowLightDetachThisLight(EfctHeader* header) {
    follow_child(header, false);
    return EfctInstFinish(&header->core);
}

int EfctInstLightCircleMoveToCameraPos(EfctHeader* header) {
    EfctTag v;
    // The id is checked before the cast: writing light fields into the work of another effect type
    // would corrupt it. The last light type is excluded as well.
    if (operand(header, &v) && EfctLightCheckID(header, false)) {
        EfctLightWork* w = light(header);
        w->moveToCameraRate = v.f;
        w->flg |= EFCT_LIGHT_FLG_MOVE_TO_CAMERA;
    }
    return EfctInstFinish(&header->core);
}

namespace {

// Instructions are found by position, so the order is fixed and funcTableNums below must match the
// number of entries.
const EfctFunc lightFuncTable[] = {EfctInstShadowLightAttachThisLight, EfctInstShadowLightDetachThisLight,
                                   EfctInstLightCircleMoveToCameraPos};

// Value-initialized first, so entries not assigned here are null.
const EfctBasicFunc lightFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctLightCreate;
    f.updateFunc = EfctLightUpdate;
    f.renderFunc = EfctLightRender;
    f.destroyFunc = EfctLightDestroy;
    f.startFunc = EfctLightStart;
    f.stopFunc = EfctLightStop;
    f.restartFunc = EfctLightRestart;
    f.initDataUnserializeFunc = EfctLightUnserialize;
    f.funcTable = lightFuncTable;
    f.funcTableNums = 3;
    return f;
}();

}  // namespace

int EfctLightAttachECW() {
    static const char* const prefix[EFCT_LIGHT_TYPE_NUMS] = {"lp00", "lp01", "lp02", "lp03", "lp04"};
    const EfctBasicFunc* t = nullptr;
    for (int i = 0; i < EFCT_LIGHT_TYPE_NUMS; i++) {
        // All five ids share one table. They differ in id and file prefix, while the kind of light
        // comes from the record.
        t = EfctControlWorkSetFuncTable(efctLightTypeID[i], &lightFunc);
        EfctControlWorkSetFilePrefix(efctLightTypeID[i], prefix[i]);
    }
    return t != nullptr;
}

int EfctLightEEditParamAttachECW() { return 1; }
