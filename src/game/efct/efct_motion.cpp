/*
 * Moves, turns and scales effect instances over time and keeps a ring of their sound calls. A
 * timed call writes a two-key path into the instance's position, rotation or scale key control and
 * sets a status bit. The matching update advances that path, clears the bit at the last key,
 * writes the value into the frame's local matrix and refreshes the frame's objects. Rotation and
 * scale share the three axis rows: a rotation rebuilds them with the current scale, while a scale
 * update keeps their directions and replaces their lengths.
 */
#include "src/game/efct/efct_motion.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/g_bezier.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr float INV_TWO_PI = 0.15915494f;
// One float step below the nearest float to pi, so a wrapped angle stays inside the half turn on
// both sides.
constexpr float WRAP_PI = 3.1415925f;
// Length step of the path measure of a move at a speed, and the factors that
// turn a script's speed into world units per second.
constexpr float LENGTH_STEP = 4.9999995f;
constexpr float SPEED_FACTOR1 = 5.0f;
constexpr float SPEED_FACTOR2 = 10.0f;
constexpr int SD_RING = 6;

// A path of two keys from `from` at time 0 to `to` at `time`.
void set_path(gKeyControl* k, const zuFVec& from, const zuFVec& to, float time) {
    gKeyControlSetKeyNum(k, 2);
    // The key control is reused from motion to motion, so its clock must go back to 0 or the new
    // path would start part way along.
    gKeyControlSetTime(k, 0.0f);
    for (int i = 0; i < 2; i++) {
        gKeyControlSetKeyInTanType(k, i, 0);
        gKeyControlSetKeyOutTanType(k, i, 0);
    }
    gKeyControlSetKeyTime(k, 0, 0.0f);
    gKeyControlSetKeyValue3(k, 0, &from.x);
    gKeyControlSetKeyTime(k, 1, time);
    gKeyControlSetKeyValue3(k, 1, &to.x);
    // Comes after all key changes, so that the table is built from the new keys.
    gKeyControlUpdateKeyTable(k);
}

// Advances a key path; true once it has reached its last key, so that the
// motion's bit clears in the update that writes the last value.
bool advance(gKeyControl* k, float realTime) {
    // A zero result from the key control counts as the end as well.
    if (!gKeyControlUpdate(k, realTime)) return true;
    // Looping and cyclic paths do not end by time. The keyNum test keeps the index of the last key
    // from being -1.
    return !(k->flag & (G_KEY_LOOP | G_KEY_CYCLIC)) && k->keyNum > 0 &&
           k->currentTime >= k->keyTable[k->keyNum - 1].time;
}

zuFVec current_value(gKeyControl* k) {
    zuFVec v = {0.0f, 0.0f, 0.0f, 1.0f};
    gKeyControlGetCurrentKeyValue(k, &v.x);
    return v;
}

// Rows 0 to 2 of the local matrix from the wrapped angles, times the scale.
void set_rotation(EfctHeader* h, const zuFVec& rot) {
    // Without a frame there is no matrix to write; the callers still keep the angles in
    // currentRot.
    if (!h->frame) return;
    const zuFVec wrapped = {EfctMotionWrapAngle(rot.x), EfctMotionWrapAngle(rot.y), EfctMotionWrapAngle(rot.z), 0.0f};
    zuMat r;
    sceVu0RotMatrix(r.m, zu_unit_matrix.m, &wrapped.x);
    zuFVec s;
    EfctBasicGetCurrentScale(h, &s);
    const float scale[3] = {s.x, s.y, s.z};
    // Each row takes its own factor, x for row 0, y for row 1 and z for row 2, so the scale
    // follows the instance's own axes. Row 3, the translation, is left alone.
    for (int row = 0; row < 3; row++)
        for (int e = 0; e < 4; e++) h->frame->matrix.m[row][e] = r.m[row][e] * scale[row];
    EfctFrameUpdateObjects(h->frame);
}

void set_translation(EfctHeader* h, const zuFVec& p) {
    if (!h->frame) return;
    h->frame->matrix.v[3] = zuFVec{p.x, p.y, p.z, 1.0f};
    EfctFrameUpdateObjects(h->frame);
}

}  // namespace

// Works in turns: the fraction of a turn is taken, and anything above one half goes to the
// negative side. An angle of 3*pi/2 gives 0.75, then -0.25, then about -pi/2.
float EfctMotionWrapAngle(float a) {
    float t = a * INV_TWO_PI;
    t = t - std::floor(t);
    if (t > 0.5f) t = t - 1.0f;
    return (t + t) * WRAP_PI;
}

// ---- moves ----

int EfctBasicMoveByTime(EfctHeader* header, const zuFVec* targetPos, float time) {
    if (!header || !targetPos) return 0;
    // Without a positive time or a position key control, the instance jumps to the target at once
    // and both move bits are cleared.
    if (time > 0.0f && header->posKey) {
        header->core.statusFlg = (header->core.statusFlg | EFCT_STATUS_MOVE) & ~EFCT_STATUS_VEL_MOVE;
        zuFVec from;
        // The path starts where the instance is now, so an order given during another move causes
        // no jump.
        EfctBasicGetLocalPos(header, &from);
        set_path(header->posKey, from, *targetPos, time);
    } else {
        header->core.statusFlg &= ~(EFCT_STATUS_MOVE | EFCT_STATUS_VEL_MOVE);
        EfctBasicSetLocalPos(header, targetPos);
    }
    return 0;
}

int EfctBasicMoveByVel(EfctHeader* header, const zuFVec* targetPos, float vel) {
    // Unlike the timed move, a speed that is not positive changes nothing at all; there is no jump
    // to the target.
    if (!header || !targetPos || !(vel > 0.0f) || !header->posKey) return 0;
    gKeyControl* k = header->posKey;
    zuFVec from;
    EfctBasicGetLocalPos(header, &from);
    // The end time of 1 is provisional: the path must exist before its length can be measured, and
    // the real time follows from that length.
    set_path(k, from, *targetPos, 1.0f);
    const float length = gKeyControlGetLengthKey(k, LENGTH_STEP, 0, 1);
    // A length of 100 at a speed of 2 gives 100 / (2 * 5 * 10) = 1 second. The table is then
    // rebuilt because a key time has changed.
    gKeyControlSetKeyTime(k, 1, length / (vel * SPEED_FACTOR1 * SPEED_FACTOR2));
    gKeyControlUpdateKeyTable(k);
    header->core.statusFlg = (header->core.statusFlg | EFCT_STATUS_MOVE) & ~EFCT_STATUS_VEL_MOVE;
    return 0;
}

void EfctBasicMoveUpdate(EfctHeader* header, float realTime) {
    if (!header || !header->posKey) return;
    // The status bit is cleared here but not tested, so a call with no move running still writes
    // the path's current value over the position.
    if (advance(header->posKey, realTime)) header->core.statusFlg &= ~EFCT_STATUS_MOVE;
    set_translation(header, current_value(header->posKey));
}

void EfctBasicMoveDynamicsUpdate(EfctHeader* header, float realTime) {
    if (!header || !header->frame) return;
    const float dt = realTime;
    zuFVec p = header->frame->matrix.v[3];
    zuFVec& v = header->vel;
    const zuFVec& a = header->acc;
    // The position step uses the velocity from the start of the interval, so the velocity must be
    // changed afterwards. With v = 2, a = 4 and dt = 0.5, the position gains 1 + 0.5 and v becomes
    // 4.
    p.x = p.x + v.x * dt + 0.5f * a.x * dt * dt;
    p.y = p.y + v.y * dt + 0.5f * a.y * dt * dt;
    p.z = p.z + v.z * dt + 0.5f * a.z * dt * dt;
    v.x += a.x * dt;
    v.y += a.y * dt;
    v.z += a.z * dt;
    set_translation(header, p);
}

void EfctBasicMoveGround(EfctHeader* header) {
    zuFVec p;
    if (EfctBasicGetLocalPos(header, &p)) EfctBasicSetLocalPos(header, &p);
}

// ---- rotations ----

int EfctBasicRotateByTime(EfctHeader* header, const zuFVec* targetRot, float time) {
    if (!header || !targetRot) return 0;
    if (time > 0.0f && header->rotKey) {
        header->core.statusFlg |= EFCT_STATUS_ROTATE;
        // The target is not wrapped, so a path from 0 to two pi keeps the whole turn; wrapping is
        // applied to the values read from the path.
        set_path(header->rotKey, header->currentRot, *targetRot, time);
    } else {
        header->core.statusFlg &= ~EFCT_STATUS_ROTATE;
        header->currentRot = *targetRot;
        set_rotation(header, *targetRot);
    }
    return 0;
}

// Adds to the angle reached now, not to the target of a rotation still running. The sum stays
// unwrapped: 3 plus 1 radian is passed on as 4, so the path keeps the direction asked for.
int EfctBasicRotateAddByTime(EfctHeader* header, const zuFVec* targetRot, float time) {
    if (!header || !targetRot) return 0;
    const zuFVec& c = header->currentRot;
    const zuFVec sum = {c.x + targetRot->x, c.y + targetRot->y, c.z + targetRot->z, c.w + targetRot->w};
    return EfctBasicRotateByTime(header, &sum, time);
}

void EfctBasicRotateUpdate(EfctHeader* header, float realTime) {
    if (!header || !header->rotKey) return;
    if (advance(header->rotKey, realTime)) header->core.statusFlg &= ~EFCT_STATUS_ROTATE;
    const zuFVec r = current_value(header->rotKey);
    header->currentRot.x = EfctMotionWrapAngle(r.x);
    header->currentRot.y = EfctMotionWrapAngle(r.y);
    header->currentRot.z = EfctMotionWrapAngle(r.z);
    set_rotation(header, header->currentRot);
}

// ---- scaling ----

int EfctBasicScaleByTime(EfctHeader* header, const zuFVec* targetScale, float time) {
    // The scale has no field of its own and lives in the key control, so even an immediate change
    // needs one.
    if (!header || !targetScale || !header->scaleKey) return 0;
    gKeyControl* k = header->scaleKey;
    if (time > 0.0f) {
        header->core.statusFlg |= EFCT_STATUS_SCALE | EFCT_STATUS_SCALE2;
        zuFVec from;
        EfctBasicGetCurrentScale(header, &from);
        set_path(k, from, *targetScale, time);
    } else {
        header->core.statusFlg = (header->core.statusFlg & ~EFCT_STATUS_SCALE) | EFCT_STATUS_SCALE2;
        // A single key holds the new scale. The matrix is not touched here; it takes the scale
        // when a scale update or a rotation next writes the axis rows.
        gKeyControlSetKeyNum(k, 1);
        gKeyControlSetTime(k, 0.0f);
        gKeyControlSetKeyInTanType(k, 0, 0);
        gKeyControlSetKeyOutTanType(k, 0, 0);
        gKeyControlSetKeyTime(k, 0, 0.0f);
        gKeyControlSetKeyValue3(k, 0, &targetScale->x);
        gKeyControlUpdateKeyTable(k);
    }
    return 0;
}

// Gives 1 on each axis until a scaling has set EFCT_STATUS_SCALE2. That bit stays on after
// EFCT_STATUS_SCALE clears, so a finished scale still counts in later rotations.
void EfctBasicGetCurrentScale(EfctHeader* header, zuFVec* scale) {
    if (!scale) return;
    *scale = zuFVec{1.0f, 1.0f, 1.0f, 1.0f};
    if (!header || !(header->core.statusFlg & EFCT_STATUS_SCALE2) || !header->scaleKey) return;
    const zuFVec v = current_value(header->scaleKey);
    scale->x = v.x;
    scale->y = v.y;
    scale->z = v.z;
}

void EfctBasicScaleUpdate(EfctHeader* header, float realTime) {
    if (!header || !header->scaleKey) return;
    if (advance(header->scaleKey, realTime)) header->core.statusFlg &= ~EFCT_STATUS_SCALE;
    // With this flag bit set the path still advances, but the matrix is left alone.
    if ((header->core.flg & 0x4) || !header->frame) return;
    const zuFVec s = current_value(header->scaleKey);
    const float scale[3] = {s.x, s.y, s.z};
    zuMat& m = header->frame->matrix;
    for (int row = 0; row < 3; row++) {
        float* r = m.m[row];
        // The rows already carry the last scale, so they are brought to length 1 first; otherwise
        // the factors would multiply up from update to update. A row (0, 3, 4) with scale 2
        // becomes (0, 1.2, 1.6). A row of zero length stays zero instead of dividing by zero.
        const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        for (int e = 0; e < 3; e++) r[e] = r[e] * inv * scale[row];
        r[3] = 0.0f;
    }
    EfctFrameUpdateObjects(header->frame);
}

// ---- position paths ----

gKeyControl* EfctPosKeyControlCreate(int keyNums) { return gKeyControlCreate(static_cast<s16>(keyNums), 3); }

void EfctPosKeyControlDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }

// Sets one key without rebuilding the table; call EfctPosKeyControlUpdateTable once the keys are
// in place.
void EfctPosKeyControlSetKey(gKeyControl* keyControl, int keyNo, float x, float y, float z, float time, int inTanType,
                             int outTanType) {
    const float v[3] = {x, y, z};
    gKeyControlSetKeyTime(keyControl, keyNo, time);
    gKeyControlSetKeyInTanType(keyControl, keyNo, static_cast<u8>(inTanType));
    gKeyControlSetKeyOutTanType(keyControl, keyNo, static_cast<u8>(outTanType));
    gKeyControlSetKeyValue3(keyControl, keyNo, v);
}

void EfctPosKeyControlUpdateTable(gKeyControl* keyControl) { gKeyControlUpdateKeyTable(keyControl); }

int EfctPosKeyControlUpdate(gKeyControl* keyControl, float realTime) { return gKeyControlUpdate(keyControl, realTime); }

void EfctPosKeyControlGetPos(gKeyControl* keyControl, zuFVec* pos, float time) {
    if (pos) gKeyControlGetKeyValue(keyControl, &pos->x, time);
}

void EfctPosKeyControlGetCurrentPos(gKeyControl* keyControl, zuFVec* pos) {
    if (pos) gKeyControlGetCurrentKeyValue(keyControl, &pos->x);
}

// ---- sound calls ----

void EfctBasicSetSDCall(EfctHeader* header, int efctSdCallNo) {
    if (!header) return;
    // Moves on before storing: from slot 5 the next is (5 + 1) % 6 = 0. A slot holding 0 counts as
    // empty.
    const int next = (header->efctSdIndexNo + 1) % SD_RING;
    // The old call must be cleared before its number is overwritten, as the ring holds no other
    // record of it.
    if (header->efctSdIndex[next]) EfctBasicSDCallClear(header->efctSdIndex[next], header->frame);
    header->efctSdIndex[next] = static_cast<u8>(EfctBasicSDCall(efctSdCallNo, header->frame));
    header->efctSdIndexNo = static_cast<u8>(next);
}

void EfctBasicClearAllSDCall(EfctHeader* header) {
    if (!header) return;
    for (int i = 0; i < SD_RING; i++)
        if (header->efctSdIndex[i]) EfctBasicSDCallClear(header->efctSdIndex[i], header->frame);
}

// Takes a sound call number, not a place in the ring, and leaves the ring unchanged.
void EfctBasicFadeoutSDCall(EfctHeader* header, int efctSdCallNo, float time) {
    if (header) EfctBasicSDCallFadeOut(efctSdCallNo, time);
}
