/*
 * Drives the effect camera: for each camera context it keeps an eye point, a look-at point, a
 * projection value and a roll, each of which can follow the system, stay fixed, run along a key
 * curve or be eased back to the system. The setters only record a mode, a target and a curve in
 * the work of the current context; EfctBasicCameraUpdate then advances those curves, and
 * EfctBasicCameraUpdateCameraFrame writes the results to the view. Nearly all calls act on the
 * context chosen with EfctBasicCameraSetContext, so that must be selected first. The Prepare
 * functions create the keys before anything else runs, and the Clear functions destroy them. The
 * last part handles two overlay windows, whose area and alpha are keyed in the same way and which
 * belong to contexts 1 and 2.
 */
#include "src/game/efct/efct_basic_camera.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "src/game/efct/efct_camera_quake.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_bezier.h"
#include "src/game/g_camera.h"
#include "src/game/g_map_scene.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

EfctBasicCameraWork cameraWork[EFCT_CAMERA_CONTEXT_NUMS];
// Index into cameraWork that cur() reads. It is changed only together with the whole context
// through EfctBasicCameraSetContext, apart from the reset in Prepare.
int currentContext;
// One limit shared by all contexts. Larger y values count as below it, so the clamp replaces a y
// that is greater than this value.
float cameraUnder;

constexpr float EFCT_PI = 3.1415925f;
constexpr float EFCT_INV_PI = 0.31830987f;
constexpr float DEG_TO_RAD = 0.01745329f;
// Lower bound that EfctBasicCameraSetAngleByRate puts on its result; values passed to
// EfctBasicCameraSetAngle are not held to it.
constexpr float ANGLE_MIN = 384.0f;
// The highest camera point the view fitting gives.
constexpr float FIT_MAX_Y = std::bit_cast<float>(0xC09FFFFFu);   // -4.9999995
// The floor height of map 57.
constexpr float UNDER_MAP_57 = std::bit_cast<float>(0xC26FFFFEu);   // -59.99999

EfctBasicCameraWork* cur() { return &cameraWork[currentContext]; }

// The control flag works as an off switch: while it is set, the updates, the view writes and the
// moves to a point return early.
bool camera_off() { return EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA) != 0; }

// Reads through the current scene without a check, so a caller that may run without a scene has to
// test the pointer itself, as EfctBasicCameraSetOldAngle does.
float system_projection() { return zu_scene_global_work.current->projection; }

// Row 3 of the local-to-world matrix is its translation, so this is the frame's position with all
// parents taken into account.
zuFVec world_pos(EfctFrame* frame) { return EfctFrameGetLTM(frame)->v[3]; }

// m applied to all four components of v.
zuFVec apply4(const zuMat& m, const zuFVec& v) {
    // Vectors are rows here, so row 3 of m is the translation and is scaled by v.w. With no
    // rotation and m[3][0] = 10, the vector (2, 0, 0, 1) gives x = 12, while (2, 0, 0, 0) gives x
    // = 2.
    zuFVec r;
    r.x = m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z + m.m[3][0] * v.w;
    r.y = m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z + m.m[3][1] * v.w;
    r.z = m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z + m.m[3][2] * v.w;
    r.w = m.m[0][3] * v.x + m.m[1][3] * v.y + m.m[2][3] * v.z + m.m[3][3] * v.w;
    return r;
}

// The point of a followed character or skeleton node: its matrix applied to
// the offset taken with w 1. A missing node leaves the character's matrix.
zuFVec chara_point(SubCharacter* sc, int skNo, const zuFVec& diff) {
    // Without a character the point is the world origin, and the offset is ignored.
    if (!sc) return zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    // Works on a copy, so fetching the node matrix leaves the character's own matrix alone. A
    // negative skNo asks for the character matrix itself.
    zuMat m = sc->mat;
    if (skNo >= 0) EfctSCGetSkeltonMat(&m, sc, skNo);
    return apply4(m, zuFVec{diff.x, diff.y, diff.z, 1.0f});
}

// Moves towards a point: from the frame's world point, key 1 tangents 4, 1.
void approach(gKeyControl* key, EfctFrame* frame, const zuFVec& to, float time) {
    const zuFVec from = world_pos(frame);
    // The three elements are read as an array starting at x, which relies on x, y and z lying next
    // to each other in zuFVec.
    gKeyControlSetGlide(key, &from.x, &to.x, 3, time, G_TAN_LINEAR, G_TAN_LINEAR, G_TAN_SLOW, G_TAN_LINEAR);
}

// Key 1 re-aimed at a moving destination; its time stays.
void reaim(gKeyControl* key, const float* to, int n) {
    if (!key) return;
    // Only the end value changes; key 0 and both times stay, so the curve still starts where it
    // began and ends on schedule. n must match the element count the key was created with.
    for (int e = 0; e < n; e++) gKeyControlSetKeyValue(key, 1, e, to[e]);
    gKeyControlSetKeyInTanType(key, 1, G_TAN_SLOW);
    gKeyControlSetKeyOutTanType(key, 1, G_TAN_LINEAR);
    // The table is rebuilt last so that it takes in the new value and both tangent types.
    gKeyControlUpdateKeyTable(key);
}

// Advances the curve by realTime and puts the frame at the resulting point. The curve values are
// used directly as the frame's local translation, so for a curve in world coordinates the frame
// must have no parent.
void key_step(gKeyControl* key, EfctFrame* frame, float realTime) {
    if (!key) return;
    gKeyControlUpdate(key, realTime);
    zuFVec v{0.0f, 0.0f, 0.0f, 1.0f};
    gKeyControlGetCurrentKeyValue(key, &v.x);
    // Set again after the read, so the translation is a point with w 1 whatever the key wrote.
    v.w = 1.0f;
    EfctFrameTranslate(frame, &v);
}

// The camera and look-at halves of the work, so that one code serves both.
struct Side {
    // Members are held as pointers to members, so the same table works on the work of any context;
    // w->*s.mode picks cameraMode or lookAtMode.
    u8 EfctBasicCameraWork::*mode;
    u16 ownBit;
    gKeyControl* EfctBasicCameraWork::*key;
    float EfctBasicCameraWork::*moveTime;
    EfctFrame* EfctBasicCameraWork::*frame;
    EfctFrame* EfctBasicCameraWork::*targetFrame;
    zuFVec EfctBasicCameraWork::*targetDiff;
    SubCharacter* EfctBasicCameraWork::*targetChara;
    int EfctBasicCameraWork::*targetCharaSkNo;
    // Returns the system's own point for this side, the goal of a transition and the source in
    // follow mode.
    zuFVec* (*system)();
};

const Side CAMERA_SIDE = {&EfctBasicCameraWork::cameraMode,         EFCT_CAMERA_OWN_CAMERA,
                          &EfctBasicCameraWork::cameraKey,          &EfctBasicCameraWork::cameraMoveTime,
                          &EfctBasicCameraWork::cameraFrame,        &EfctBasicCameraWork::cameraTargetFrame,
                          &EfctBasicCameraWork::cameraTargetDiff,   &EfctBasicCameraWork::cameraTargetChara,
                          &EfctBasicCameraWork::cameraTargetCharaSkNo, CameraCenter};
const Side LOOK_SIDE = {&EfctBasicCameraWork::lookAtMode,        EFCT_CAMERA_OWN_LOOK,
                        &EfctBasicCameraWork::lookAtKey,         &EfctBasicCameraWork::lookMoveTime,
                        &EfctBasicCameraWork::lookFrame,         &EfctBasicCameraWork::lookTargetFrame,
                        &EfctBasicCameraWork::lookTargetDiff,    &EfctBasicCameraWork::lookTargetChara,
                        &EfctBasicCameraWork::lookTargetCharaSkNo, LookCenter};

// Keeps the own bit in step with the mode: it is cleared for modes 0, 1 and
// EFCT_CAMERA_MODE_SYSTEM and set for the others. transition() does nothing without that bit, so
// writing the mode field directly is only right when the bit does not have to change.
void set_mode(EfctBasicCameraWork* w, const Side& s, u8 mode) {
    w->*s.mode = mode;
    if (mode == 0 || mode == 1 || mode == EFCT_CAMERA_MODE_SYSTEM)
        w->flg &= static_cast<u16>(~s.ownBit);
    else
        w->flg |= s.ownBit;
}

// Sends one side to a point, keyed if time is positive and at once otherwise. EFCT_CAMERA_MODE_KEY
// is not left by the update; the side stays in it until another call sets a mode.
void move(const Side& s, zuFVec* pos, float time, bool detachAtOnce) {
    if (camera_off() || !pos) return;
    EfctBasicCameraWork* w = cur();
    EfctFrame* f = w->*s.frame;
    if (time > 0.0f) {
        const zuFVec to{pos->x, pos->y, pos->z, 1.0f};
        // Read before the frame is detached: afterwards the parent no longer counts towards the
        // world matrix, and the glide would start from the wrong place.
        const zuFVec from = world_pos(f);
        EfctFrameRemoveChild(f);
        set_mode(w, s, EFCT_CAMERA_MODE_KEY);
        gKeyControlSetGlide(w->*s.key, &from.x, &to.x, 3, time, G_TAN_SMOOTH, G_TAN_SMOOTH, G_TAN_SMOOTH,
                            G_TAN_SMOOTH);
    } else {
        if (detachAtOnce) EfctFrameRemoveChild(f);
        set_mode(w, s, EFCT_CAMERA_MODE_FIX);
        EfctFrameTranslate(f, pos);
    }
    w->*s.moveTime = time;
}

// Hangs the frame under target so that it moves along without a step of its own. The old parent is
// dropped first, and the identity clears the old local matrix, leaving diff as the only offset in
// the target's space. No diff means no offset.
void attach_frame_parent(EfctBasicCameraWork* w, const Side& s, EfctFrame* target, zuFVec* diff) {
    if (!w) return;
    EfctFrame* f = w->*s.frame;
    EfctFrameRemoveChild(f);
    EfctFrameAddChild(target, f);
    EfctFrameSetIdentity(f);
    const zuFVec d = diff ? *diff : zuFVec{};
    EfctFrameTranslate(f, &d);
}

void attach_frame(const Side& s, EfctFrame* target, zuFVec* diff, float time) {
    EfctBasicCameraWork* w = cur();
    if (time > 0.0f) {
        set_mode(w, s, EFCT_CAMERA_MODE_FRAME_KEY);
        // The offset and the target are stored because the target may move during the approach:
        // frame_key_step recomputes the end point from them on each step.
        w->*s.targetDiff = diff ? *diff : zuFVec{};
        w->*s.targetFrame = target;
        // Without a target the offset itself is the destination, in world coordinates.
        const zuFVec to = target ? apply4(*EfctFrameGetLTM(target), w->*s.targetDiff) : w->*s.targetDiff;
        approach(w->*s.key, w->*s.frame, to, time);
    } else {
        set_mode(w, s, EFCT_CAMERA_MODE_FRAME);
        attach_frame_parent(w, s, target, diff);
    }
    // The time left, which frame_key_step counts down during the approach.
    w->*s.moveTime = time;
}

// Follows a character or one of its nodes. Unlike a frame target, the character never becomes a
// parent: the position is recomputed in each update, by chara_step after arrival or by
// frame_key_step during the approach.
void attach_chara(EfctBasicCameraWork* w, const Side& s, SubCharacter* sbp, int skNo, zuFVec* diff, float time) {
    if (!w) return;
    EfctFrame* f = w->*s.frame;
    const zuFVec from = world_pos(f);
    EfctFrameRemoveChild(f);
    // Glide from where the frame stood in the world, not from its local offset.
    EfctFrameTranslate(f, &from);
    w->*s.targetChara = sbp;
    w->*s.targetCharaSkNo = skNo;
    w->*s.targetDiff = diff ? *diff : zuFVec{};
    if (time > 0.0f) {
        set_mode(w, s, EFCT_CAMERA_MODE_CHARA_KEY);
        approach(w->*s.key, f, chara_point(sbp, skNo, w->*s.targetDiff), time);
    } else {
        set_mode(w, s, EFCT_CAMERA_MODE_CHARA);
    }
    w->*s.moveTime = time;
}

// Hands one side back to the system. A side the effect does not own is left alone. With a positive
// time it glides to the system point and ends in follow mode; otherwise it is released to system
// mode at once.
void transition(const Side& s, float time) {
    EfctBasicCameraWork* w = cur();
    if (!(w->flg & s.ownBit)) return;
    EfctFrame* f = w->*s.frame;
    if (time > 0.0f) {
        w->*s.moveTime = time;
        // The world position is taken first, then written back after detaching, so the frame does
        // not jump when the parent's part of its matrix goes away.
        const zuFVec from = world_pos(f);
        EfctFrameRemoveChild(f);
        EfctFrameTranslate(f, &from);
        set_mode(w, s, EFCT_CAMERA_MODE_TRANSITION);
        approach(w->*s.key, f, *s.system(), time);
    } else {
        w->*s.moveTime = 0.0f;
        EfctFrameRemoveChild(f);
        set_mode(w, s, EFCT_CAMERA_MODE_SYSTEM);
    }
}

// One step of an approach to a moving goal. While time is left, the end of the curve is re-aimed
// at where the goal is now; when it runs out, the matching steady mode takes over. With moveTime
// 10 and steps of 4 the remainder goes 10, 6, 2, and the third step finishes because 2 is not
// greater than 4.
void frame_key_step(EfctBasicCameraWork* w, const Side& s, float time) {
    const u8 mode = w->*s.mode;
    if (w->*s.moveTime > time) {
        w->*s.moveTime -= time;
        zuFVec to{};
        if (mode == EFCT_CAMERA_MODE_CHARA_KEY)
            to = chara_point(w->*s.targetChara, w->*s.targetCharaSkNo, w->*s.targetDiff);
        else if (mode == EFCT_CAMERA_MODE_FRAME_KEY)
            to = w->*s.targetFrame ? apply4(*EfctFrameGetLTM(w->*s.targetFrame), w->*s.targetDiff) : w->*s.targetDiff;
        else
            to = *s.system();
        reaim(w->*s.key, &to.x, 3);
        return;
    }
    w->*s.moveTime = 0.0f;
    if (mode == EFCT_CAMERA_MODE_CHARA_KEY) {
        // The mode is written directly because CHARA and CHARA_KEY both count as owned, so the own
        // bit is already right.
        w->*s.mode = EFCT_CAMERA_MODE_CHARA;
    } else if (mode == EFCT_CAMERA_MODE_FRAME_KEY) {
        w->*s.mode = EFCT_CAMERA_MODE_FRAME;
        // From here the parent carries the frame. The curve holds world coordinates and must not
        // be applied any more, as they would be taken as an offset in the parent's space.
        attach_frame_parent(w, s, w->*s.targetFrame, &(w->*s.targetDiff));
    } else {
        // Follow mode copies the system point in each update, so the side keeps up with the system
        // after the glide.
        set_mode(w, s, EFCT_CAMERA_MODE_SYSTEM_FOLLOW);
    }
}

void chara_step(EfctBasicCameraWork* w, const Side& s) {
    if (!w) return;
    const zuFVec p = chara_point(w->*s.targetChara, w->*s.targetCharaSkNo, w->*s.targetDiff);
    EfctFrameTranslate(w->*s.frame, &p);
}

// Moves one side's frame forward according to its mode. Only the frame changes here; the view gets
// the point later from EfctBasicCameraUpdateCameraFrame.
void update_point(EfctBasicCameraWork* w, const Side& s, float realTime) {
    switch (w->*s.mode) {
    case EFCT_CAMERA_MODE_SYSTEM_FOLLOW:
        EfctFrameTranslate(w->*s.frame, s.system());
        break;
    case EFCT_CAMERA_MODE_KEY:
        key_step(w->*s.key, w->*s.frame, realTime);
        break;
    case EFCT_CAMERA_MODE_FRAME_KEY:
    case EFCT_CAMERA_MODE_CHARA_KEY:
    case EFCT_CAMERA_MODE_TRANSITION:
        frame_key_step(w, s, realTime);
        // A frame the approach has just attached keeps its offset.
        if (w->*s.mode != EFCT_CAMERA_MODE_FRAME) key_step(w->*s.key, w->*s.frame, realTime);
        break;
    case EFCT_CAMERA_MODE_CHARA:
        chara_step(w, s);
        break;
    // Nothing to do for a fixed or system side, nor for EFCT_CAMERA_MODE_FRAME, where the parent
    // frame moves the point.
    default:
        break;
    }
}

// The angle and the roll: the quantity's fields, its system value and the
// degrees-to-stored factor of its setter.
struct Scalar {
    u8 EfctBasicCameraWork::*mode;
    u16 ownBit;
    gKeyControl* EfctBasicCameraWork::*key;
    float EfctBasicCameraWork::*moveTime;
    float EfctBasicCameraWork::*value;
    float EfctBasicCameraWork::*old;
    float (*system)();
};

const Scalar ANGLE = {&EfctBasicCameraWork::angleMode, EFCT_CAMERA_OWN_ANGLE,       &EfctBasicCameraWork::angleKey,
                      &EfctBasicCameraWork::angleMoveTime, &EfctBasicCameraWork::angle, &EfctBasicCameraWork::oldAngle,
                      system_projection};
const Scalar ROLL = {&EfctBasicCameraWork::rollMode,     EFCT_CAMERA_OWN_ROLL,     &EfctBasicCameraWork::rollKey,
                     &EfctBasicCameraWork::rollMoveTime, &EfctBasicCameraWork::roll, &EfctBasicCameraWork::oldRoll,
                     CameraRoll};

// The value in effect: the system's while the system is in charge, otherwise the one stored in the
// work.
float scalar_get(const Scalar& s) {
    const EfctBasicCameraWork* w = cur();
    return w->*s.mode == EFCT_CAMERA_ANGLE_SYSTEM ? s.system() : w->*s.value;
}

// A keyed change from the current value (the system's in mode 0), or at once.
void scalar_set(const Scalar& s, float target, float time, u8 onceMode) {
    EfctBasicCameraWork* w = cur();
    if (time > 0.0f) {
        w->*s.moveTime = time;
        // The stored value may be stale in system mode, so it is taken from the system first. This
        // has to come before the mode changes below, or the test would no longer tell who was in
        // charge.
        if (w->*s.mode == EFCT_CAMERA_ANGLE_SYSTEM) w->*s.value = s.system();
        const float from = w->*s.value;
        gKeyControlSetGlide(w->*s.key, &from, &target, 1, time, G_TAN_LINEAR, G_TAN_SLOW, G_TAN_SLOW, G_TAN_LINEAR);
        w->*s.mode = EFCT_CAMERA_ANGLE_KEY;
    } else {
        w->*s.value = target;
        // onceMode counts only for an immediate change: FIX keeps writing the value, while ONCE
        // writes it a single time and gives control back. A keyed change ends in the KEY mode
        // above whatever was passed.
        w->*s.mode = onceMode;
    }
    w->flg |= s.ownBit;
}

void scalar_transition(const Scalar& s, float time) {
    EfctBasicCameraWork* w = cur();
    if (!(w->flg & s.ownBit)) return;
    if (time > 0.0f) {
        w->*s.moveTime = time;
        // Set before scalar_get, so that the glide starts from the effect's own value and not from
        // the system value it is heading for.
        w->*s.mode = EFCT_CAMERA_ANGLE_TRANSITION;
        const float from = scalar_get(s);
        const float to = s.system();
        gKeyControlSetGlide(w->*s.key, &from, &to, 1, time, G_TAN_LINEAR, G_TAN_LINEAR, G_TAN_SLOW, G_TAN_LINEAR);
    } else if (&s == &ANGLE) {
        w->*s.moveTime = 0.0f;
        w->*s.mode = EFCT_CAMERA_ANGLE_SYSTEM;
        w->flg &= static_cast<u16>(~s.ownBit);
    } else {
        // A level roll is written once, then the roll is released.
        w->roll = 0.0f;
        w->rollMoveTime = 0.0f;
        w->rollMode = EFCT_CAMERA_ANGLE_ONCE;
        w->flg |= EFCT_CAMERA_OWN_ROLL;
    }
}

// Re-aims a transition at the present system value. In the last step the key is left as it is and
// plays on to its latest aim: with moveTime 10 and steps of 4 the remainder goes 6, 2 and then
// stays 2.
void scalar_key_table(const Scalar& s, float time) {
    EfctBasicCameraWork* w = cur();
    if (w->*s.moveTime <= time) return;
    w->*s.moveTime -= time;
    const float to = s.system();
    reaim(w->*s.key, &to, 1);
}

void scalar_key(const Scalar& s, float realTime) {
    EfctBasicCameraWork* w = cur();
    if (!(w->*s.key)) return;
    gKeyControlUpdate(w->*s.key, realTime);
    float v = w->*s.value;
    gKeyControlGetCurrentKeyValue(w->*s.key, &v);
    w->*s.value = v;
}

// Only the keyed modes change the value over time. A transition re-aims its curve before reading
// it, so the step already heads for the present system value.
void scalar_update(const Scalar& s, float realTime) {
    const u8 mode = cur()->*s.mode;
    if (mode == EFCT_CAMERA_ANGLE_TRANSITION) {
        scalar_key_table(s, realTime);
        scalar_key(s, realTime);
    } else if (mode == EFCT_CAMERA_ANGLE_KEY) {
        scalar_key(s, realTime);
    }
}

// The written roll: x - pi trunc(x) with x = roll / pi.
float written_roll(float roll) {
    const float x = roll * EFCT_INV_PI;
    return x - EFCT_PI * std::trunc(x);
}

// Writes the angle and the roll to the view when the effect is in charge and the control flags do
// not reserve them for the system. release lets a ONCE value end after this write; the view
// fitting passes false, so its extra write does not use up a ONCE meant for the regular frame.
void write_angle_roll(EfctBasicCameraWork* w, bool release) {
    if (w->angleMode != EFCT_CAMERA_ANGLE_SYSTEM && !EfctControlWorkCheckFlg(EFCT_CONTROL_SYSTEM_ANGLE)) {
        zuSetProjection(w->angle);
        if (release && w->angleMode == EFCT_CAMERA_ANGLE_ONCE) {
            w->angleMode = EFCT_CAMERA_ANGLE_SYSTEM;
            w->flg &= static_cast<u16>(~EFCT_CAMERA_OWN_ANGLE);
        }
    }
    if (w->rollMode != EFCT_CAMERA_ANGLE_SYSTEM && !EfctControlWorkCheckFlg(EFCT_CONTROL_SYSTEM_CAMERA)) {
        SetCameraRoll(written_roll(w->roll));
        if (release && w->rollMode == EFCT_CAMERA_ANGLE_ONCE) {
            w->rollMode = EFCT_CAMERA_ANGLE_SYSTEM;
            w->flg &= static_cast<u16>(~EFCT_CAMERA_OWN_ROLL);
        }
    }
}

// The point written for one side: the system's under control flag 0x4000.
zuFVec written_point(const Side& s, const zuFVec& own) {
    return EfctControlWorkCheckFlg(EFCT_CONTROL_SYSTEM_CAMERA) ? *s.system() : own;
}

template <typename F>
void each_context(F f) {
    const int keep = currentContext;
    for (int c = 0; c < EFCT_CAMERA_CONTEXT_NUMS; c++) {
        if (c > 0 && !gGetOverlayCamera(c)) continue;
        EfctBasicCameraSetContext(c);
        f();
    }
    EfctBasicCameraSetContext(keep);
}

// Element count of each key, in the order of KEYS below. EfctBasicCameraPrepare pairs the two
// arrays by index, so a change in one needs the same change in the other.
constexpr int KEY_ELEMENTS[7] = {3, 3, 1, 1, 2, 2, 4};

gKeyControl* EfctBasicCameraWork::*const KEYS[7] = {
    &EfctBasicCameraWork::cameraKey,        &EfctBasicCameraWork::lookAtKey,
    &EfctBasicCameraWork::angleKey,         &EfctBasicCameraWork::rollKey,
    &EfctBasicCameraWork::verticalQuakeKey, &EfctBasicCameraWork::horizontalQuakeKey,
    &EfctBasicCameraWork::cameraRotKey};

// Pulls dest back from lPos along v until the point farthest outside the
// display area comes inside.
void pull_back(zuFVec* dest, const zuFVec* cPos, const zuFVec* lPos, const zuFVec& v, float dist, const zuMat& ws,
               int hw, int hh, const zuFVec* pos, int posNums) {
    const int x0 = zuGraphicDispX0(), x1 = zuGraphicDispX1();
    const int y0 = zuGraphicDispY0(), y1 = zuGraphicDispY1();
    // Unit vector from the look-at point to the camera. The division needs dist above zero, which
    // the caller checks.
    const zuFVec dir{v.x / dist, v.y / dist, v.z / dist, 0.0f};
    // Starts at 1, the ratio of a point exactly on the edge, so points inside the area never
    // become the farthest one.
    float maxRatio = 1.0f;
    const zuFVec* farthest = nullptr;
    for (int i = 0; i < posNums; i++) {
        const zuFVec q = apply4(ws, zuFVec{pos[i].x, pos[i].y, pos[i].z, 1.0f});
        // Points at or behind the eye plane have no screen position.
        if (!(q.w > 1e-6f)) continue;
        const float qx = q.x / q.w, qy = q.y / q.w;
        // Keeps the conversion to int below in range: 1e8 times 16 is 1.6e9, which still fits in
        // 32 bits. Written as a negated test, it also skips NaN.
        if (!(std::fabs(qx) < 1.0e8f && std::fabs(qy) < 1.0e8f)) continue;
        // Through a fixed-point value of 4 fraction bits, as the GS takes it.
        const int sx = static_cast<int>(qx * 16.0f) >> 4;
        // The shift rounds down, also for negative values: 100.5 becomes 1608 and then 100, and
        // -0.5 becomes -8 and then -1.
        const int sy = static_cast<int>(qy * 16.0f) >> 4;
        float rx = 0.0f, ry = 0.0f;
        // The ratio is the distance from the screen centre in half widths, counted from the edge.
        // With hw 320, a point 160 pixels past an edge gives (160 + 320) / 320 = 1.5.
        if (sx < x0) rx = static_cast<float>(x0 - sx + hw) / static_cast<float>(hw);
        if (sx > x1) rx = static_cast<float>(sx - x1 + hw) / static_cast<float>(hw);
        if (sy < y0) ry = static_cast<float>(y0 - sy + hh) / static_cast<float>(hh);
        if (sy > y1) ry = static_cast<float>(sy - y1 + hh) / static_cast<float>(hh);
        if (rx > maxRatio) {
            maxRatio = rx;
            farthest = &pos[i];
        }
        if (ry > maxRatio) {
            maxRatio = ry;
            farthest = &pos[i];
        }
    }
    // With no point outside the area, dest keeps the value the caller gave it.
    if (farthest) {
        // Depth of the point from the camera along the viewing line. The offset on screen shrinks
        // in proportion to depth, so a ratio of 1.5 needs 1.5 times the depth.
        const float d = std::fabs(dir.x * (farthest->x - cPos->x) + dir.y * (farthest->y - cPos->y) +
                                  dir.z * (farthest->z - cPos->z));
        // The extra depth is added to the old distance from the look-at point. With dist 100, d
        // 200 and ratio 1.5 the camera ends at 100 + 200 * 0.5 = 200.
        const float len = dist + d * (maxRatio - 1.0f);
        *dest = zuFVec{lPos->x + dir.x * len, lPos->y + dir.y * len, lPos->z + dir.z * len, cPos->w};
    }
}

}  // namespace

// Builds the work of each context from nothing. The key pointers are overwritten without being
// destroyed, so a second call needs EfctBasicCameraClear before it.
void EfctBasicCameraPrepare() {
    for (EfctBasicCameraWork& w : cameraWork) {
        std::memset(static_cast<void*>(&w), 0, sizeof(w));
        // Sets all bits of the unit IDs, which differs from the zero the line above leaves, so an
        // empty entry cannot be taken for unit 0.
        std::memset(w.btlWatchCharaUnitID, 0xFF, sizeof(w.btlWatchCharaUnitID));
        for (int k = 0; k < 7; k++) w.*KEYS[k] = gKeyControlCreate(2, static_cast<s16>(KEY_ELEMENTS[k]));
        // The frames use storage inside the work itself, so a work must not be moved or copied
        // while its frames are in use.
        w.cameraFrame = EfctFrameInit(&w.cameraFrameBody);
        w.lookFrame = EfctFrameInit(&w.lookFrameBody);
        EfctCameraQuakeResetMain(&w);
    }
    currentContext = 0;
    EfctSlgCameraPrepare();
    // Leaves the camera switched off: camera_off() holds until this control flag is cleared.
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 1);
}

// Resets the view manager and puts the frames of each context back to identity. It uses the frames
// made by EfctBasicCameraPrepare, so that has to run first, and it ends with context 0 selected.
void EfctBasicCameraInit() {
    InitViewMan();
    CameraLookSwitch(1);
    for (int c = 0; c < EFCT_CAMERA_CONTEXT_NUMS; c++) {
        EfctBasicCameraSetContext(c);
        EfctBasicCameraWork* w = cur();
        EfctFrameSetIdentity(w->cameraFrame);
        EfctFrameSetIdentity(w->lookFrame);
        // A fresh camera has no quake, locked or not.
        EfctCameraQuakeResetMain(w);
    }
    EfctBasicCameraSetContext(0);
}

// The keys and frames are released before the memset, which wipes the only pointers to them. The
// null checks allow a call on work that was never prepared or is already cleared.
void EfctBasicCameraClear() {
    for (EfctBasicCameraWork& w : cameraWork) {
        for (gKeyControl* EfctBasicCameraWork::*k : KEYS) {
            if (w.*k) gKeyControlDestroy(w.*k);
        }
        if (w.cameraFrame) EfctFrameClear(w.cameraFrame);
        if (w.lookFrame) EfctFrameClear(w.lookFrame);
        EfctCameraQuakeResetMain(&w);
        std::memset(static_cast<void*>(&w), 0, sizeof(w));
    }
    EfctSlgCameraClear();
}

int EfctBasicCameraSetContext(int mode) {
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends. A
    // rejected index makes context 0 current and returns 0.
    if (static_cast<unsigned>(mode) < EFCT_CAMERA_CONTEXT_NUMS) {
        currentContext = mode;
        gSelectCameraContext(mode);
        return mode;
    }
    currentContext = 0;
    return 0;
}

int EfctBasicCameraGetContext() { return currentContext; }
EfctBasicCameraWork* EfctBasicCameraGetWork() { return cur(); }

void EfctBasicCameraUpdateAll(float realTime) {
    each_context([realTime] { EfctBasicCameraUpdate(realTime); });
}

void EfctBasicCameraUpdateCameraFrameAll() {
    each_context([] { EfctBasicCameraUpdateCameraFrame(); });
}

void EfctBasicCameraUpdate(float realTime) {
    // Runs before the off switch is tested, so this update goes on even while the basic camera is
    // off.
    EfctSlgCameraUpdate(realTime);
    if (camera_off()) return;
    EfctBasicCameraWork* w = cur();
    update_point(w, CAMERA_SIDE, realTime);
    update_point(w, LOOK_SIDE, realTime);
    scalar_update(ANGLE, realTime);
    scalar_update(ROLL, realTime);
    if (!EfctControlWorkCheckFlg(EFCT_CONTROL_NO_QUAKE_UPDATE)) EfctCameraQuakeUpdate(w, realTime);
}

// Writes the current context to the view, after EfctBasicCameraUpdate has moved the frames. The
// view manager is called last so that it works with the points, angle and roll just set.
void EfctBasicCameraUpdateCameraFrame() {
    if (camera_off()) return;
    EfctBasicCameraWork* w = cur();
    const bool quake = (w->quakeModeFlg & (EFCT_QUAKE_VERTICAL | EFCT_QUAKE_HORIZONTAL)) || EfctSlgCameraCheckFlg(1);
    if (w->cameraMode == EFCT_CAMERA_MODE_SYSTEM) {
        // A system camera normally needs no write. During a quake its own point is set again in
        // each frame.
        if (quake) SetCameraCenter(CameraCenter());
    } else {
        zuFVec p = written_point(CAMERA_SIDE, world_pos(w->cameraFrame));
        // Applies to the camera point only, not to the look-at point. With a limit of -25, a y of
        // -10 becomes -25 while -40 stays.
        if (EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA_UNDER) && p.y > cameraUnder) p.y = cameraUnder;
        SetCameraCenter(&p);
    }
    if (w->lookAtMode == EFCT_CAMERA_MODE_SYSTEM) {
        if (quake) SetCameraLookCenter(LookCenter());
    } else {
        const zuFVec p = written_point(LOOK_SIDE, world_pos(w->lookFrame));
        SetCameraLookCenter(&p);
    }
    write_angle_roll(w, true);
    CallViewManagerVSync();
}

// Like EfctBasicCameraUpdateCameraFrame, but with points given by the caller in place of the
// frames' positions. A null point or a side in system mode is not written, and the under limit
// here is y 0 for both points, not cameraUnder.
void EfctBasicCameraUpdateCameraFrame2(zuFVec* cameraCenter, zuFVec* lookCenter) {
    if (camera_off()) return;
    EfctBasicCameraWork* w = cur();
    const bool under = EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA_UNDER) != 0;
    if (w->cameraMode != EFCT_CAMERA_MODE_SYSTEM && cameraCenter) {
        zuFVec p = written_point(CAMERA_SIDE, *cameraCenter);
        if (under && p.y > 0.0f) p.y = 0.0f;
        SetCameraCenter(&p);
    }
    if (w->lookAtMode != EFCT_CAMERA_MODE_SYSTEM && lookCenter) {
        zuFVec p = written_point(LOOK_SIDE, *lookCenter);
        if (under && p.y > 0.0f) p.y = 0.0f;
        SetCameraLookCenter(&p);
    }
    write_angle_roll(w, false);
    CallViewManagerVSync();
}

void EfctBasicCameraSetCameraMode(u8 mode) { set_mode(cur(), CAMERA_SIDE, mode); }
void EfctBasicCameraSetLookAtMode(u8 mode) { set_mode(cur(), LOOK_SIDE, mode); }

void EfctBasicCameraSetFlg(int flg, int mode) {
    if (mode)
        cur()->flg |= static_cast<u16>(flg);
    else
        cur()->flg &= static_cast<u16>(~flg);
}

int EfctBasicCameraCheckFlg(int flg) { return cur()->flg & flg; }

// Gives everything back to the system at once. Switching the live camera off also selects context
// 0, so the rest of this function works on context 0 whichever one was current before.
void EfctBasicCameraStopEfctCamera() {
    EfctBasicLiveCameraSetMode(0);
    EfctBasicCameraSetCameraMode(EFCT_CAMERA_MODE_SYSTEM);
    EfctBasicCameraSetLookAtMode(EFCT_CAMERA_MODE_SYSTEM);
    // Called while the modes still tell who is in charge: an angle or roll owned by the effect
    // keeps its saved old value. After the modes are reset below, these calls would overwrite it.
    EfctBasicCameraSetOldAngle(0);
    EfctBasicCameraSetOldRoll(0);
    EfctBasicCameraWork* w = cur();
    w->angleMode = EFCT_CAMERA_ANGLE_SYSTEM;
    w->rollMode = EFCT_CAMERA_ANGLE_SYSTEM;
    w->flg &= static_cast<u16>(~(EFCT_CAMERA_OWN_ANGLE | EFCT_CAMERA_OWN_ROLL));
    EfctCameraQuakeReset();
}

void EfctBasicCameraStopMove() {
    EfctBasicCameraSetCameraMode(EFCT_CAMERA_MODE_FIX);
    EfctBasicCameraSetLookAtMode(EFCT_CAMERA_MODE_FIX);
}

void EfctBasicCameraMoveCamera(zuFVec* pos, float time) { move(CAMERA_SIDE, pos, time, true); }
// At once, a look frame under a parent takes pos in the parent's space.
void EfctBasicCameraMoveLookAt(zuFVec* pos, float time) { move(LOOK_SIDE, pos, time, false); }

void EfctBasicCameraGetCameraPos(zuFVec* pos) {
    // This is the effect's own frame, not the view. In system mode the update does not move the
    // frame, so the result can differ from CameraCenter().
    if (pos) *pos = world_pos(cur()->cameraFrame);
}

void EfctBasicCameraGetLookAtPos(zuFVec* pos) {
    if (pos) *pos = world_pos(cur()->lookFrame);
}

void EfctBasicCameraAttachCameraFrame(EfctFrame* target, zuFVec* diff, float time) {
    attach_frame(CAMERA_SIDE, target, diff, time);
}

void EfctBasicCameraAttachLookFrame(EfctFrame* target, zuFVec* diff, float time) {
    attach_frame(LOOK_SIDE, target, diff, time);
}

void EfctBasicCameraAttachCameraFrameParent(EfctBasicCameraWork* work, EfctFrame* target, zuFVec* diff) {
    attach_frame_parent(work, CAMERA_SIDE, target, diff);
}

void EfctBasicCameraAttachLookFrameParent(EfctBasicCameraWork* work, EfctFrame* target, zuFVec* diff) {
    attach_frame_parent(work, LOOK_SIDE, target, diff);
}

void EfctBasicCameraAttachCameraCharaSkeltonMain(EfctBasicCameraWork* work, SubCharacter* sbp, int skNo,
                                                 zuFVec* diff, float time) {
    attach_chara(work, CAMERA_SIDE, sbp, skNo, diff, time);
}

void EfctBasicCameraAttachLookCharaSkeltonMain(EfctBasicCameraWork* work, SubCharacter* sbp, int skNo,
                                               zuFVec* diff, float time) {
    attach_chara(work, LOOK_SIDE, sbp, skNo, diff, time);
}

void EfctBasicCameraAttachCameraCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time) {
    EfctBasicCameraAttachCameraCharaSkeltonMain(cur(), sbp, skNo, diff, time);
}

void EfctBasicCameraAttachLookCharaSkelton(SubCharacter* sbp, int skNo, zuFVec* diff, float time) {
    EfctBasicCameraAttachLookCharaSkeltonMain(cur(), sbp, skNo, diff, time);
}

void EfctBasicCameraTransitionSystemCamera(float time) { transition(CAMERA_SIDE, time); }
void EfctBasicCameraTransitionSystemLookAt(float time) { transition(LOOK_SIDE, time); }
void EfctBasicCameraTransitionSystemAngle(float time) { scalar_transition(ANGLE, time); }
void EfctBasicCameraTransitionSystemRoll(float time) { scalar_transition(ROLL, time); }

float EfctBasicCameraGetAngle() { return scalar_get(ANGLE); }

void EfctBasicCameraSetAngle(float projection, float time) {
    scalar_set(ANGLE, projection, time, EFCT_CAMERA_ANGLE_FIX);
}

// Returns to the angle saved by EfctBasicCameraSetOldAngle. Without a time the saved value is
// written once and the system then takes over.
void EfctBasicCameraResetAngle(float time) {
    if (!(cur()->flg & EFCT_CAMERA_OWN_ANGLE)) return;
    scalar_set(ANGLE, cur()->oldAngle, time, EFCT_CAMERA_ANGLE_ONCE);
}

void EfctBasicCameraSetAngleByRate(float projectionRate, float time) {
    // The rate applies to the angle now in effect, so repeated calls add up: 1000 at rate 0.9
    // gives 900, then 810. A result such as 512 * 0.5 = 256 is raised to 384.
    float target = EfctBasicCameraGetAngle() * projectionRate;
    if (target < ANGLE_MIN) target = ANGLE_MIN;
    scalar_set(ANGLE, target, time, EFCT_CAMERA_ANGLE_FIX);
}

void EfctBasicCameraSetOldAngle(int force) {
    EfctBasicCameraWork* w = cur();
    // Without a current scene (the effects torn down after it) there is no
    // projection to take: the old angle stays.
    if (!zu_scene_global_work.current) return;
    // While the effect is in charge the earlier value is kept, so that EfctBasicCameraResetAngle
    // still has an angle from before to go back to; force overrides this.
    if (w->angleMode == EFCT_CAMERA_ANGLE_SYSTEM || force) w->oldAngle = system_projection();
}

void EfctBasicCameraUpdateAngleKeyTable(float time) { scalar_key_table(ANGLE, time); }
void EfctBasicCameraUpdateAnglekey(float realTime) { scalar_key(ANGLE, realTime); }

float EfctBasicCameraGetRoll() { return scalar_get(ROLL); }

void EfctBasicCameraSetRoll(float roll, float time) {
    // Takes degrees and stores radians: 90 becomes about 1.5708. The saved old roll and the system
    // roll are passed on without this factor.
    scalar_set(ROLL, roll * DEG_TO_RAD, time, EFCT_CAMERA_ANGLE_FIX);
}

void EfctBasicCameraResetRoll(float time) {
    EfctBasicCameraWork* w = cur();
    if (!(w->flg & EFCT_CAMERA_OWN_ROLL)) return;
    // The two branches have different goals: a timed reset glides to a level roll, while an
    // immediate one writes the saved roll once and then releases it.
    if (time > 0.0f)
        scalar_set(ROLL, 0.0f, time, EFCT_CAMERA_ANGLE_KEY);
    else
        scalar_set(ROLL, w->oldRoll, 0.0f, EFCT_CAMERA_ANGLE_ONCE);
}

void EfctBasicCameraSetOldRoll(int force) {
    EfctBasicCameraWork* w = cur();
    if (w->rollMode == EFCT_CAMERA_ANGLE_SYSTEM || force) w->oldRoll = CameraRoll();
}

void EfctBasicCameraUpdateRollKeyTable(float time) { scalar_key_table(ROLL, time); }
void EfctBasicCameraUpdateRollkey(float realTime) { scalar_key(ROLL, realTime); }

void EfctBasicCameraUpdateCameraKey(float realTime) {
    key_step(cur()->cameraKey, cur()->cameraFrame, realTime);
}

void EfctBasicCameraUpdateLookAtKey(float realTime) { key_step(cur()->lookAtKey, cur()->lookFrame, realTime); }
void EfctBasicCameraUpdateCameraFrameKey(float time) { frame_key_step(cur(), CAMERA_SIDE, time); }
void EfctBasicCameraUpdateLookFrameKey(float time) { frame_key_step(cur(), LOOK_SIDE, time); }
void EfctBasicCameraUpdateCameraChara(EfctBasicCameraWork* work) { chara_step(work, CAMERA_SIDE); }
void EfctBasicCameraUpdateLookChara(EfctBasicCameraWork* work) { chara_step(work, LOOK_SIDE); }

void EfctBasicCameraSetCameraUnder(float under) { cameraUnder = under; }
float EfctBasicCameraGetCameraUnder() { return cameraUnder; }

// The arguments are not used: whatever unit is named, both sides are detached from their parents
// and follow the system points.
void EfctBasicCameraBCamWatchAddUnitChara(int, int, int) {
    if (camera_off()) return;
    EfctBasicCameraWork* w = cur();
    EfctFrameRemoveChild(w->cameraFrame);
    EfctFrameRemoveChild(w->lookFrame);
    EfctBasicCameraSetCameraMode(EFCT_CAMERA_MODE_SYSTEM_FOLLOW);
    EfctBasicCameraSetLookAtMode(EFCT_CAMERA_MODE_SYSTEM_FOLLOW);
}

void EfctBasicCameraBCamWatchDelUnitChara(int, int, int) {}

// ---- floor height by map, ship decks -------------------------------------------

void EfctBasicCameraSetCameraUnderByMapID() {
    // Used for maps not listed below. The limit takes effect in EfctBasicCameraUpdateCameraFrame
    // only while the EFCT_CONTROL_CAMERA_UNDER flag is set.
    float under = -25.0f;
    switch (gMapSceneGetCurrentMapID()) {
    case 251:
        under = -100.0f;
        break;
    case 57:
        under = UNDER_MAP_57;
        break;
    case 56:
    case 87:
    case 88:
    case 140:
    case 171:
    case 298:
        under = -50.0f;
        break;
    default:
        break;
    }
    EfctBasicCameraSetCameraUnder(under);
}

int EfctBasicCameraCheckShipRukei() {
    switch (gMapSceneGetCurrentMapID()) {
    case 52:
    case 53:
    case 56:
    case 57:
    case 85:
    case 86:
    case 260:
        return 1;
    default:
        return 0;
    }
}

void EfctBasicCameraSetBtlProjection(int) {}

// ---- view fitting ---------------------------------------------------------------

void EfctBasicCameraViewInCulcCameraPos(zuFVec* dest, zuFVec* pos, int posNums) {
    zuFVec c, l;
    EfctBasicCameraGetCameraPos(&c);
    EfctBasicCameraGetLookAtPos(&l);
    EfctBasicCameraViewInCulcCameraPosMain(dest, &c, &l, pos, posNums);
}

// Finds a camera point on the line from lPos through cPos from which the given points fit on the
// screen. dest may be the same vector as cPos, but not lPos, because it is written before lPos is
// read for the last time. A null dest, cPos or lPos leaves everything unchanged, and a current
// scene is required.
void EfctBasicCameraViewInCulcCameraPosMain(zuFVec* dest, zuFVec* cPos, zuFVec* lPos, zuFVec* pos, int posNums) {
    if (!dest || !cPos || !lPos) return;
    const zuFVec v{cPos->x - lPos->x, cPos->y - lPos->y, cPos->z - lPos->z, 0.0f};
    const float dist = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Has to come before the matrix is fetched, so that the projection of the points belongs to
    // the camera given here and not to that of the last frame.
    EfctBasicCameraUpdateCameraFrame2(cPos, lPos);
    const zuMat* ws = zuGetWorldScreenMatrix();
    zu_gte = *ws;
    const int hw = zu_scene_global_work.current->width / 2;
    const int hh = zu_scene_global_work.current->height / 2;
    *dest = *cPos;
    // A camera on its look-at point or an empty screen has no line to pull
    // back along: the camera stays.
    if (dist > 0.0f && hw > 0 && hh > 0 && pos) pull_back(dest, cPos, lPos, v, dist, *ws, hw, hh, pos, posNums);
    // The cap also applies when the camera was not pulled back, so dest can differ from cPos even
    // if all points were already visible.
    if (dest->y > FIT_MAX_Y) dest->y = FIT_MAX_Y;
}

namespace {

// Entry 0 belongs to camera context 1 and entry 1 to context 2.
EfctBasicLiveCameraWork liveCameraWork[2];

// Windows belong to camera contexts 1 and 2 only.
EfctBasicLiveCameraWork* live_work(int context) {
    // Context 0 wraps round to the largest unsigned value and is rejected along with 3 and above.
    // EfctBasicLiveCameraGetWork takes the index from 0, hence the 1 taken off.
    if (static_cast<unsigned>(context - 1) >= 2u) return nullptr;
    return EfctBasicLiveCameraGetWork(context - 1);
}

// A keyed move from `from` to `to` over `time`, eased out of the start and
// into the end.
void live_glide(gKeyControl* key, const float* from, const float* to, int n, float time) {
    gKeyControlSetGlide(key, from, to, n, time, G_TAN_SMOOTH, G_TAN_FAST, G_TAN_SLOW, G_TAN_SMOOTH);
}

// A pair (position or size) set at once, or keyed from its present value
// over `time` with the keyed bit set.
void live_set_pair(EfctBasicLiveCameraWork* w, gKeyControl* key, int keyedBit, int* a, int* b, int va, int vb,
                   float time) {
    if (time > 0.0f && key) {
        // Starts from the values as they are now, so a new move during a running one carries on
        // from the present position without a jump.
        const float from[2] = {static_cast<float>(*a), static_cast<float>(*b)};
        const float to[2] = {static_cast<float>(va), static_cast<float>(vb)};
        live_glide(key, from, to, 2, time);
        EfctBasicLiveCameraSetFlg(w, keyedBit, 1);
    } else {
        // The bit must go, or the next EfctBasicLiveCameraUpdate would overwrite the new values
        // with those of the old curve. A missing key also ends up here, and the time is then
        // ignored.
        EfctBasicLiveCameraSetFlg(w, keyedBit, 0);
        *a = va;
        *b = vb;
    }
}

void live_key_value(gKeyControl* key, float realTime, float* v) {
    gKeyControlUpdate(key, realTime);
    gKeyControlGetCurrentKeyValue(key, v);
}

}  // namespace

EfctBasicLiveCameraWork* EfctBasicLiveCameraGetWork(int context) {
    if (static_cast<unsigned>(context) >= 2u) return nullptr;
    return &liveCameraWork[context];
}

int EfctBasicLiveCameraSetFlg(EfctBasicLiveCameraWork* work, int flg, int mode) {
    if (mode)
        work->flg |= static_cast<u32>(flg);
    else
        work->flg &= ~static_cast<u32>(flg);
    return static_cast<int>(work->flg);
}

int EfctBasicLiveCameraCheckFlg(EfctBasicLiveCameraWork* work, int flg) {
    return static_cast<int>(work->flg & static_cast<u32>(flg));
}

void EfctBasicLiveCameraPrepare() {
    for (EfctBasicLiveCameraWork& w : liveCameraWork) {
        // Drops the old key pointers without destroying them, so EfctBasicLiveCameraClear has to
        // come before a second call.
        w = EfctBasicLiveCameraWork{};
        w.sizeKey = gKeyControlCreate(2, 2);
        w.posKey = gKeyControlCreate(2, 2);
        w.alphaKey = gKeyControlCreate(2, 1);
    }
}

void EfctBasicLiveCameraClear() {
    for (EfctBasicLiveCameraWork& w : liveCameraWork) {
        for (gKeyControl* k : {w.sizeKey, w.posKey, w.alphaKey}) {
            if (k) gKeyControlDestroy(k);
        }
        w = EfctBasicLiveCameraWork{};
    }
}

// Puts both overlay windows into a switched-off state with an empty area. The keys are kept, but
// clearing flg means none of them is read until a setter starts a new curve.
void EfctBasicLiveCameraInit() {
    gSetOverlayMode(0);
    for (int c = 1; c <= 2; c++) {
        gInitOverlayCamera(c);
        gSetOverlayCamera(c, 0);
        gCopyOverlayCameraScene(c, 0);
        gSetOverlayScreenSize(c, zuGraphicBufferW(), zuGraphicBufferH());
    }
    for (int c = 1; c <= 2; c++) {
        // The frame resets and transitions below act on the current context, so each overlay
        // context is selected in turn and context 0 is restored afterwards.
        EfctBasicCameraSetContext(c);
        EfctBasicCameraWork* w = cur();
        EfctFrameSetIdentity(w->cameraFrame);
        EfctFrameSetIdentity(w->lookFrame);
        // With time 0 the transitions release at once, and a quantity the effect does not own is
        // left alone. An owned roll is the exception: it is first written level one more time.
        EfctBasicCameraTransitionSystemCamera(0.0f);
        EfctBasicCameraTransitionSystemLookAt(0.0f);
        EfctBasicCameraTransitionSystemAngle(0.0f);
        EfctBasicCameraTransitionSystemRoll(0.0f);
        NoticeChangeForView();
        CameraLookSwitch(1);
    }
    EfctBasicCameraSetContext(0);
    for (EfctBasicLiveCameraWork& w : liveCameraWork) {
        w.alpha = 128;
        w.x = w.y = w.w = w.h = 0;
        w.flg = 0;
    }
}

// Turning the mode off also switches off both overlay cameras and goes back to context 0; turning
// it on leaves them for EfctBasicLiveCameraSetCamera to enable.
void EfctBasicLiveCameraSetMode(int mode) {
    EfctControlWorkSetFlg(EFCT_CONTROL_PIP_CAMERA, mode ? 1 : 0);
    gSetOverlayMode(mode);
    if (mode) return;
    EfctBasicLiveCameraSetCamera(1, 0);
    EfctBasicLiveCameraSetCamera(2, 0);
    EfctBasicCameraSetContext(0);
}

void EfctBasicLiveCameraSetCamera(int context, int mode) {
    if (!live_work(context)) return;
    gSetOverlayCamera(context, mode ? 1 : 0);
}

void EfctBasicLiveCameraSetPos(int context, int x, int y, float time, int center) {
    EfctBasicLiveCameraWork* w = live_work(context);
    if (!w) return;
    live_set_pair(w, w->posKey, EFCT_LIVE_CAMERA_POS_KEY, &w->x, &w->y, x, y, time);
    // Tells the update to treat x and y as the middle of the window instead of its top left
    // corner.
    EfctBasicLiveCameraSetFlg(w, EFCT_LIVE_CAMERA_CENTER, center);
}

void EfctBasicLiveCameraSetSize(int context, int width, int height, float time) {
    EfctBasicLiveCameraWork* w = live_work(context);
    if (w) live_set_pair(w, w->sizeKey, EFCT_LIVE_CAMERA_SIZE_KEY, &w->w, &w->h, width, height, time);
}

void EfctBasicLiveCameraSetAlpha(int context, int alpha, float time) {
    EfctBasicLiveCameraWork* w = live_work(context);
    if (!w) return;
    // Clamped before it becomes the goal of a curve, so 300 turns into 255 and -5 into 0.
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    if (time > 0.0f && w->alphaKey) {
        const float from = static_cast<float>(w->alpha);
        const float to = static_cast<float>(alpha);
        live_glide(w->alphaKey, &from, &to, 1, time);
        EfctBasicLiveCameraSetFlg(w, EFCT_LIVE_CAMERA_ALPHA_KEY, 1);
    } else {
        EfctBasicLiveCameraSetFlg(w, EFCT_LIVE_CAMERA_ALPHA_KEY, 0);
        w->alpha = alpha;
    }
    // Until this flag is set the update does not send an alpha for the window.
    EfctBasicLiveCameraSetFlg(w, EFCT_LIVE_CAMERA_ALPHA, 1);
    gSetOverlayAlphaFlag(context, 1);
}

void EfctBasicLiveCameraUpdateSizekey(float realTime, EfctBasicLiveCameraWork* work) {
    float v[2];
    live_key_value(work->sizeKey, realTime, v);
    work->w = EfctFloatToCoord(v[0]);
    work->h = EfctFloatToCoord(v[1]);
}

void EfctBasicLiveCameraUpdatePoskey(float realTime, EfctBasicLiveCameraWork* work) {
    float v[2];
    live_key_value(work->posKey, realTime, v);
    work->x = EfctFloatToCoord(v[0]);
    work->y = EfctFloatToCoord(v[1]);
}

void EfctBasicLiveCameraUpdateAlphakey(float realTime, EfctBasicLiveCameraWork* work) {
    float v;
    live_key_value(work->alphaKey, realTime, &v);
    const int a = EfctFloatToInt(v);
    // Clamped a second time because this value comes from the curve and not from the checked
    // argument.
    work->alpha = a < 0 ? 0 : (a > 255 ? 255 : a);
}

void EfctBasicLiveCameraUpdate(float realTime) {
    for (int i = 0; i < 2; i++) {
        EfctBasicLiveCameraWork* w = &liveCameraWork[i];
        const int context = i + 1;
        // Size and position are stepped before the corner is worked out, so a centred window that
        // is growing stays centred in the same frame.
        if ((w->flg & EFCT_LIVE_CAMERA_SIZE_KEY) && w->sizeKey) EfctBasicLiveCameraUpdateSizekey(realTime, w);
        if ((w->flg & EFCT_LIVE_CAMERA_POS_KEY) && w->posKey) EfctBasicLiveCameraUpdatePoskey(realTime, w);
        int left = w->x, top = w->y;
        if (w->flg & EFCT_LIVE_CAMERA_CENTER) {
            // With x 320 and width 200 the left edge is 220. An odd width loses its half pixel, so
            // 201 also gives 220.
            left = w->x - w->w / 2;
            top = w->y - w->h / 2;
        }
        gSetOverlayArea(context, left, top, w->w, w->h);
        if (w->flg & EFCT_LIVE_CAMERA_ALPHA) {
            // A keyed alpha is advanced only inside this branch; EfctBasicLiveCameraSetAlpha sets
            // both flags together, so a running curve is always reached.
            if ((w->flg & EFCT_LIVE_CAMERA_ALPHA_KEY) && w->alphaKey) EfctBasicLiveCameraUpdateAlphakey(realTime, w);
            gSetOverlayAlpha(context, w->alpha);
        }
    }
}
