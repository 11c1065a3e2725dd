/*
 * Runs the script instructions for the effect camera, its quakes, pad vibration and the live
 * cameras. Handlers read operands from the instance, call the matching service and finish in the
 * same call. Two separate conditions guard them: angle, roll, move and transition instructions
 * respect the control work's camera switch, while camera quakes depend on the instance's tree
 * holding the quake. Skipped work still finishes, so a script runs on at the same pace whether or
 * not the camera responds.
 */
#include "src/game/efct/efct_inst_camera.h"

#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_camera_quake.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_tree.h"
#include "src/map3d/m3_sc.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// pi as the quake frequencies are turned into radians per second.
constexpr float QUAKE_PI = 3.1415925f;

// The camera instructions do nothing while the control work turns them off.
bool camera_off() { return EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA_DISABLE) != 0; }

// Gated: f(operand 1, operand 2) unless the camera is off.
int gated2(EfctHeader* h, void (*f)(float, float)) {
    // The operands are read only when the camera is on, and the script finishes either way.
    if (!camera_off()) f(EfctInstArg(h, 1).f, EfctInstArg(h, 2).f);
    return finish(h);
}
int gated1(EfctHeader* h, void (*f)(float)) {
    if (!camera_off()) f(EfctInstArg(h, 1).f);
    return finish(h);
}

// Selector 0 moves the camera position, any other value the look-at point.
void move_camera(int selector, zuFVec* q, float time) {
    if (selector == 0)
        EfctBasicCameraMoveCamera(q, time);
    else
        EfctBasicCameraMoveLookAt(q, time);
}

// Only the tree that holds the quake may shake the camera.
int quake(EfctHeader* h, void (*f)(float, float, float)) {
    // This test stands in for the camera switch, which the quake instructions do not consult here.
    if (EfctBasicCheckCameraQuakeOccupation(h)) {
        const float freq = EfctInstArg(h, 2).f;
        // Operand 2 is in cycles per second and the service wants radians per second, hence twice
        // the frequency times pi: 5 becomes about 31.4. Operands 1 and 3 pass through unchanged.
        f(EfctInstArg(h, 1).f, (freq + freq) * QUAKE_PI, EfctInstArg(h, 3).f);
    }
    return finish(h);
}
int quake_rate(EfctHeader* h, void (*f)(float)) {
    // A rate change needs the same hold on the quake as starting one, so one tree cannot alter
    // another's shake.
    if (EfctBasicCheckCameraQuakeOccupation(h)) f(EfctInstArg(h, 1).f);
    return finish(h);
}

}  // namespace

int EfctBasicInstCameraSetAngle(EfctHeader* thisEfct) { return gated2(thisEfct, EfctBasicCameraSetAngle); }
int EfctBasicInstCameraResetAngle(EfctHeader* thisEfct) { return gated1(thisEfct, EfctBasicCameraResetAngle); }
int EfctBasicInstCameraSetAngleByRate(EfctHeader* thisEfct) {
    return gated2(thisEfct, EfctBasicCameraSetAngleByRate);
}
int EfctBasicInstCameraSetRoll(EfctHeader* thisEfct) { return gated2(thisEfct, EfctBasicCameraSetRoll); }
int EfctBasicInstCameraResetRoll(EfctHeader* thisEfct) { return gated1(thisEfct, EfctBasicCameraResetRoll); }

// The centre is asked before the gate is looked at. Without a magic control
// there is no centre, and the camera stays.
int EfctBasicInstCameraMoveCharaCenterPos(EfctHeader* thisEfct) {
    zuFVec p = {};
    // The null test comes first, so the service is never called without a magic control.
    const bool found = thisEfct->magicControl &&
                       EMCGetCharaCenterPos(thisEfct->magicControl, EfctInstArg(thisEfct, 1).i, &p) != 0;
    if (camera_off() || !found) return finish(thisEfct);
    // The offset fills operands 3 to 5, which is why the time is operand 6. It is added along the
    // world axes and does not turn with the character: a centre at x 10 with an offset of 2 gives
    // x 12.
    const zuFVec o = EfctInstArgVec(thisEfct, 3, 0.0f);
    zuFVec q = {p.x + o.x, p.y + o.y, p.z + o.z, p.w};
    move_camera(EfctInstArg(thisEfct, 2).i, &q, EfctInstArg(thisEfct, 6).f);
    return finish(thisEfct);
}

// The offset turns with the character, so a point in front of it stays in
// front whichever way it faces.
int EfctBasicInstMoveCameraCharaMagicDamagePos(EfctHeader* thisEfct) {
    EfctHeader* emc = thisEfct->magicControl;
    // Here the switch is tested before the position is asked for, so nothing is looked up while
    // the camera is off.
    if (!emc || camera_off()) return finish(thisEfct);
    const int role = EfctInstArg(thisEfct, 1).i;
    const int no = EfctInstArg(thisEfct, 2).i;
    zuFVec p = {};
    // With no damage position there is nothing to aim at, so the camera stays where it is.
    if (!EMCGetCharaMagicDamagePos(emc, role, no, &p)) return finish(thisEfct);
    zuFVec o = EfctInstArgVec(thisEfct, 4, 0.0f);
    // Without a damage character the offset is used unturned, along the world axes.
    if (const SubCharacter* sc = EfctBasicGetDamageChara(emc, role, no)) {
        const zuMat& m = sc->mat;
        // Each offset component scales one axis row of the character's matrix, so an offset of (0,
        // 0, 2) becomes twice row 2. The translation is left out because p already holds the
        // position; adding it would count the place twice.
        o = zuFVec{o.x * m.v[0].x + o.y * m.v[1].x + o.z * m.v[2].x, o.x * m.v[0].y + o.y * m.v[1].y + o.z * m.v[2].y,
                   o.x * m.v[0].z + o.y * m.v[1].z + o.z * m.v[2].z, 0.0f};
    }
    // The w comes from the position alone, since the offset is a direction.
    zuFVec q = {p.x + o.x, p.y + o.y, p.z + o.z, p.w};
    move_camera(EfctInstArg(thisEfct, 3).i, &q, EfctInstArg(thisEfct, 7).f);
    return finish(thisEfct);
}

int EfctBasicInstTransitSystemCamera(EfctHeader* thisEfct) {
    if (camera_off()) return finish(thisEfct);
    const float time = EfctInstArg(thisEfct, 2).f;
    // Follows the same selector rule as move_camera: 0 is the camera position and any other value
    // the look-at point.
    if (EfctInstArg(thisEfct, 1).i == 0)
        EfctBasicCameraTransitionSystemCamera(time);
    else
        EfctBasicCameraTransitionSystemLookAt(time);
    return finish(thisEfct);
}

int EfctBasicInstAttachCameraRot(EfctHeader* thisEfct) {
    // No camera switch is tested at this level, unlike the angle and move instructions.
    EfctBasicAttachCameraRot(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstCameraVerticalQuake(EfctHeader* thisEfct) { return quake(thisEfct, EfctCameraQuakeSetVerticalQuake); }
int EfctBasicInstCameraHorizontalQuake(EfctHeader* thisEfct) {
    return quake(thisEfct, EfctCameraQuakeSetHorizontalQuake);
}
int EfctBasicInstCameraVerticalQuakeRate(EfctHeader* thisEfct) {
    return quake_rate(thisEfct, EfctCameraQuakeSetVerticalRate);
}
int EfctBasicInstCameraHorizontalQuakeRate(EfctHeader* thisEfct) {
    return quake_rate(thisEfct, EfctCameraQuakeSetHorizontalRate);
}

int EfctBasicInstPadQuake(EfctHeader* thisEfct) {
    // Neither the camera switch nor the quake hold is tested here, so a script can ask for
    // vibration without shaking the camera.
    EfctPadActuatorSet(EfctInstArg(thisEfct, 1).f, EfctInstArg(thisEfct, 2).f, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

int EfctBasicInstLiveCameraInit(EfctHeader* thisEfct) {
    EfctBasicLiveCameraInit();
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraStart(EfctHeader* thisEfct) {
    // Start and end differ only in the mode passed, 1 here and 0 in the end instruction.
    EfctBasicLiveCameraSetMode(1);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraEnd(EfctHeader* thisEfct) {
    EfctBasicLiveCameraSetMode(0);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraOnOff(EfctHeader* thisEfct) {
    EfctBasicLiveCameraSetCamera(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraChange(EfctHeader* thisEfct) {
    EfctBasicCameraSetContext(EfctInstArg(thisEfct, 1).i);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraSetPos(EfctHeader* thisEfct) {
    // Operand 4 is the one float among these five; reading it as an integer would pass its raw
    // bits on.
    EfctBasicLiveCameraSetPos(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).i,
                              EfctInstArg(thisEfct, 4).f, EfctInstArg(thisEfct, 5).i);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraSetSize(EfctHeader* thisEfct) {
    EfctBasicLiveCameraSetSize(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).i,
                               EfctInstArg(thisEfct, 4).f);
    return finish(thisEfct);
}
int EfctBasicInstLiveCameraSetAlpha(EfctHeader* thisEfct) {
    // The alpha is a float in operand 3, after the two integer operands.
    EfctBasicLiveCameraSetAlpha(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}
