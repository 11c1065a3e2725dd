/*
 * Shakes the battle camera's look-at offset and aims the camera for effects, with all state in one
 * shared work record. Starting a quake loads a row of the parameter table into a key envelope.
 * Each update then samples the envelope, scales it by a sine and hands the offset to the camera,
 * until the envelope ends or the quake is stopped or replaced. Aims only share the record, where a
 * counter tracks how many are open. EfctSlgCameraPrepare has to run first, because it makes the
 * envelope that quakes write to.
 */
#include "src/game/efct/efct_slg_camera.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_bezier.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_glm.h"
#include "src/game/slg/slg_grid.h"
#include "src/map3d/m3_sc.h"
#include "zu/misc/zu_imath.h"

namespace {

constexpr float TWO_PI = 6.2831853f;
// A row that starts from the current offset takes one key more than it lists, so such a row may
// list at most 3.
constexpr int OFFSET_KEY_MAX = 4;
constexpr int OFFSET_ELEMENTS = 3;
// The scene character whose arms the model-specific functions switch.
constexpr u32 GLMA_MODEL_ID = 118;
constexpr int GRID_MAX = 80;

struct eSCameraQuakeViewOffsetKey {
    int inTanType;
    int outTanType;
    float time;   // fraction of the quake's time
    zuFVec amp;   // offset at power 1
};

struct efcSlgCameraQuakeParam {
    eSCameraQuakeViewOffsetKey viewOffsetKey[OFFSET_KEY_MAX];
    float viewRadSpeed;
    float viewOscilationRate;
    u32 flg;
    u8 viewOffsetKeyNums;
};

// Flags every quake switches on.
constexpr u32 QUAKE_ON = EFCT_SLG_CAMERA_QUAKE | EFCT_SLG_CAMERA_SHAKE;
// Bits of the running quake that a new one replaces.
constexpr u32 QUAKE_BITS = EFCT_SLG_CAMERA_SHAKE | EFCT_SLG_CAMERA_SHAKE_END | EFCT_SLG_CAMERA_HOLD |
                           EFCT_SLG_CAMERA_FROM_CURRENT;

// Key times are fractions and offsets are for power 1: type 0 at power 2 over 3 seconds reaches
// (-2, -40, -2) at 0.3 s, is at half of that height at 0.9 s and back at 0 at 3 s. Type 1 holds
// its last key until it is stopped or replaced. Type 2 is the glide to zero that
// EfctSlgCameraStopQuake uses.
const efcSlgCameraQuakeParam quakeParam[3] = {
    {{{2, 3, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
      {3, 4, 0.1f, {-1.0f, -20.0f, -1.0f, 0.0f}},
      {3, 4, 0.3f, {-1.0f, -10.0f, -1.0f, 0.0f}},
      {4, 4, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}}},
     288.33f, 0.2f, QUAKE_ON, 4},
    {{{2, 3, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
      {3, 4, 0.1f, {-5.0f, -20.0f, -5.0f, 0.0f}},
      {3, 4, 1.0f, {-0.5f, -20.0f, -0.5f, 0.0f}}},
     144.16f, 0.2f, QUAKE_ON | EFCT_SLG_CAMERA_HOLD, 3},
    {{{4, 2, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}}}, 144.16f, 0.2f, QUAKE_ON | EFCT_SLG_CAMERA_FROM_CURRENT, 1},
};

efctSlgCameraWork work;

void set_key(gKeyControl* c, int k, const eSCameraQuakeViewOffsetKey& key, float power, float time) {
    gKeyControlSetKeyTime(c, k, key.time * time);
    gKeyControlSetKeyValue(c, k, 0, key.amp.x * power);
    gKeyControlSetKeyValue(c, k, 1, key.amp.y * power);
    gKeyControlSetKeyValue(c, k, 2, key.amp.z * power);
    gKeyControlSetKeyInTanType(c, k, static_cast<u8>(key.inTanType));
    gKeyControlSetKeyOutTanType(c, k, static_cast<u8>(key.outTanType));
}

void efctSlgCameraQuakeSetParam(const efcSlgCameraQuakeParam& param, float power, float time) {
    gKeyControl* c = work.viewOffsetControl;
    if ((param.flg & EFCT_SLG_CAMERA_SHAKE) && param.viewOffsetKeyNums > 0 && c) {
        int first = 0;
        // The envelope's present value must be read before its keys are overwritten. It becomes
        // key 0 at time 0 and the row's keys move up by one, so type 2 ends up with two keys: the
        // present offset and zero.
        if (param.flg & EFCT_SLG_CAMERA_FROM_CURRENT) {
            float current[OFFSET_ELEMENTS];
            gKeyControlGetCurrentKeyValue(c, current);
            gKeyControlSetKeyNum(c, param.viewOffsetKeyNums + 1);
            gKeyControlSetKeyTime(c, 0, 0.0f);
            for (int e = 0; e < OFFSET_ELEMENTS; e++) gKeyControlSetKeyValue(c, 0, e, current[e]);
            gKeyControlSetKeyInTanType(c, 0, G_TAN_STEP);
            gKeyControlSetKeyOutTanType(c, 0, G_TAN_SMOOTH);
            first = 1;
        } else {
            gKeyControlSetKeyNum(c, param.viewOffsetKeyNums);
        }
        for (int k = 0; k < param.viewOffsetKeyNums; k++) set_key(c, first + k, param.viewOffsetKey[k], power, time);
        gKeyControlUpdateKeyTable(c);
        // The end mark and the time still belong to the previous quake. Left as they were,
        // envelope_ended would stop the new quake after its first update.
        gKeyControlSetFlg(c, G_KEY_END, 0);
        gKeyControlSetTime(c, 0.0f);
        SlgCamera_SetViewPosOffsetMode(1);
    }
    work.viewRadSpeed = param.viewRadSpeed;
    work.viewOscilationRate = param.viewOscilationRate;
    work.currentViewRad = 0.0f;
    // A new quake replaces the running one: a held quake stopped by a glide
    // must end with the glide.
    work.flg = (work.flg & ~QUAKE_BITS) | param.flg;
}

bool envelope_ended(gKeyControl* c) {
    return gKeyControlCheckFlg(c, G_KEY_END) || c->currentTime >= gKeyControlGetMaxKeyTime(c);
}

// Samples the envelope before advancing it, so the first update after a start shows the offset at
// time 0.
void efctSlgCameraQuakeUpdate(float time) {
    gKeyControl* c = work.viewOffsetControl;
    if (!(work.flg & EFCT_SLG_CAMERA_SHAKE) || !c) return;
    float v[OFFSET_ELEMENTS];
    gKeyControlGetCurrentKeyValue(c, v);
    // Wrapped whatever the step: one frame at 1/30 s is already more than a turn.
    float rad = std::fmod(work.currentViewRad + work.viewRadSpeed * time, TWO_PI);
    if (rad < 0.0f) rad += TWO_PI;
    // Catches a NaN, which fails every comparison, and a tiny negative phase that rounds up to a
    // full turn when TWO_PI is added.
    if (!(rad < TWO_PI)) rad = 0.0f;
    work.currentViewRad = rad;
    const float s = static_cast<float>(zuSin(static_cast<int>(rad * 4096.0f / TWO_PI))) / 16384.0f;
    // With s between -1 and 1 and a rate of 0.2 the scale runs from 0.8 to 1.2, so an offset of
    // -20 swings between -16 and -24.
    const float scale = 1.0f + work.viewOscilationRate * s;
    const zuFVec offset = {v[0] * scale, v[1] * scale, v[2] * scale, 0.0f};
    SlgCamera_SetViewGridOffset(&offset);
    if (work.flg & EFCT_SLG_CAMERA_SHAKE_END) {
        work.flg &= ~(EFCT_SLG_CAMERA_SHAKE | EFCT_SLG_CAMERA_SHAKE_END);
        SlgCamera_SetViewPosOffsetMode(0);
        return;
    }
    gKeyControlUpdate(c, time);
    // The end is put off by one update, so that the value at the envelope's end still reaches the
    // camera before the offset mode is switched off. A held quake never gets this mark.
    if (envelope_ended(c) && !(work.flg & EFCT_SLG_CAMERA_HOLD)) work.flg |= EFCT_SLG_CAMERA_SHAKE_END;
}

void look_at(const SLGGRID_POS& cell, bool byTime, float time) {
    // Only the first of several overlapping aims changes the cursor mode; later ones just move the
    // view.
    if (work.lookCounter == 0) SlgCamera_SetViewCursorMode(0);
    if (byTime)
        SlgCamera_SetViewGridByTime(&cell, time);
    else
        SlgCamera_SetViewGrid(&cell);
    // The counter is a u8: one step past 255 would wrap to 0 and read as no aim open.
    if (work.lookCounter < 255) work.lookCounter++;
}

void lock_chara(SubCharacter* sc, bool byTime, float time) {
    // No character means no aim is opened, so the counter stays as it was.
    if (!sc) return;
    SLGGRID_POS cell;
    SlgGrid_GetGridPos(&cell, &sc->pos);
    look_at(cell, byTime, time);
}

void lock_grid(int x, int y, bool byTime, float time) {
    // A cell off the battle grid is no aim.
    if (x < 0 || x >= GRID_MAX || y < 0 || y >= GRID_MAX) return;
    SLGGRID_POS cell;
    // The row y goes to v and the column x to h. The range check above limits both to 0 to 79,
    // which fits an s8.
    cell.v = static_cast<s8>(y);
    cell.h = static_cast<s8>(x);
    look_at(cell, byTime, time);
}

void left_arm_off(SubCharacter* sc) { SlgGlmSetLeftArmDisp(sc, 0); }
void right_arm_off(SubCharacter* sc) { SlgGlmSetRightArmDisp(sc, 0); }
void left_arm_on(SubCharacter* sc) { SlgGlmSetLeftArmDisp(sc, 1); }
void right_arm_on(SubCharacter* sc) { SlgGlmSetRightArmDisp(sc, 1); }
// Indexed by funcNo: 0 and 1 switch the left and right arm off, 2 and 3 switch them on again.
void (*const glmaSpFunc[4])(SubCharacter*) = {left_arm_off, right_arm_off, left_arm_on, right_arm_on};

}  // namespace

// Overwrites the envelope pointer without destroying the envelope, so EfctSlgCameraClear has to
// come before a second prepare.
void EfctSlgCameraPrepare() {
    std::memset(static_cast<void*>(&work), 0, sizeof(work));
    work.viewOffsetControl = gKeyControlCreate(OFFSET_KEY_MAX, OFFSET_ELEMENTS);
}

void EfctSlgCameraClear() {
    gKeyControlDestroy(work.viewOffsetControl);
    // The flags are left alone; the null pointer is what makes later updates return early.
    work.viewOffsetControl = nullptr;
}

void EfctSlgCameraUpdate(float time) {
    if (work.flg & EFCT_SLG_CAMERA_QUAKE) efctSlgCameraQuakeUpdate(time);
}

u32 EfctSlgCameraCheckFlg(u32 flg) { return work.flg & flg; }
const efctSlgCameraWork* EfctSlgCameraGetWork() { return &work; }

void EfctSlgCameraStartQuake(int type, float power, float time) {
    if (type < 0 || type > 2) return;
    efctSlgCameraQuakeSetParam(quakeParam[type], power, time);
}

void EfctSlgCameraStopQuake(float time) {
    if (time > 0.0f) {
        // The power of 0 does no harm, since the only key of type 2 is zero anyway. The new row
        // also drops the hold bit, so the glide ends by itself.
        efctSlgCameraQuakeSetParam(quakeParam[2], 0.0f, time);
        return;
    }
    if (!(work.flg & EFCT_SLG_CAMERA_SHAKE)) return;
    const zuFVec zero = {0.0f, 0.0f, 0.0f, 0.0f};
    SlgCamera_SetViewGridOffset(&zero);
    work.flg &= ~(EFCT_SLG_CAMERA_SHAKE | EFCT_SLG_CAMERA_SHAKE_END);
    SlgCamera_SetViewPosOffsetMode(0);
}

void EfctSlgCameraLockChara(SubCharacter* sc) { lock_chara(sc, false, 0.0f); }
void EfctSlgCameraLockCharaByTime(SubCharacter* sc, float time) { lock_chara(sc, true, time); }
void EfctSlgCameraLockGrid(int grid_x, int grid_y) { lock_grid(grid_x, grid_y, false, 0.0f); }
void EfctSlgCameraLockGridByTime(int grid_x, int grid_y, float time) { lock_grid(grid_x, grid_y, true, time); }

int EfctSlgCameraEndLookChara() {
    // With two aims open the first call returns 0 and the second 1; further calls return 1 without
    // letting the counter wrap below 0.
    if (work.lookCounter == 0) return 1;
    return --work.lookCounter == 0 ? 1 : 0;
}

void EfctSlgCameraAllParamClear() { work.lookCounter = 0; }

void EfctSlgCameraSetCameraMode(int mode, float time) { SlgCamera_SetCameraModeFromEfct(mode, time); }
void EfctSlgCameraResetCameraMode(float) {}
void EfctSlgCameraSetCameraMarginMode(int mode) { SlgCamera_ReserveCursorMarginModeSet(mode); }
void EfctSlgCameraResetCameraMarginMode() {}

void EmcSlgModelSpecifiFuncExecMain(SubCharacter* sc, int funcNo) {
    if (!sc || sc->id != GLMA_MODEL_ID || funcNo < 0 || funcNo >= 4) return;
    glmaSpFunc[funcNo](sc);
}
