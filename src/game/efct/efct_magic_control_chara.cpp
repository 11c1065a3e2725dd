// The magic control's character operations (fades, looks, turns, trails,
// speeds, children, hit marks) and the battle reactions and motions.
#include <cmath>

#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_chara_state.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_magic_control_internal.h"
#include "src/game/efct/efct_slg_camera.h"
#include "src/game/slg/slg_access.h"
#include "src/map3d/m3_sc.h"
#include "zu/misc/zu_fmath.h"

using namespace emc_detail;

// ---- character operations ----

namespace {

// π as the program rounds it.
constexpr float EMC_PI = 3.1415925f;

// Character kinds 0 to 7 by number. Exact resolution takes kinds 4 and 6 as
// the n-th recovering character; the damage-list resolution takes them as
// kinds 3 and 5. Kinds past 7, negative numbers, failed lookups and numbers
// past the side's capacity select nothing.
EMCCharaControl* kind_record(EfctHeader* emc, int kind, int n, bool exact) {
    EfctMagicControl* mc = EfctMagicControlOf(emc);
    // Turns a negative number away before a case can use it. This makes the single-character forms
    // that call kind_chara directly ignore negative numbers, while each_kind_chara gives them the
    // meaning "whole kind" before it gets here.
    if (!mc || n < 0) return nullptr;
    switch (kind) {
    case EFCT_INST_CHARA_SOURCE: return record(mc, SOURCE, n);
    case EFCT_INST_CHARA_TARGET: return record(mc, TARGET, n);
    case EFCT_INST_CHARA_EFCT_MODEL: return record(mc, EMODEL, n);
    case EFCT_INST_CHARA_EXTRA: return record(mc, EXTRA, n);
    // For the damage and recover kinds n counts reactions, not characters, so it is first
    // translated into a character number of the side, and that number picks the record.
    case EFCT_INST_CHARA_TARGET_DAMAGE:
        return record(mc, TARGET, EMCGetReactionCharaID(emc, SIDE_TARGET, EMC_DAMAGE, n));
    case EFCT_INST_CHARA_TARGET_RECOVER:
        // With exact unset, a recover kind reads the damage list: number 1 then means the second
        // damaged target, not the second recovering one. The choice of EXACT or DAMAGE_LIST in a
        // caller matters for the two recover kinds alone.
        return record(mc, TARGET, EMCGetReactionCharaID(emc, SIDE_TARGET, exact ? EMC_RECOVER : EMC_DAMAGE, n));
    case EFCT_INST_CHARA_SOURCE_DAMAGE:
        return record(mc, SOURCE, EMCGetReactionCharaID(emc, SIDE_SOURCE, EMC_DAMAGE, n));
    case EFCT_INST_CHARA_SOURCE_RECOVER:
        return record(mc, SOURCE, EMCGetReactionCharaID(emc, SIDE_SOURCE, exact ? EMC_RECOVER : EMC_DAMAGE, n));
    default: return nullptr;
    }
}

// Null covers two cases, no record and a record without a scene character. Code that needs the
// record itself, such as the sword image calls, uses kind_record instead.
SubCharacter* kind_chara(EfctHeader* emc, int kind, int n, bool exact) {
    EMCCharaControl* r = kind_record(emc, kind, n, exact);
    return r ? r->subChara : nullptr;
}

// Named values for the exact argument, so that a call site shows which list the recover kinds are
// resolved through.
constexpr bool EXACT = true;
constexpr bool DAMAGE_LIST = false;

// The characters of a kind the "all" forms walk.
int kind_count(EfctHeader* emc, int kind) {
    // Gives the upper bound for walking a kind. A header without a magic control and an unknown
    // kind both count as 0, so loops over them do nothing, and EMCCharaRotateToCharaCenter relies
    // on that 0 to return before it divides.
    const EfctMagicControl* mc = EfctMagicControlOf(emc);
    if (!mc) return 0;
    switch (kind) {
    case EFCT_INST_CHARA_SOURCE: return mc->sourceNums;
    case EFCT_INST_CHARA_TARGET: return mc->targetNums;
    case EFCT_INST_CHARA_EFCT_MODEL: return mc->eModelNums;
    case EFCT_INST_CHARA_TARGET_DAMAGE: return mc->targetDamageNums;
    case EFCT_INST_CHARA_TARGET_RECOVER: return mc->targetRecoverNums;
    case EFCT_INST_CHARA_SOURCE_DAMAGE: return mc->sourceDamageNums;
    case EFCT_INST_CHARA_SOURCE_RECOVER: return mc->sourceRecoverNums;
    case EFCT_INST_CHARA_EXTRA: return mc->extraNums;
    default: return 0;
    }
}

// f(sc) for the selected character, or with a negative number for every
// character of the kind, each only when it has a scene character.
template <typename F>
void each_kind_chara(EfctHeader* emc, int kind, int no, bool exact, F f) {
    // A single number is not compared with kind_count here; kind_record alone decides whether it
    // selects anything. each_registered differs, since it holds a single number to the registered
    // count.
    if (no >= 0) {
        if (SubCharacter* sc = kind_chara(emc, kind, no, exact)) f(sc);
        return;
    }
    // The count is read again on each pass, so an f that adds or removes characters of this kind
    // changes how far the walk goes.
    for (int n = 0; n < kind_count(emc, kind); n++)
        if (SubCharacter* sc = kind_chara(emc, kind, n, exact)) f(sc);
}

// f(n) for reaction or character number no of a side, or for every
// registered one with a negative number; a single number at or past the
// registered count does nothing.
template <typename F>
void each_registered(int nums, int no, F f) {
    // With nums 3, number 2 runs f(2), number 3 runs nothing and -1 runs f(0), f(1), f(2). The
    // count is passed by value, so it stays fixed for the whole walk even if f registers more
    // characters.
    if (no >= 0) {
        if (no < nums) f(no);
        return;
    }
    for (int n = 0; n < nums; n++) f(n);
}

// Converts the Side used for record lookups into the SIDE_ constant that side_nums takes. Whatever
// is not SOURCE counts as the target side. The 0 returned without a magic control makes
// each_registered do nothing, for a single number as well as for a whole side.
int registered(EfctHeader* emc, Side side) {
    EfctMagicControl* mc = EfctMagicControlOf(emc);
    return mc ? side_nums(mc, side == SOURCE ? SIDE_SOURCE : SIDE_TARGET) : 0;
}

// Here the number is a character number of the side, not a reaction number. Registered characters
// without a scene character are passed over and the walk goes on.
void side_fade(EfctHeader* emc, Side side, int no, float alpha, float time) {
    each_registered(registered(emc, side), no, [&](int n) {
        if (SubCharacter* sc = chara(emc, side, n)) EfctCharaEffectCharaFade(sc, alpha, time);
    });
}

bool is_slg_magic(const EfctHeader* h) { return h && h->core.id == EFCT_TYPE_SLG_MAGIC; }

// The battle index that the SlgAccess calls take, or -1 without a magic control. In the forms that
// work character by character the -1 is not passed on, because the same header then selects no
// character either.
int slg_index(EfctHeader* emc) {
    EfctMagicControl* mc = EfctMagicControlOf(emc);
    return mc ? mc->slg_index : -1;
}

// Turns R about the vertical axis toward p, on the side of its current
// heading so that the turn does not go the long way round.
void rotate_toward(SubCharacter* R, const zuFVec& p, float time) {
    // The x difference goes first and z second, the same order as in EMCGetRotateGradToChara, so
    // both measure the heading from the +z axis. Height plays no part: the y of p is ignored.
    const float a0 = zuAtan2fFast(p.x - R->pos.x, p.z - R->pos.z);
    float a = a0;
    const float c = R->rot.y;
    if (a > 0.0f && c < 0.0f)
        a -= 2.0f * EMC_PI;
    else if (a < 0.0f && c > 0.0f)
        a += 2.0f * EMC_PI;
    const zuFVec rot = {0.0f, a, 0.0f, 0.0f};
    EfctCharaEffectCharaRotate(R, -1, -1, -1, &rot, time);
}

// A row of a placing matrix at the character's scale: a zero row (no
// direction to normalise) stands for the unit axis.
zuFVec scaled_row(const zuFVec& row, int axis, float scale) {
    // Measures x, y and z only; the w of the row is dropped and comes back as 0.
    const float len = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    zuFVec r = {0.0f, 0.0f, 0.0f, 0.0f};
    // A zero or NaN length fails the first test and an infinite one the second, so no division
    // yields a broken row. Row (0, 0, 2) at scale 1.5 becomes (0, 0, 1.5); a zero row for axis 1
    // becomes (0, 1.5, 0). The fallback picks its component by index from x, so x, y and z must
    // lie next to each other in zuFVec.
    if (len > 0.0f && std::isfinite(len)) {
        r = zuFVec{row.x / len, row.y / len, row.z / len, 0.0f};
    } else {
        (&r.x)[axis] = 1.0f;
    }
    return zuFVec{r.x * scale, r.y * scale, r.z * scale, 0.0f};
}

// Replaces the scale held in the matrix with the character's own: rows of length 2 and a character
// scale of 0.5 give rows of length 0.5. The translation row is cleared, so a caller must set the
// position separately, as EMCSlgSetSlgCharaMat does.
zuMat rotation_at_scale(const zuMat& mat, float scale) {
    zuMat R;
    for (int i = 0; i < 3; i++) R.v[i] = scaled_row(mat.v[i], i, scale);
    R.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    return R;
}

}  // namespace

void EMCTargetFade(EfctHeader* emc, int no, float alpha, float time) { side_fade(emc, TARGET, no, alpha, time); }
void EMCSourceFade(EfctHeader* emc, int no, float alpha, float time) { side_fade(emc, SOURCE, no, alpha, time); }
// A whole side is faded through the numbered forms; the characters outside
// the magic keep their alpha.
void EMCAllTargetFade(EfctHeader*, float, float) {}
void EMCAllSourceFade(EfctHeader*, float, float) {}
void EMCAllOtherTargetFade(EfctHeader*, float, float) {}
void EMCAllOtherSourceFade(EfctHeader*, float, float) {}

// The header type picks the route. An SLG magic hands its battle index to the battle side, which
// deals with the characters outside the magic; another magic control goes to
// EMCAllOtherTargetFade, which leaves their alpha alone. The three functions after this one branch
// the same way.
void EMCAllOtherTargetFadeOut(EfctHeader* emc, float time) {
    if (is_slg_magic(emc))
        SlgAccess_FadeoutNoMagicTargetChara(slg_index(emc), time);
    else if (EfctMagicControlOf(emc))
        EMCAllOtherTargetFade(emc, 0.0f, time);
}
void EMCAllOtherSourceFadeOut(EfctHeader* emc, float time) {
    if (is_slg_magic(emc))
        SlgAccess_FadeoutNoMagicSourceChara(slg_index(emc), time);
    else if (EfctMagicControlOf(emc))
        EMCAllOtherSourceFade(emc, 0.0f, time);
}
void EMCAllOtherTargetFadeIn(EfctHeader* emc, float time) {
    if (is_slg_magic(emc))
        SlgAccess_ResetFadeoutNoMagicTargetChara(slg_index(emc), time);
    else if (EfctMagicControlOf(emc))
        EMCAllOtherTargetFade(emc, 1.0f, time);
}
void EMCAllOtherSourceFadeIn(EfctHeader* emc, float time) {
    if (is_slg_magic(emc))
        SlgAccess_ResetFadeoutNoMagicSourceChara(slg_index(emc), time);
    else if (EfctMagicControlOf(emc))
        EMCAllOtherSourceFade(emc, 1.0f, time);
}

// Mode 0 ends the look and ignores sc. A non-zero mode with a null sc does nothing, so a failed
// lookup leaves the camera as it was.
void emcSlgLockCharaMain(SubCharacter* sc, int mode) {
    if (!mode)
        EfctSlgCameraEndLookChara();
    else if (sc)
        EfctSlgCameraLockChara(sc);
}

// The character is looked up only when a look starts. Ending one therefore works even if the
// character can no longer be found, and the kind and number given to EMCLookEnd have no effect.
void EmcSlgLockChara(EfctHeader* emc, int targetType, int charaNo, int mode) {
    emcSlgLockCharaMain(mode ? kind_chara(emc, targetType, charaNo, EXACT) : nullptr, mode);
}

void EMCLookStart(EfctHeader* emc, int targetType, int charaNo) { EmcSlgLockChara(emc, targetType, charaNo, 1); }
void EMCLookEnd(EfctHeader* emc, int targetType, int charaNo) { EmcSlgLockChara(emc, targetType, charaNo, 0); }
void EMCLookStartAll(EfctHeader*, int) {}
void EMCLookEndAll(EfctHeader*, int) {}

void EMCCharaRotateToChara(EfctHeader* emc, int rotCharaType, int rotCharaNo, int targetCharaType, int targetCharaNo,
                           int posType, int posNo, float time) {
    SubCharacter* R = kind_chara(emc, rotCharaType, rotCharaNo, DAMAGE_LIST);
    // Starts at the origin so that p holds a defined value whether or not the position call writes
    // to it; its result is not tested.
    zuFVec p = {0.0f, 0.0f, 0.0f, 0.0f};
    EfctBasicGetCharaPos(emc, targetCharaType, targetCharaNo, posType, posNo, &p);
    if (R) rotate_toward(R, p, time);
}

// Turns one character toward the average position of a whole kind: two targets at x 2 and x 6 give
// a point at x 4. The kind being averaged is walked by kind_count, while the turning character is
// a single one.
void EMCCharaRotateToCharaCenter(EfctHeader* emc, int rotCharaType, int rotCharaNo, int targetCharaType, int posType,
                                 int posNo, float time) {
    SubCharacter* R = kind_chara(emc, rotCharaType, rotCharaNo, DAMAGE_LIST);
    const int nums = kind_count(emc, targetCharaType);
    // Must come before the division by nums below.
    if (nums == 0) return;
    zuFVec sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < nums; i++) {
        zuFVec p = {0.0f, 0.0f, 0.0f, 0.0f};
        EfctBasicGetCharaPos(emc, targetCharaType, i, posType, posNo, &p);
        sum = zuFVec{sum.x + p.x, sum.y + p.y, sum.z + p.z, sum.w + p.w};
    }
    const float inv = 1.0f / static_cast<float>(nums);
    if (R) rotate_toward(R, zuFVec{sum.x * inv, sum.y * inv, sum.z * inv, sum.w * inv}, time);
}

void EMCCharaResetRotate(EfctHeader* emc, int targetCharaType, int targetCharaNo, float time) {
    if (SubCharacter* sc = kind_chara(emc, targetCharaType, targetCharaNo, DAMAGE_LIST))
        EfctCharaEffectCharaRotateReset(sc, -1, -1, -1, time);
}

// Writes the heading from sourcePos to the character and returns 1; on 0 destRot is left
// untouched. A character straight along +x from the source gives π/2, one along +z gives 0. The
// angle is the plain atan2 result between -π and π, with no regard to the character's current
// heading.
int EMCGetRotateGradToChara(EfctHeader* emc, int targetType, int charaNo, const zuFVec* sourcePos, zuFVec* destRot) {
    SubCharacter* sc = kind_chara(emc, targetType, charaNo, DAMAGE_LIST);
    if (!sc || !sourcePos || !destRot) return 0;
    *destRot = zuFVec{0.0f, std::atan2(sc->pos.x - sourcePos->x, sc->pos.z - sourcePos->z), 0.0f, 0.0f};
    return 1;
}

int EMCStartSwordImage(EfctHeader* emc, int targetType, int charaNo) {
    return EMCCharaControlStartSwordImage(kind_record(emc, targetType, charaNo, EXACT));
}

// Resolves with EXACT just as the start does, so the same kind and number reach the same record as
// long as the lists have not changed in between.
void EMCEndSwordImage(EfctHeader* emc, int targetType, int charaNo) {
    EMCCharaControlEndSwordImage(kind_record(emc, targetType, charaNo, EXACT));
}

// Takes a negative number as the whole kind. EMCSetAnimeSpeed below makes the same speed call but
// treats a negative number as no character, and it resolves recover kinds through the damage list.
void EMCSetMotionSpeed(EfctHeader* emc, int targetType, int charaNo, float speed) {
    each_kind_chara(emc, targetType, charaNo, EXACT, [&](SubCharacter* sc) { SCSetAnimeSpeed(sc, speed); });
}

void EMCSetAnimeSpeed(EfctHeader* emc, int side, int no, float animSpeed) {
    if (SubCharacter* sc = kind_chara(emc, side, no, DAMAGE_LIST)) SCSetAnimeSpeed(sc, animSpeed);
}

// Sends one instruction number to a run of children. The last number is included, so up to one
// child more than the kind has characters is reached: startNo 2 with three characters covers
// children 2, 3, 4 and 5.
void EMCSetInstToChildMC(EfctHeader* thisEfct, int startNo, int targetType, int instNo) {
    if (startNo < 0) return;
    const int last = startNo + kind_count(thisEfct, targetType);
    for (int c = startNo; c <= last; c++) {
        EfctHeader* child = EfctBasicGetChildByNo(thisEfct, c);
        // The first missing child ends the walk, so the children must be numbered without gaps
        // from startNo.
        if (!child) return;
        EfctBasicSetInstByNo(child, instNo);
    }
}

// Gives each child magic control its own pair of characters. The child at startNo + k gets this
// magic's source 0 as its source and this magic's source k + 1 as its target; with startNo 4,
// child 6 is given source number 3.
void EMCAddBtlCharaIDToChildMC(EfctHeader* thisEfct, int startNo, int targetType) {
    if (startNo < 0 || !EfctMagicControlOf(thisEfct)) return;
    const int last = startNo + kind_count(thisEfct, targetType);
    for (int c = startNo; c <= last; c++) {
        EfctHeader* child = EfctBasicGetChildByNo(thisEfct, c);
        if (!child) return;
        // A child without a magic control is skipped, yet it still uses up a character number,
        // because the number is worked out from c and not from a count of the children filled.
        if (!EfctMagicControlOf(child)) continue;
        EMCAddSourceChara(child, chara(thisEfct, SOURCE, 0));
        EMCAddTargetChara(child, chara(thisEfct, SOURCE, c - startNo + 1));
    }
}

// Starts a mark between the source and each chosen target. The source position is read once and
// shared by the whole walk; without it no mark starts.
void EMCStartBashi(EfctHeader* thisEfct, int sourceNo, int armsNo, int targetNo, const zuFVec* offset) {
    zuFVec s;
    if (!EMCGetSourceCharaDmgPos(thisEfct, sourceNo, &s)) return;
    each_registered(registered(thisEfct, TARGET), targetNo, [&](int n) {
        zuFVec p;
        // Leaves the lambda only, so a target without a position is skipped and the others still
        // get their marks.
        if (!EMCGetTargetCharaDmgPos(thisEfct, n, &p)) return;
        // Only the height is averaged; x and z stay those of the target. A source at height 4 and
        // a target at height 10 give 7. The offset is added afterwards, so it counts in full.
        p.y = (p.y + s.y) * 0.5f;
        if (offset) p = zuFVec{p.x + offset->x, p.y + offset->y, p.z + offset->z, p.w + offset->w};
        SubCharacter* sc = chara(thisEfct, TARGET, n);
        // The mark faces along the third row of the target's matrix, or along +z when the target
        // has no scene character. The w is cleared so that the vector is a pure direction.
        zuFVec dir = sc ? sc->mat.v[2] : zuFVec{0.0f, 0.0f, 1.0f, 0.0f};
        dir.w = 0.0f;
        EfctControlWorkStartBashiMark(-1, armsNo, &p, &dir, 0);
    });
}

void EMCSetHitTarget(EfctHeader* thisEfct, EfctHeader* targetEfct, float radius) {
    EfctMagicControl* mc = EfctMagicControlOf(thisEfct);
    // Written as a negated comparison so that NaN is refused along with negative radii; a radius
    // of 0 is accepted. A refused call changes neither the stored target nor the flag.
    if (!mc || !targetEfct || !(radius >= 0.0f)) return;
    mc->hitTargetEfct = targetEfct;
    mc->hitTargetRange = radius;
    // Set last, once the target and range it goes with are stored. A later call replaces both,
    // since the control holds a single target.
    thisEfct->core.flg |= EMC_FLG_HIT_CHECK;
}

// ---- battle reactions ----

namespace {

// The last-damage and recovery calls of one side: for each reaction number
// named, the character r it stands for (skipped when none) is passed to the
// battle, and then the reaction effect of that number starts.
template <typename F>
void each_reaction(EfctHeader* h, int side, int reaction, int no, F f) {
    // The walk is bounded by the registered characters of the side, not by the number of
    // reactions. A whole-side call may therefore ask for more reaction numbers than there are, and
    // the test on r drops those.
    each_registered(registered(h, side == SIDE_SOURCE ? SOURCE : TARGET), no, [&](int n) {
        const int r = EMCGetReactionCharaID(h, side, reaction, n);
        if (r < 0) return;
        // Passes both numbers' worth of information: the reaction number n, which the effect
        // starts are keyed on, and the character found through r, which the battle calls take.
        f(n, chara(h, side == SIDE_SOURCE ? SOURCE : TARGET, r));
    });
}

// The battle takes the damage and then the status change for a character before its effect starts.
// In a whole-side call this sequence is completed for one reaction before the next begins.
void last_damage(EfctHeader* h, int side, int no) {
    const int index = slg_index(h);
    each_reaction(h, side, EMC_DAMAGE, no, [&](int n, SubCharacter* sc) {
        SlgAccess_StartDamage(index, sc);
        SlgAccess_StatusChange(index, sc);
        EMCDamageEfctStart(h, side, n);
    });
}

void recover_start(EfctHeader* h, int side, int no) {
    const int index = slg_index(h);
    each_reaction(h, side, EMC_RECOVER, no, [&](int n, SubCharacter* sc) {
        SlgAccess_StartRecover(index, sc);
        SlgAccess_StatusChange(index, sc);
        EMCRecoverEfctStart(h, side, n);
    });
}

// Tells the battle alone: unlike recover_start it makes no status change call and touches no
// effect, which is why the reaction number goes unused.
void recover_end(EfctHeader* h, int side, int no) {
    const int index = slg_index(h);
    each_reaction(h, side, EMC_RECOVER, no, [&](int, SubCharacter* sc) { SlgAccess_EndRecover(index, sc); });
}

}  // namespace

void EMCSetTargetLastDamageAndDamageEfct(EfctHeader* header, int targetNo) {
    last_damage(header, SIDE_TARGET, targetNo);
}
void EMCSetSourceLastDamageAndDamageEfct(EfctHeader* header, int sourceNo) {
    last_damage(header, SIDE_SOURCE, sourceNo);
}
void EMCSetTargetRecoverStart(EfctHeader* header, int targetNo) { recover_start(header, SIDE_TARGET, targetNo); }
void EMCSetSourceRecoverStart(EfctHeader* header, int sourceNo) { recover_start(header, SIDE_SOURCE, sourceNo); }
void EMCSetTargetRecoverEnd(EfctHeader* header, int targetNo) { recover_end(header, SIDE_TARGET, targetNo); }
void EMCSetSourceRecoverEnd(EfctHeader* header, int sourceNo) { recover_end(header, SIDE_SOURCE, sourceNo); }

// Looping is switched on after the motion is set. A loop of 0 does not switch it off; it leaves
// the state that setting the motion produced.
void emcSetSlgCharaMotionMain(SubCharacter* sc, int motion_id, int interFrames, int rideOn, int toNeutral, int loop) {
    SlgAccess_SetMotion(sc, motion_id, interFrames, rideOn, toNeutral);
    if (loop) SCLoopAnimeSwitch(sc, 1);
}

// The ride-on speed is put back to 1.0 on every call, so a speed set for an earlier ride-on motion
// does not carry over to this one.
void emcSetSlgRideOnCharaMotionMain(SubCharacter* sc, int motion_id, int interFrames, int toNeutral, int loop) {
    SlgAccess_SetRideOnMotion(sc, motion_id, interFrames, toNeutral);
    if (loop) SlgAccess_SetRideOnMotionLoop(sc, 1);
    SlgAccess_SetRideOnMotionSpeed(sc, 1.0f);
}

void EMCSetSlgCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames, int rideOn,
                          int toNeutral, int loop) {
    each_kind_chara(header, target, no, DAMAGE_LIST, [&](SubCharacter* sc) {
        emcSetSlgCharaMotionMain(sc, motion_id, interFrames, rideOn, toNeutral, loop);
    });
}

void EMCSetSlgRideOnCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames,
                                int toNeutral, int loop) {
    each_kind_chara(header, target, no, DAMAGE_LIST, [&](SubCharacter* sc) {
        emcSetSlgRideOnCharaMotionMain(sc, motion_id, interFrames, toNeutral, loop);
    });
}

// This and the small functions after it take a battle index and a character already resolved. The
// EMCSet functions below do the resolving, reading the index once and then calling these for each
// selected character.
void emcSetSlgCharaSpecialMoveMain(int index, SubCharacter* sc, float time) { SlgAccess_SpecialMove(index, sc, time); }
void emcSetSlgNormalAttackMain(int index, SubCharacter* sc, int attack_count) {
    SlgAccess_NormalAttack(index, sc, attack_count);
}
void emcSetSlgAddDamageMain(int index, SubCharacter* sc) { SlgAccess_AdditionalDamage(index, sc); }
void emcSetSlgBashiTypeMain(int index, SubCharacter* sc, int bashi_type) {
    SlgAccess_SetBashiType(index, sc, bashi_type);
}
void emcSetSlgStatusChangeMain(int index, SubCharacter* sc) { SlgAccess_StatusChange(index, sc); }
int emcCheckSlgNormalAttackEndMain(int index, SubCharacter* sc) { return SlgAccess_CheckNormalAttackEnd(index, sc); }

void EMCSetSlgCharaSpecialMove(EfctHeader* header, int target, int no, float time) {
    const int index = slg_index(header);
    each_kind_chara(header, target, no, DAMAGE_LIST,
                    [&](SubCharacter* sc) { emcSetSlgCharaSpecialMoveMain(index, sc, time); });
}

void EMCSetSlgNormalAttack(EfctHeader* header, int target, int no, int attack_count) {
    const int index = slg_index(header);
    each_kind_chara(header, target, no, DAMAGE_LIST,
                    [&](SubCharacter* sc) { emcSetSlgNormalAttackMain(index, sc, attack_count); });
}

void EMCSetSlgAddDamage(EfctHeader* header, int target, int no) {
    const int index = slg_index(header);
    each_kind_chara(header, target, no, DAMAGE_LIST, [&](SubCharacter* sc) { emcSetSlgAddDamageMain(index, sc); });
}

void EMCSetSlgBashiType(EfctHeader* header, int target, int no, int bashi_type) {
    const int index = slg_index(header);
    each_kind_chara(header, target, no, DAMAGE_LIST,
                    [&](SubCharacter* sc) { emcSetSlgBashiTypeMain(index, sc, bashi_type); });
}

void EMCSetSlgStatusChange(EfctHeader* header, int target, int no) {
    const int index = slg_index(header);
    each_kind_chara(header, target, no, DAMAGE_LIST, [&](SubCharacter* sc) { emcSetSlgStatusChangeMain(index, sc); });
}

namespace {

// 1 when every selected character with a scene character reports an end
// (a character without one has nothing to wait for).
template <typename Ended>
int all_ended(EfctHeader* emc, int kind, int no, bool exact, Ended ended) {
    // For a single number the value of ended is returned as it is, so a result of 2 stays 2, while
    // the whole-kind form gives 0 or 1. Callers should test for non-zero rather than for 1.
    if (no >= 0) {
        SubCharacter* sc = kind_chara(emc, kind, no, exact);
        return sc ? ended(sc) : 1;
    }
    // Stops at the first character that has not ended. A kind with no characters runs no pass and
    // counts as ended, so a caller waiting on it is not held up.
    for (int n = 0; n < kind_count(emc, kind); n++) {
        SubCharacter* sc = kind_chara(emc, kind, n, exact);
        if (sc && !ended(sc)) return 0;
    }
    return 1;
}

}  // namespace

int EMCCheckSlgNormalAttackEnd(EfctHeader* header, int targetType, int no) {
    const int index = slg_index(header);
    return all_ended(header, targetType, no, DAMAGE_LIST,
                     [&](SubCharacter* sc) { return emcCheckSlgNormalAttackEndMain(index, sc); });
}

// Resolves with EXACT, whereas EMCCheckSlgNormalAttackEnd uses the damage list. For a recover kind
// the same number can therefore mean different characters in the two checks.
int EmcSlgCheckRideOnMotionEnd(EfctHeader* emc, int targetType, int charaNo) {
    return all_ended(emc, targetType, charaNo, EXACT,
                     [](SubCharacter* sc) { return SlgAccess_CheckRideOnMotionEnd(sc); });
}

void EmcSlgCharaAttacRideOnBoneRot(EfctHeader* emc, int targetType, int charaNo, int mode) {
    SubCharacter* sc = kind_chara(emc, targetType, charaNo, EXACT);
    SubCharacter* mount = sc ? SlgAccess_GetRideOnChara(sc) : nullptr;
    // Applies to both modes: a character without a mount is neither attached nor detached, so a
    // detach has to be made while the mount can still be found.
    if (!mount) return;
    if (mode)
        EfctCharaEffectCharaAttachChara(sc, mount, 6, 0);
    else
        EfctCharaEffectCharaAttachCharaEnd(sc);
}

void EmcSlgModelSpecifiFuncExec(EfctHeader* emc, int targetType, int charaNo, int funcNo) {
    constexpr u32 ARMS_MODEL_ID = 118;
    SubCharacter* sc = kind_chara(emc, targetType, charaNo, EXACT);
    // The function numbers 0 to 3 are passed on for this one model id only. Another model or
    // number is ignored without any report, so a new function needs this range widened as well.
    if (sc && sc->id == ARMS_MODEL_ID && funcNo >= 0 && funcNo < 4) EmcSlgModelSpecifiFuncExecMain(sc, funcNo);
}

// The number counts source characters, and a negative one calls the voice for every registered
// source that has a scene character.
void EMCSlgCallSourceCharaCommonVoice(EfctHeader* emc, int no, int sbVoiceType) {
    const int index = slg_index(emc);
    each_registered(registered(emc, SOURCE), no, [&](int n) {
        if (SubCharacter* sc = chara(emc, SOURCE, n)) SlgAccess_CallVoiceForSource(index, sc, sbVoiceType);
    });
}

void EMCSlgSetSlgCharaMat(EfctHeader* emc, int targetType, int no, int rideOn, zuMat* mat) {
    if (!mat) return;
    // The rotation is rebuilt for each character because their scales may differ, while the
    // caller's matrix is shared by all of them.
    each_kind_chara(emc, targetType, no, DAMAGE_LIST, [&](SubCharacter* sc) {
        const zuMat R = rotation_at_scale(*mat, sc->scale);
        if (rideOn) {
            if (SubCharacter* mount = SlgAccess_GetRideOnChara(sc)) {
                // The mount gets the same orientation at its own scale: with a mount at 2.0 and a
                // rider at 1.0, their rows have lengths 2.0 and 1.0. Reusing R here would resize
                // the mount to the rider's scale.
                const zuMat Rm = rotation_at_scale(*mat, mount->scale);
                SCSetRotMat(mount, &Rm);
            }
        }
        SCSetRotMat(sc, &R);
        // The translation cleared from R is applied here, unscaled. It is a copy, so the call gets
        // a pointer to a local and the caller's matrix stays intact for the next character.
        zuFVec pos = mat->v[3];
        SlgAccess_SetCharaPos(sc, rideOn, &pos);
    });
}

void EMCSlgSetSlgRideOnPosAdjustSwitch(EfctHeader* emc, int targetType, int no, int onoff) {
    each_kind_chara(emc, targetType, no, DAMAGE_LIST,
                    [&](SubCharacter* sc) { SlgAccess_SetRideOnPosAdjustSwitch(sc, onoff); });
}
