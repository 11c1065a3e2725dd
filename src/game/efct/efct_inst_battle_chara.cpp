/*
 * Runs the script instructions that act on battle characters and on the battle-map camera. A
 * handler reads its numbered operands from the instance, passes them to a character service on the
 * instance's magic control or to a camera service, and ends through finish. Without a magic
 * control the character handlers skip their work and still finish, so a script cannot hang on
 * them. The two motion waits are the exception to finishing in one call: they return EFCT_RET_CONT
 * and test again on the next call, keeping no state of their own.
 */
#include "src/game/efct/efct_inst_battle_chara.h"

#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_attach.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/slg/slg_efct.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// Magic-control flg: its characters are battle characters known by battle id.
constexpr u32 EMC_FLG_BATTLE = 0x2;
// The battle camera's default blend, seconds.
constexpr float SLG_CAMERA_BLEND = 0.2f;

// The cast holds only for a header that really is the start of an EfctMagicControl, so pass it
// nothing but an instance's magicControl pointer.
EfctMagicControl* emc_of(EfctHeader* emc) { return reinterpret_cast<EfctMagicControl*>(emc); }

// The characters a side and number select: number no of the side, or for a
// negative number every character the side counts.
struct Side {
    int side;      // 0 sources, any other value targets
    int btlSide;   // the battle side handed to the services
    // Both ends are inclusive. A side that counts no characters gives first 0 and last -1, so
    // loops over the range run zero times.
    int first, last;
};
// With targetNums 3, side 1 and number -1 give 0 to 2, while number 2 gives 2 to 2. A number of
// zero or more is not checked against the count here, so whoever uses the range must cope with one
// that is too large.
Side select(EfctHeader* emc, int side, int no) {
    const EfctMagicControl* m = emc_of(emc);
    Side s;
    s.side = side;
    s.btlSide = EfctCharaSideToBtlCharaSide(side);
    s.first = no < 0 ? 0 : no;
    s.last = no >= 0 ? no : (side == 0 ? m->sourceNums : m->targetNums) - 1;
    return s;
}

// The battle id of character n of the side; none (-1) past the side's table.
int btl_chara_id(EfctHeader* emc, int side, int n) {
    // One table holds both sides, sources first and targets from sourceMaxNums on. With
    // sourceMaxNums 4, target 1 is entry 5. The bound is the side's table size and not its current
    // count, which keeps a large source number from landing on a target's entry.
    const EfctMagicControl* m = emc_of(emc);
    const int size = side == 0 ? m->sourceMaxNums : m->targetMaxNums;
    if (!m->charaControl || n < 0 || n >= size) return -1;
    return m->charaControl[side == 0 ? n : m->sourceMaxNums + n].btlCharaID;
}

// Whether character n still plays a motion that does not loop. A number
// past the side's table has no battle character, so it plays none.
bool plays_motion(EfctHeader* emc, const Side& s, int n) {
    // The flag decides how the character is named to the service: by battle id when it is set, by
    // its number within the side otherwise. A negative id counts as not playing, so a wait on an
    // empty entry ends.
    if (emc->core.flg & EMC_FLG_BATTLE) {
        const int id = btl_chara_id(emc, s.side, n);
        return id >= 0 && EMCCheckAnimBtlMotion(emc, s.btlSide, id) != 0;
    }
    return EMCSlgCheckAnimMotion(emc, s.btlSide, n) != 0;
}

// The service reports the end of the motion, so its zero answer is what counts as busy here.
bool ride_on_playing(EfctHeader* emc, const Side& s, int n) {
    return EmcSlgCheckRideOnMotionEnd(emc, s.btlSide, n) == 0;
}

// Yields while some selected character is still busy.
int wait_side(EfctHeader* h, bool (*busy)(EfctHeader*, const Side&, int)) {
    // The operands and the range are read again on every call, so a change in the side's count is
    // seen while waiting. One busy character is enough to hold the script, and the wait finishes
    // on the first call that finds none.
    EfctHeader* emc = h->magicControl;
    if (!emc) return finish(h);
    const Side s = select(emc, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i);
    for (int n = s.first; n <= s.last; n++)
        if (busy(emc, s, n)) return EFCT_RET_CONT;
    return finish(h);
}

// Only the value 1 selects targets here and anything else selects sources. That differs from
// select, where any value but 0 means targets: an operand 1 of 2 fades sources here but waits on
// targets in wait_side. The number goes to the service as it is, negative or not.
int fade(EfctHeader* h, float alpha) {
    if (EfctHeader* emc = h->magicControl) {
        const int no = EfctInstArg(h, 2).i;
        const float time = EfctInstArg(h, 3).f;
        if (EfctInstArg(h, 1).i == 1)
            EMCTargetFade(emc, no, alpha, time);
        else
            EMCSourceFade(emc, no, alpha, time);
    }
    return finish(h);
}

// f(magic control, operand 1, operand 2) when there is a magic control.
int role_call(EfctHeader* h, void (*f)(EfctHeader*, int, int)) {
    if (EfctHeader* emc = h->magicControl) f(emc, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i);
    return finish(h);
}

// Serves the calls whose side is fixed by the function passed in, so operand 1 is the character
// number and not a side.
int number_call(EfctHeader* h, void (*f)(EfctHeader*, int)) {
    if (EfctHeader* emc = h->magicControl) f(emc, EfctInstArg(h, 1).i);
    return finish(h);
}

// Operands 1-5 (and to neutral 6 for the once forms of the character).
int motion(EfctHeader* h, bool rideOn, bool loop) {
    // The two forms lay out their operands differently. The ride-on form has its to-neutral value
    // in operand 5, while the character form passes operand 5 on as a value of its own and takes
    // to-neutral from operand 6. A looping motion passes 0 for to-neutral and leaves that operand
    // unread.
    EfctHeader* emc = h->magicControl;
    if (!emc) return finish(h);
    const int role = EfctInstArg(h, 1).i;
    const int no = EfctInstArg(h, 2).i;
    const int id = EfctInstArg(h, 3).i;
    const int blend = EfctInstArg(h, 4).i;
    if (rideOn) {
        const int toNeutral = loop ? 0 : EfctInstArg(h, 5).i;
        EMCSetSlgRideOnCharaMotion(emc, role, no, id, blend, toNeutral, loop);
    } else {
        const int toNeutral = loop ? 0 : EfctInstArg(h, 6).i;
        EMCSetSlgCharaMotion(emc, role, no, id, blend, EfctInstArg(h, 5).i, toNeutral, loop);
    }
    return finish(h);
}

}  // namespace

int EfctBasicInstSetSlgMotion(EfctHeader* thisEfct) { return motion(thisEfct, false, false); }
int EfctBasicInstSetSlgMotionLoop(EfctHeader* thisEfct) { return motion(thisEfct, false, true); }
int EfctBasicInstSetSlgRideOnMotion(EfctHeader* thisEfct) { return motion(thisEfct, true, false); }
int EfctBasicInstSetSlgRideOnMotionLoop(EfctHeader* thisEfct) { return motion(thisEfct, true, true); }

// Operand 3 is the speed and is read as a float, unlike the two selecting operands before it.
int EfctBasicInstSetMotionSpeed(EfctHeader* thisEfct) {
    if (EfctHeader* emc = thisEfct->magicControl)
        EMCSetMotionSpeed(emc, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

int EfctBasicInstWaitMotionEnd(EfctHeader* thisEfct) { return wait_side(thisEfct, plays_motion); }
int EfctBasicInstWaitRideOnMotionEnd(EfctHeader* thisEfct) { return wait_side(thisEfct, ride_on_playing); }

int EfctBasicInstTargetLastDamage(EfctHeader* thisEfct) {
    return number_call(thisEfct, EMCSetTargetLastDamageAndDamageEfct);
}
int EfctBasicInstSourceLastDamage(EfctHeader* thisEfct) {
    return number_call(thisEfct, EMCSetSourceLastDamageAndDamageEfct);
}
int EfctBasicInstStartSwordImage(EfctHeader* thisEfct) {
    // The captureless lambda converts to the plain function pointer that role_call takes.
    return role_call(thisEfct, [](EfctHeader* emc, int kind, int no) { EMCStartSwordImage(emc, kind, no); });
}
int EfctBasicInstEndSwordImage(EfctHeader* thisEfct) { return role_call(thisEfct, EMCEndSwordImage); }

// Hiding is a fade to alpha 0 and the reset a fade to 1, both over the time in operand 3.
int EfctBasicInstCharaDispOff(EfctHeader* thisEfct) { return fade(thisEfct, 0.0f); }
int EfctBasicInstCharaDispReset(EfctHeader* thisEfct) { return fade(thisEfct, 1.0f); }

int EfctBasicInstCharaAttachRideOnChara(EfctHeader* thisEfct) {
    EfctHeader* emc = thisEfct->magicControl;
    // The type check comes before select, which reads the counts through the magic-control cast.
    // An id that fails it ends the instruction with nothing attached.
    if (!emc || !EfctCheckMagicControlType(emc->core.id)) return finish(thisEfct);
    const Side s = select(emc, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    const int mode = EfctInstArg(thisEfct, 3).i;
    for (int n = s.first; n <= s.last; n++) EmcSlgCharaAttacRideOnBoneRot(emc, s.btlSide, n, mode);
    return finish(thisEfct);
}

int EfctBasicInstSetMyMatToSlgChara(EfctHeader* thisEfct) {
    EfctHeader* emc = thisEfct->magicControl;
    // The instance's own frame supplies the matrix, so an instance without one leaves the
    // character as it is.
    if (!emc || !thisEfct->frame) return finish(thisEfct);
    EMCSlgSetSlgCharaMat(emc, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).i,
                         EfctFrameGetLTM(thisEfct->frame));
    return finish(thisEfct);
}

int EfctBasicInstSetSlgRideOnPosAdjustSwitch(EfctHeader* thisEfct) {
    if (EfctHeader* emc = thisEfct->magicControl)
        EMCSlgSetSlgRideOnPosAdjustSwitch(emc, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i,
                                          EfctInstArg(thisEfct, 3).i);
    return finish(thisEfct);
}

int EfctBasicInstCallSourceCharaCommonVoice(EfctHeader* thisEfct) {
    return role_call(thisEfct, EMCSlgCallSourceCharaCommonVoice);
}

int EfctBasicInstLookCenterGrid(EfctHeader* thisEfct) {
    if (EfctHeader* emc = thisEfct->magicControl) EMCSlgLookTargetCenterGrid(emc);
    return finish(thisEfct);
}

int EfctBasicInstLookCenterGridByTime(EfctHeader* thisEfct) {
    if (EfctHeader* emc = thisEfct->magicControl) EMCSlgLookTargetCenterGridByTime(emc, EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

// The looks start at once as LookChara does; no time is read.
int EfctBasicInstLookCharaByTime(EfctHeader* thisEfct) { return EfctBasicInstLookChara(thisEfct); }

int EfctBasicInstSlgCameraQuake(EfctHeader* thisEfct) {
    const int type = EfctInstArg(thisEfct, 1).i;
    const float power = EfctInstArg(thisEfct, 2).f;
    const float time = EfctInstArg(thisEfct, 3).f;
    // The pad gets the same type, power and time as the camera, so the vibration matches the
    // shake.
    EfctSlgCameraStartQuake(type, power, time);
    EfctPadActuaterSetSlgType(type, power, time);
    return finish(thisEfct);
}

int EfctBasicInstSetSlgCameraMode(EfctHeader* thisEfct) {
    // This form and its reset use the fixed 0.2 second blend; the ByTime forms take theirs from an
    // operand.
    EfctSlgCameraSetCameraMode(EfctInstArg(thisEfct, 1).i, SLG_CAMERA_BLEND);
    return finish(thisEfct);
}
int EfctBasicInstResetSlgCameraMode(EfctHeader* thisEfct) {
    EfctSlgCameraResetCameraMode(SLG_CAMERA_BLEND);
    return finish(thisEfct);
}
int EfctBasicInstSetSlgCameraModeByTime(EfctHeader* thisEfct) {
    EfctSlgCameraSetCameraMode(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).f);
    return finish(thisEfct);
}
int EfctBasicInstResetSlgCameraModeByTime(EfctHeader* thisEfct) {
    // A reset has no mode to name, so the blend time is operand 1 here and operand 2 in the
    // matching set.
    EfctSlgCameraResetCameraMode(EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}
int EfctBasicInstSetSlgCameraMarginMode(EfctHeader* thisEfct) {
    EfctSlgCameraSetCameraMarginMode(EfctInstArg(thisEfct, 1).i);
    return finish(thisEfct);
}
int EfctBasicInstResetSlgCameraMarginMode(EfctHeader* thisEfct) {
    EfctSlgCameraResetCameraMarginMode();
    return finish(thisEfct);
}
