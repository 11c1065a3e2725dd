/*
 * Carries out the script instructions numbered from 0x8000 with which a magic effect drives damage
 * and recovery reactions, characters, camera, screen filters, render lists and map areas. A
 * handler is picked from the table handed out at the end; it reads its arguments from the current
 * tag, passes the work to the EMC, Efct or battle functions and calls finish to step the script
 * on. A handler that has to wait returns EFCT_RET_CONT without finishing and is entered again
 * later, so what it must remember lives in flg, tmp, waitTimer and waitTime of the effect header.
 * Those fields are shared by the waiting instructions of a script, so a wait sets them up on entry
 * and clears its flags before it finishes. Arguments have to be read before finish, because finish
 * moves the current tag.
 */
#include "src/game/efct/efct_mc_inst.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_b_map.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_bashi_mark.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_chara_state.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_kzra.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_mc_variant.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/efct_slg_camera.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/slg/slg_access.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_system.h"

namespace {

// The bare script core that runs a script without an effect around it.
constexpr int EFCT_INST_CONTROLER_CORE = 67;
// Type id of the hit-mark effect a magic control may carry as first child.
constexpr int EFCT_TYPE_BASHI_MARK = 10;
// Side numbers as side_chara takes them. Handlers turn the raw script argument into one of these
// in different ways, so check the handler before relying on a value other than 0 or 1.
constexpr int SIDE_SOURCE = 0;
constexpr int SIDE_TARGET = 1;
// One float step below the float nearest to pi; EfctMcInstWrapAngle compares against this value
// and subtracts twice it, so both must use the same constant.
constexpr float PI = 3.1415925f;
constexpr float DEG_TO_RAD = 0.01745329f;
// Stored lengths are in metres; the world is in fiftieths of them.
constexpr float WORLD_SCALE = 50.0f;
// A fade never runs in no time.
constexpr float FADE_TIME_MIN = 0.01f;
// |interval| at or below which the shortcut rows make all steps in one frame.
constexpr float SHORTCUT_INTERVAL = 0.000005f;

// Moves the script past the current instruction and passes on the return code for the script core.
// Any oi, of or ovec after this call would read the arguments of the next instruction.
int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// Arguments count from 1, since index 0 is the tag of the instruction itself. An argument the
// script did not give reads as 0.
EfctTag op(const EfctHeader* h, int n) { return EfctMcInstArg(h, n); }
int oi(const EfctHeader* h, int n) { return op(h, n).i; }
float of(const EfctHeader* h, int n) { return op(h, n).f; }
// Takes three consecutive float arguments n, n + 1 and n + 2 just as stored; a caller that wants
// world units has to multiply by WORLD_SCALE itself.
zuFVec ovec(const EfctHeader* h, int n, float w) { return zuFVec{of(h, n), of(h, n + 1), of(h, n + 2), w}; }

EfctMagicControl* mc_of(EfctHeader* h) { return EfctMagicControlOf(h); }

// Only effects with these type ids may change the screen filter or start a fade. For other ids the
// handlers skip the change but still finish, so the script runs on.
bool in_filter_set(const EfctHeader* h) {
    switch (h->core.id) {
    case 8: case 11: case 37: case 45: case 47: case 48: case 49: case 58: case 59: return true;
    default: return false;
    }
}

// Zero and negative times become 0.01, so a script that leaves the time out still gets a very
// short fade.
float fade_time(float t) { return t <= 0.0f ? FADE_TIME_MIN : t; }

// The scene character of character n of a side, null past the capacity.
SubCharacter* side_chara(EfctMagicControl* mc, int side, int n) {
    // charaControl is one array with room for sourceMaxNums sources first and the targets behind
    // them: with sourceMaxNums 4, target 2 is entry 6. The bound is the capacity, not the number
    // of characters in use, so a slot inside it may still hold a null subChara.
    if (!mc || !mc->charaControl || n < 0) return nullptr;
    if (side == SIDE_SOURCE) return n < mc->sourceMaxNums ? mc->charaControl[n].subChara : nullptr;
    if (side == SIDE_TARGET) return n < mc->targetMaxNums ? mc->charaControl[mc->sourceMaxNums + n].subChara : nullptr;
    return nullptr;
}

// ---- timed sequences ----

// N steps, the first on the frame after the instruction is reached and the
// others |interval + spread × (1 − 2r)| apart; a negative interval walks
// them backwards. Rows with the shortcut make all their steps in one frame
// when the interval is (about) 0.
template <typename Step>
int timed(EfctHeader* h, int N, bool shortcut, Step step) {
    // The caller passes N again on every call, while the number of steps already made is kept in
    // tmp. Interval and spread are arguments 2 and 3 in every instruction built on this, which
    // leaves argument 1 to the caller.
    EfctHeaderCore& c = h->core;
    const float interval = of(h, 2);
    const float spread = of(h, 3);
    // The first call only prepares the wait. With waitTime 0 the next call passes the timer test
    // at once, which puts the first step on the following frame whatever the interval is. Without
    // anything to step over, the instruction finishes here and no flag is left behind.
    if (!(c.flg & EFCT_FLG_WAIT)) {
        if (N <= 0) return finish(h);
        c.flg |= EFCT_FLG_WAIT;
        // The direction is fixed once, from the sign of the interval; later only its size matters.
        if (interval < 0.0f) c.flg |= EMC_FLG_REVERSE;
        c.waitTimer = 0.0f;
        c.waitTime = 0.0f;
        c.tmp = 0;
        return EFCT_RET_CONT;
    }
    // The timer restarts from 0 after a step and the overshoot is dropped, so a call makes one
    // step at most. With an interval of 0.25 and a realTime of 0.1 the steps come 0.3 apart, not
    // 0.25.
    c.waitTimer += c.realTime;
    if (c.waitTimer < c.waitTime) return EFCT_RET_CONT;
    // Walking backwards with N = 4, tmp 0, 1, 2, 3 gives the indices 3, 2, 1, 0.
    step((c.flg & EMC_FLG_REVERSE) ? N - 1 - c.tmp : c.tmp);
    if (c.tmp + 1 < N) {
        c.tmp++;
        c.waitTimer = 0.0f;
        // The divisor is 2 to the power of 24, one more than the bound given to Rand, which keeps
        // r below 1. With interval 0.5 and spread 0.2, r = 0 gives a wait of 0.7, r = 0.5 gives
        // 0.5 and r = 0.75 gives 0.4. An interval of -0.5 leads to waits in the same range because
        // of fabs.
        const float r = static_cast<float>(Rand(0xFFFFFF)) * (1.0f / 16777216.0f);
        c.waitTime = std::fabs(interval + spread * (1.0f - 2.0f * r));
        // EFCT_RET_END lets the same instruction run again within this frame. A spread still
        // counts then: the repeated call compares the timer with the new waitTime and goes back to
        // waiting if that is longer.
        return shortcut && std::fabs(interval) <= SHORTCUT_INTERVAL ? EFCT_RET_END : EFCT_RET_CONT;
    }
    // Both flags must be gone before the script moves on; otherwise the next waiting instruction
    // would skip its own setup and go on with the old tmp and timer, perhaps in reverse.
    c.flg &= ~(u32{EFCT_FLG_WAIT} | EMC_FLG_REVERSE);
    return finish(h);
}

// Lets the calls to timed read as SHORTCUT or !SHORTCUT in place of a bare true or false.
constexpr bool SHORTCUT = true;

// Walks all targets, not just the damaged ones. For each it starts the damage in the battle,
// applies the status change, starts the reaction effect and, if argument 1 is not 0, the look.
int all_target_l_damage_by_time(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    const int look = oi(h, 1);
    // Without the shortcut even an interval of 0 makes one step per frame: five targets take five
    // frames after the one that sets up the wait.
    return timed(h, mc->targetNums, !SHORTCUT, [&](int i) {
        SubCharacter* sc = side_chara(mc, SIDE_TARGET, i);
        SlgAccess_StartDamage(mc->slg_index, sc);
        SlgAccess_StatusChange(mc->slg_index, sc);
        // Target i's own reaction effect: its number among the damaged ones.
        EMCDamageEfctStart(h, SIDE_TARGET, EMCGetReactionNoOfChara(h, SIDE_TARGET, EMC_DAMAGE, i));
        if (look) EMCLookStart(h, SIDE_TARGET, i);
    });
}

// Starts the reaction effects alone and leaves the battle untouched. N counts the damaged
// characters of the side, so i is already the reaction number and needs no lookup through
// EMCGetReactionNoOfChara.
int start_damage_efct(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    // Here 0 is the source side and any other value the target side.
    const int side = oi(h, 1) == 0 ? SIDE_SOURCE : SIDE_TARGET;
    return timed(h, side == SIDE_SOURCE ? mc->sourceDamageNums : mc->targetDamageNums, SHORTCUT,
                 [&](int i) { EMCDamageEfctStart(h, side, i); });
}

// The recovery counterpart of start_damage_efct: i runs over the recovering characters of the side
// and is used directly as the reaction number.
int start_recover_efct(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    const int side = oi(h, 1) == 0 ? SIDE_SOURCE : SIDE_TARGET;
    return timed(h, side == SIDE_SOURCE ? mc->sourceRecoverNums : mc->targetRecoverNums, SHORTCUT,
                 [&](int i) { EMCRecoverEfctStart(h, side, i); });
}

int all_target_recover_by_time(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    const int look = oi(h, 1);
    // Unlike the damage version this has the shortcut, so with interval and spread 0 all targets
    // start to recover in the same frame.
    return timed(h, mc->targetNums, SHORTCUT, [&](int i) {
        SubCharacter* sc = side_chara(mc, SIDE_TARGET, i);
        SlgAccess_StartRecover(mc->slg_index, sc);
        SlgAccess_StatusChange(mc->slg_index, sc);
        // i counts targets while EMCRecoverEfctStart wants the number among the recovering ones,
        // hence the translation.
        EMCRecoverEfctStart(h, SIDE_TARGET, EMCGetReactionNoOfChara(h, SIDE_TARGET, EMC_RECOVER, i));
        if (look) EMCLookStart(h, SIDE_TARGET, i);
    });
}

// Closes the recovery that all_target_recover_by_time opens in the battle, target by target with
// the same timing rules. It starts no reaction effect, so no reaction number is looked up.
int all_target_recover_end_by_time(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    const int look = oi(h, 1);
    return timed(h, mc->targetNums, SHORTCUT, [&](int i) {
        SlgAccess_EndRecover(mc->slg_index, side_chara(mc, SIDE_TARGET, i));
        if (look) EMCLookStart(h, SIDE_TARGET, i);
    });
}

// Waits while some reaction effect of the side has not ended.
int wait_reactions(EfctHeader* h, int side, int (*ended)(EfctHeader*, int, int)) {
    // Nothing is remembered between frames: the check starts again from character 0 on each call,
    // and the script goes on in the first frame in which all have ended. Without a magic control
    // the count is 0 and the wait is over at once.
    EfctMagicControl* mc = mc_of(h);
    const int nums = !mc ? 0 : side == SIDE_SOURCE ? mc->sourceNums : mc->targetNums;
    for (int i = 0; i < nums; i++)
        if (!ended(h, side, i)) return EFCT_RET_CONT;
    return finish(h);
}

// ---- reactions and the battle ----

int no_effect(EfctHeader* h) { return finish(h); }

// Makes a table handler out of a function that takes the header and one number. F is a template
// parameter because the table holds plain function pointers, which leave no place to carry F along
// at run time.
template <void (*F)(EfctHeader*, int)>
int number_op(EfctHeader* h) {
    if (mc_of(h)) F(h, oi(h, 1));
    return finish(h);
}

// The result of finish is dropped on purpose of the flow: the script has moved on, but
// EFCT_RET_CONT holds the next instruction back until a later frame, with the flag already set.
int chara_lock_end_flg_set(EfctHeader* h) {
    h->core.flg |= EMC_FLG_CHARA_LOCK_END;
    finish(h);
    return EFCT_RET_CONT;
}

int set_hit_target_child(EfctHeader* h) {
    const int child = oi(h, 1);
    // The length in argument 2 is in metres, so 1.5 is passed on as 75. A negative child number
    // leaves the hit target as it is.
    if (child >= 0 && mc_of(h)) EMCSetHitTarget(h, EfctBasicGetChildByNo(h, child), of(h, 2) * WORLD_SCALE);
    return finish(h);
}

int damage_hit_target_rest(EfctHeader* h) {
    EfctMagicControlDamageHitEfctTargetRest(h);
    return finish(h);
}

int set_slg_target_damage_nums(EfctHeader* h) {
    EMCSlgSetTargetDamageNums(h, oi(h, 1));
    return finish(h);
}

// ---- flow ----

int wait_next_step(EfctHeader* h) {
    // The flag is used up by the wait it releases, so one signal passes one wait. A signal that
    // came before the script got here counts too and lets it through without a pause.
    if (!(h->core.flg & EMC_FLG_NEXT_STEP)) return EFCT_RET_CONT;
    h->core.flg &= ~EMC_FLG_NEXT_STEP;
    return finish(h);
}

// Skips forward to the next jump point when EMC_FLG_JUMP is set; without the flag it is passed
// over like an instruction without effect. The instructions in between are stepped over and not
// run, so nothing they would have started or waited for takes place.
int jump_set(EfctHeader* h) {
    EfctHeaderCore& c = h->core;
    if (c.id == EFCT_INST_CONTROLER_CORE || !(c.flg & EMC_FLG_JUMP)) return finish(h);
    // Cleared before the scan so that one request makes one jump; a later jump instruction in the
    // same script runs on normally unless the flag is set again.
    c.flg &= ~EMC_FLG_JUMP;
    // A script made usable ends in its End or Loop instruction, where the
    // scan stops at the latest.
    while (c.currentTag) {
        // The current tag is still the jump instruction on the first round, so the scan steps
        // first and looks at the id afterwards.
        finish(h);
        const u16 id = c.currentTag->inst.instID;
        if (id == EFCT_MC_JUMP_POINT) return finish(h);
        // The tag found here is left unfinished, so the script core meets the closing instruction
        // itself and handles it as usual.
        if (id < 2 || id == 0xFFFF) return EFCT_RET_END;
    }
    return EFCT_RET_END;
}

// Brings camera, ambient, map light and blur back over the given time and notes when that will be
// over. Returning EFCT_RET_END lets the script go on in this frame while the transitions still
// run.
int reset_inst_effect(EfctHeader* h) {
    const float time = of(h, 1);
    // The camera is handed back only when the enable count is exactly 1. With 0 or 2 it is left
    // alone, while the other resets below still take place.
    if (EfctBasicControlWorkGetCameraEnableCount() == 1) {
        EfctBasicCameraTransitionSystemAngle(time);
        EfctBasicCameraTransitionSystemCamera(time);
        EfctBasicCameraTransitionSystemLookAt(time);
        EfctBasicCameraTransitionSystemRoll(time);
    }
    EfctAmbientChangeReset(time);
    EfctMapLightChangeReset(time);
    EfctFilterSetFakeBlur(0.0f, time);
    finish(h);
    // end_magic compares this moment with the effect time. A reset over 0.5 reached at time 3.0
    // gives 3.5, which is how the later instruction knows that the transitions are over.
    if (EfctMagicControl* mc = mc_of(h)) mc->endTime = h->core.time + time;
    return EFCT_RET_END;
}

// Holds the script for the time in argument 1 and then shuts the effect's display down. The
// character lock may end earlier than the wait: its flag goes up as soon as the endTime left by
// reset_inst_effect is reached, or at the latest when the wait is done.
int end_magic(EfctHeader* h) {
    EfctHeaderCore& c = h->core;
    if (!(c.flg & EFCT_FLG_WAIT)) {
        c.flg |= EFCT_FLG_WAIT;
        c.waitTime = of(h, 1);
        c.waitTimer = 0.0f;
        // Asks to be run again in this frame, so unlike the steps in timed the wait starts
        // counting at once.
        return EFCT_RET_END;
    }
    c.waitTimer += c.realTime;
    const bool done = c.waitTime <= c.waitTimer;
    const EfctMagicControl* mc = mc_of(h);
    const float endTime = mc ? mc->endTime : 0.0f;
    // Suppose endTime is 3.5 and the instruction is reached at time 3.2 with a wait of 1.0. If
    // both clocks run alike, the flag is set from 3.5 on, while the script finishes at about 4.2.
    if (endTime <= c.time || done) c.flg |= EMC_FLG_CHARA_LOCK_END;
    if (!done) return EFCT_RET_CONT;
    // Done only once the wait is over, so the children stay as they are during the time in which
    // the characters may already be unlocked.
    EfctBasicSetAllChildFlg(h, EFCT_FLG_VISIBLE, 0);
    c.flg &= ~EFCT_FLG_WAIT;
    EfctSlgCameraAllParamClear();
    return finish(h);
}

int child_set_inst(EfctHeader* h) {
    EMCSetInstToChildMC(h, oi(h, 1), oi(h, 2), oi(h, 3));
    return finish(h);
}

int child_add_chara(EfctHeader* h) {
    EMCAddBtlCharaIDToChildMC(h, oi(h, 1), oi(h, 2));
    return finish(h);
}

// ---- screen, camera and map ----

int set_blur(EfctHeader* h) {
    EfctFilterSetFakeBlur(of(h, 1), of(h, 2));
    return finish(h);
}

int set_color_filter(EfctHeader* h) {
    if (in_filter_set(h)) {
        const float color[4] = {of(h, 1), of(h, 2), of(h, 3), of(h, 4)};
        // The fourth argument goes into both arrays, while the first three alpha components are
        // fixed at 0. The time follows as argument 5.
        const float alpha[4] = {0.0f, 0.0f, 0.0f, of(h, 4)};
        EfctFilterSetColorFilter(color, alpha, of(h, 5));
    }
    return finish(h);
}

// One (start, end) pair per channel; the fourth components are not given
// and go as 0.
int set_coloralpha_filter(EfctHeader* h) {
    if (in_filter_set(h)) {
        // The arguments 0.2, 0.8, 0.1, 0.5, 0, 1 are split into color {0.2, 0.1, 0, 0} and alpha
        // {0.8, 0.5, 1, 0}.
        const float color[4] = {of(h, 1), of(h, 3), of(h, 5), 0.0f};
        const float alpha[4] = {of(h, 2), of(h, 4), of(h, 6), 0.0f};
        EfctFilterSetColorFilter(color, alpha, of(h, 7));
    }
    return finish(h);
}

int set_fade_in(EfctHeader* h) {
    if (in_filter_set(h)) zuGraphicFadeinTime(fade_time(of(h, 1)));
    return finish(h);
}

int set_fade_out(EfctHeader* h) {
    // The three integers come first in the script and the time last, the reverse of the order in
    // which the fade function takes them.
    if (in_filter_set(h)) zuGraphicFadeoutTime(fade_time(of(h, 4)), 0, oi(h, 1), oi(h, 2), oi(h, 3));
    return finish(h);
}

int set_cross_fade(EfctHeader* h) {
    if (in_filter_set(h)) zuGraphicCrossFadeTime(fade_time(of(h, 1)));
    return finish(h);
}

int set_fix_fade(EfctHeader* h) {
    if (in_filter_set(h)) zuGraphicFixFadeTime(fade_time(of(h, 1)));
    return finish(h);
}

// Aims the damage camera of a unite attack at a choice of source characters. Effects of another
// type pass over the instruction.
int unite_camera_set(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc || h->core.id != EFCT_TYPE_UNITE_ATTACK) return finish(h);
    int table[256];
    int nums = 0;
    // With three sources, -1 fills the table with 0, 1, 2, while 2 gives just the entry 2. Any
    // other number, such as 5, leaves the table empty, and the camera call is still made with a
    // count of 0.
    const int which = oi(h, 1);
    if (which == -1)
        for (; nums < mc->sourceNums; nums++) table[nums] = nums;
    else if (which >= 0 && which <= 3)
        table[nums++] = which;
    // Both offsets are handed over as stored. Only the angle, from degrees to radians, and the two
    // lengths in arguments 3 and 4 are converted below: 90 becomes about 1.57 and 2 becomes 100.
    const zuFVec camOffset = ovec(h, 5, 0.0f);
    const zuFVec atOffset = ovec(h, 8, 0.0f);
    EfctUniteAttackTargetDamageCamera(h, table, nums, of(h, 2) * PI / 180.0f, of(h, 3) * WORLD_SCALE,
                                      of(h, 4) * WORLD_SCALE, &camOffset, &atOffset);
    return finish(h);
}

int set_maplight_intensity(EfctHeader* h) {
    if (h->core.id == EFCT_TYPE_MAP) gMapLightSetGlobalIntensity(of(h, 1));
    return finish(h);
}

int bmap_swing(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    // Without a magic control the swing is still started, with -1 as the id and no targets.
    EfctBMapSwing(of(h, 1), of(h, 2), of(h, 3), mc ? mc->ecdID : -1, mc ? mc->targetNums : 0);
    return finish(h);
}

int bmap_set_swing_offset(EfctHeader* h) {
    // The centre is stored in metres and scaled here, so (1, 0, 2) becomes (50, 0, 100).
    const zuFVec centre = {of(h, 1) * WORLD_SCALE, of(h, 2) * WORLD_SCALE, of(h, 3) * WORLD_SCALE, 0.0f};
    EfctBMapSwingSetCenterPos(&centre);
    return finish(h);
}

// ---- characters ----

int all_chara_disp(EfctHeader* h, float alpha) {
    // Here only 1 means the targets and any other value the sources, while start_damage_efct and
    // its like take only 0 as the sources. A side of 2 would therefore pick opposite sides in the
    // two groups.
    if (oi(h, 1) == 1)
        EMCAllTargetFade(h, alpha, of(h, 2));
    else
        EMCAllSourceFade(h, alpha, of(h, 2));
    return finish(h);
}
int all_chara_disp_off(EfctHeader* h) { return all_chara_disp(h, 0.0f); }
int all_chara_disp_reset(EfctHeader* h) { return all_chara_disp(h, 1.0f); }

// Fades one character, whose number is argument 2, so the time moves to argument 3. The side is
// read as in all_chara_disp.
int chara_disp(EfctHeader* h, float alpha) {
    if (oi(h, 1) == 1)
        EMCTargetFade(h, oi(h, 2), alpha, of(h, 3));
    else
        EMCSourceFade(h, oi(h, 2), alpha, of(h, 3));
    return finish(h);
}
int chara_disp_off(EfctHeader* h) { return chara_disp(h, 0.0f); }
int chara_disp_reset(EfctHeader* h) { return chara_disp(h, 1.0f); }

// Takes the side as 1 for targets and anything else for sources, with the fade time in argument 2.
// Which characters count as the others is decided in the EMC functions; all_other_chara_disp_reset
// is the way back.
int all_other_chara_disp_off(EfctHeader* h) {
    if (oi(h, 1) == 1)
        EMCAllOtherTargetFadeOut(h, of(h, 2));
    else
        EMCAllOtherSourceFadeOut(h, of(h, 2));
    return finish(h);
}

int all_other_chara_disp_reset(EfctHeader* h) {
    if (oi(h, 1) == 1)
        EMCAllOtherTargetFadeIn(h, of(h, 2));
    else
        EMCAllOtherSourceFadeIn(h, of(h, 2));
    return finish(h);
}

int set_chara_anime_speed(EfctHeader* h) {
    EMCSetAnimeSpeed(h, oi(h, 1), oi(h, 2), of(h, 3));
    return finish(h);
}

}  // namespace

// Shared reader behind op, oi, of and ovec. An instruction with dataNums 2 answers n = 1 and n = 2
// from the script and n = 3 with zero bits, which read as 0 and as 0.0. Scripts may thus leave out
// trailing arguments, but the header must have a current tag.
EfctTag EfctMcInstArg(const EfctHeader* thisEfct, int n) {
    const EfctTag* t = thisEfct->core.currentTag;
    EfctTag zero;
    zero.u_i = 0;
    return n <= t->inst.dataNums ? t[n] : zero;
}

// Turns degrees into radians between -PI and PI. For example, 270 becomes 4.71 and then -1.57,
// while -450 becomes -7.85, is cut to -1.57 by fmod and needs no further step.
float EfctMcInstWrapAngle(float degrees) {
    // Infinity and NaN become 0 here, since fmod would turn either of them into NaN and that would
    // reach the character's rotation.
    if (!std::isfinite(degrees)) return 0.0f;
    // fmodf: adding 2π step by step never ends for an angle so large that a
    // step no longer changes it.
    float a = std::fmod(degrees * DEG_TO_RAD, 2.0f * PI);
    // After fmod the size of the angle is below a full turn, so a single correction by 2 PI is
    // enough.
    if (a > PI)
        a -= 2.0f * PI;
    else if (a < -PI)
        a += 2.0f * PI;
    return a;
}

namespace {

int chara_rotate(EfctHeader* h) {
    if (SubCharacter* sc = EMCGetKindSubChara(h, oi(h, 1), oi(h, 2))) {
        // Arguments 3 to 5 are angles in degrees; the time follows as argument 6. If the character
        // is not found nothing is turned, but the script still moves on.
        const zuFVec rot = {EfctMcInstWrapAngle(of(h, 3)), EfctMcInstWrapAngle(of(h, 4)), EfctMcInstWrapAngle(of(h, 5)),
                            0.0f};
        EfctCharaEffectCharaRotate(sc, -1, -1, -1, &rot, of(h, 6));
    }
    return finish(h);
}

int chara_rotate_to_chara(EfctHeader* h) {
    EMCCharaRotateToChara(h, oi(h, 1), oi(h, 2), oi(h, 3), oi(h, 4), oi(h, 5), oi(h, 6), of(h, 7));
    return finish(h);
}

int chara_rotate_reset(EfctHeader* h) {
    EMCCharaResetRotate(h, oi(h, 1), oi(h, 2), of(h, 3));
    return finish(h);
}

int chara_rotate_to_chara_center(EfctHeader* h) {
    EMCCharaRotateToCharaCenter(h, oi(h, 1), oi(h, 2), oi(h, 3), oi(h, 4), oi(h, 5), of(h, 6));
    return finish(h);
}

// Waits while any examined character still plays a motion that does not loop.
int wait_motion_end(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc || !mc->charaControl) return finish(h);
    const int side = oi(h, 1) == 0 ? SIDE_SOURCE : SIDE_TARGET;
    const int no = oi(h, 2);
    const int capacity = side == SIDE_SOURCE ? mc->sourceMaxNums : mc->targetMaxNums;
    // A negative number examines all characters in use on the side, any other number just that
    // one. With three sources, -1 checks 0 to 2. A number at or past the capacity checks nobody,
    // so the script goes on at once and does not wait for a character that has no slot.
    const int first = no < 0 ? 0 : no;
    const int last = no < 0 ? (side == SIDE_SOURCE ? mc->sourceNums : mc->targetNums) - 1 : no;
    for (int n = first; n <= last && n < capacity; n++)
        if (EMCSlgCheckAnimMotion(h, EfctCharaSideToBtlCharaSide(oi(h, 1)), n)) return EFCT_RET_CONT;
    return finish(h);
}

int set_slg_chara_motion(EfctHeader* h) {
    EMCSetSlgCharaMotion(h, oi(h, 1), oi(h, 2), oi(h, 3), oi(h, 4), oi(h, 5), oi(h, 6), 0);
    return finish(h);
}

int move_slg_chara(EfctHeader* h) {
    EMCSetSlgCharaSpecialMove(h, oi(h, 1), oi(h, 2), of(h, 3));
    return finish(h);
}

int slg_normal_attack(EfctHeader* h) {
    EMCSetSlgNormalAttack(h, oi(h, 1), oi(h, 2), oi(h, 3));
    return finish(h);
}

int slg_add_damage(EfctHeader* h) {
    EMCSetSlgAddDamage(h, oi(h, 1), oi(h, 2));
    return finish(h);
}

int slg_set_bashi_type(EfctHeader* h) {
    EMCSetSlgBashiType(h, oi(h, 1), oi(h, 2), oi(h, 3));
    return finish(h);
}

int slg_status_change(EfctHeader* h) {
    EMCSetSlgStatusChange(h, oi(h, 1), oi(h, 2));
    return finish(h);
}

// Only a rune work of the battle ever ends a normal attack: a magic control
// the battle did not start has none, and would wait for ever.
int wait_slg_normal_attack_end(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    // The test for a negative index is needed besides the bit test: a value like -1 has all its
    // bits set and would pass as an index of the battle.
    if (!mc || mc->slg_index < 0 || !(mc->slg_index & SLG_ACCESS_INDEX_BIT)) return finish(h);
    if (!EMCCheckSlgNormalAttackEnd(h, oi(h, 1), oi(h, 2))) return EFCT_RET_CONT;
    return finish(h);
}

int exec_chara_specific_func(EfctHeader* h) {
    EmcSlgModelSpecifiFuncExec(h, oi(h, 1), oi(h, 2), oi(h, 3));
    return finish(h);
}

int kzra_swallow(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    // The first source character does the swallowing. All targets are started in the same frame
    // with the same float argument, and the instruction does not wait for them.
    SubCharacter* kzra = side_chara(mc, SIDE_SOURCE, 0);
    for (int i = 0; i < mc->targetNums; i++) EfctKZRAStartSwallow(kzra, side_chara(mc, SIDE_TARGET, i), of(h, 1));
    return finish(h);
}

int kzra_spit(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    SubCharacter* kzra = side_chara(mc, SIDE_SOURCE, 0);
    for (int i = 0; i < mc->targetNums; i++) EfctKZRAStartSpit(kzra, side_chara(mc, SIDE_TARGET, i), -1, 0, of(h, 1));
    return finish(h);
}

// Only 0 stops the status effects; any other argument starts them again.
int disp_all_status_effect(EfctHeader* h) {
    if (oi(h, 1) == 0)
        EfctControlWorkStopAllStatusEfct();
    else
        EfctControlWorkRestartAllStatusEfct();
    return finish(h);
}

// ---- effects, marks and render lists ----

// Side 0 sources, 1 targets; any other side, a number past the capacity or a
// character without scene character is no character.
SubCharacter* add_efct_chara(EfctHeader* h) {
    const int side = oi(h, 1);
    return side == SIDE_SOURCE || side == SIDE_TARGET ? side_chara(mc_of(h), side, oi(h, 2)) : nullptr;
}

int start_add_damage(EfctHeader* h) {
    if (mc_of(h)) {
        SubCharacter* sc = add_efct_chara(h);
        // Without a character the effect is still added, with null for both character and
        // position. The test keeps the address of pos from being taken through a null pointer.
        EfctControlWorkAddEfctStartAnim(EfctControlWorkAddAddEfct(0, 0, sc, sc ? &sc->pos : nullptr, oi(h, 3)), 1);
    }
    return finish(h);
}

int end_add_efct(EfctHeader* h) {
    if (mc_of(h)) EfctControlWorkAddEfctDelEfctBySubCharacter(add_efct_chara(h));
    return finish(h);
}

int start_aura_damage(EfctHeader* h) {
    // The aura goes through its own list of the control work, so end_aura_efct, not end_add_efct,
    // is the instruction that removes it again.
    if (mc_of(h)) EfctControlWorkAuraEfctStartAnim(EfctControlWorkAddAuraEfct(add_efct_chara(h), oi(h, 3)));
    return finish(h);
}

int end_aura_efct(EfctHeader* h) {
    if (mc_of(h)) EfctControlWorkAuraEfctDelEfctBySubCharacter(add_efct_chara(h));
    return finish(h);
}

// v (w 0) turned by the upper 3×3 part of m.
zuFVec turn(const zuMat& m, const zuFVec& v) {
    // The vector is multiplied as a row from the left, so row 0 of m is where the x axis ends up:
    // (1, 0, 0) gives m[0][0], m[0][1], m[0][2]. The fourth row, the translation, is left out
    // because directions and offsets must not be moved.
    return zuFVec{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], 0.0f};
}

// Places the whole effect at a bone of the first character of the side and then starts its
// children there. Argument 3 names the bone, 4 to 6 give the offset and 7 to 9 the direction;
// argument 1 is not read.
int start_bashi_mark(EfctHeader* h) {
    EfctMagicControl* mc = mc_of(h);
    if (!mc) return finish(h);
    const int side = oi(h, 2) == 0 ? SIDE_SOURCE : SIDE_TARGET;
    zuFVec pos;
    const int found = side == SIDE_SOURCE ? EMCGetSourceCharaBonePos(h, 0, oi(h, 3), &pos)
                                          : EMCGetTargetCharaBonePos(h, 0, oi(h, 3), &pos);
    // If the bone position cannot be had, pos may hold nothing useful, so the effect is neither
    // moved nor are its children started.
    if (!found) return finish(h);
    zuFVec offset = ovec(h, 4, 0.0f);
    zuFVec dir = ovec(h, 7, 0.0f);
    if (SubCharacter* sc = side_chara(mc, side, 0)) {
        // Offset and direction are stored along the character's own axes and turned with it.
        // Without a scene character they are used as they are, along the world axes.
        offset = turn(sc->mat, offset);
        dir = turn(sc->mat, dir);
    }
    pos = zuFVec{pos.x + offset.x, pos.y + offset.y, pos.z + offset.z, pos.w};
    // Both times are 0, so the effect is in place and turned before the loop below sets the
    // children going.
    EfctBasicMoveByTime(h, &pos, 0.0f);
    EfctBasicRotateByTime(h, &dir, 0.0f);
    for (int i = 0; i < h->core.childNums; i++)
        if (EfctHeader* child = EfctBasicGetChildByNo(h, i)) EfctBasicSetInstByNo(child, 0);
    return finish(h);
}

int start_bashi_mark_by_efctpos(EfctHeader* h) {
    EfctHeader* child = mc_of(h) ? h->child : nullptr;
    // The child is cast to EfctBashiMarkWork below, which is valid only for this type, so the id
    // has to be checked first. Only the first child is looked at.
    if (child && child->core.id == EFCT_TYPE_BASHI_MARK) {
        zuFVec pos;
        EfctBasicGetWorldPos(h, &pos);
        // Starts from the effect's own world position. Unlike in start_bashi_mark, offset and
        // direction are not turned by any character's matrix.
        const zuFVec offset = ovec(h, 2, 0.0f);
        pos = zuFVec{pos.x + offset.x, pos.y + offset.y, pos.z + offset.z, pos.w};
        const zuFVec dir = ovec(h, 5, 0.0f);
        EfctBashiMarkWorkStartBashiMark(reinterpret_cast<EfctBashiMarkWork*>(child), -1, -1, &pos, &dir, 0);
    }
    return finish(h);
}

int start_unite_bashi_mark(EfctHeader* h) {
    if (mc_of(h)) {
        // This offset is passed with w = 1, in contrast to the other offsets in these handlers,
        // which have w = 0.
        const zuFVec offset = ovec(h, 4, 1.0f);
        EMCStartBashi(h, oi(h, 1), oi(h, 2), oi(h, 3), &offset);
    }
    return finish(h);
}

int set_evefct_offsetpos(EfctHeader* h) {
    // The offset is written to the magic control that owns this effect, not to the effect itself,
    // so it works from a script running inside an owned effect.
    if (EfctMagicControl* owner = EfctMagicControlOf(h->magicControl))
        owner->offsetPos = ovec(h, 1, 0.0f);
    return finish(h);
}

// The effect in one of the render lists (which keep its node in the
// header), placed anew at the priority.
int render_list(EfctHeader* h, void* (*add)(EfctHeader*, int), void (*del)(EfctHeader*)) {
    if (!mc_of(h)) return finish(h);
    h->core.flg |= EFCT_FLG_RENDER_HOOK;
    // Removed first, because the header holds the node for the list and adding it a second time
    // would tangle the links. Running the instruction again with another number thus simply
    // changes the priority.
    del(h);
    add(h, oi(h, 1));
    return finish(h);
}

int pre_shadow_render(EfctHeader* h) { return render_list(h, EfctPreShadowRenderAdd, EfctPreShadowRenderDel); }
int after_sea_render(EfctHeader* h) { return render_list(h, EfctAfterSeaRenderAdd, EfctAfterSeaRenderDel); }
int after_3d_render(EfctHeader* h) { return render_list(h, EfctAfter3DRenderAdd, EfctAfter3DRenderDel); }

// Hooks the effect to the character the map scene draws semi-transparently
// at its position + offset.
int semitrans_render(EfctHeader* h, void* EfctHeader::*slot, void (*clear)(void*),
                     void (*hook)(EfctHeader*, SubCharacter*)) {
    if (!mc_of(h)) return finish(h);
    zuFVec pos;
    EfctBasicGetWorldPos(h, &pos);
    const zuFVec offset = ovec(h, 1, 0.0f);
    pos = zuFVec{pos.x + offset.x, pos.y + offset.y, pos.z + offset.z, pos.w};
    // The search comes before any change: if no character is found, the effect keeps its render
    // flag and the hook it had from an earlier instruction.
    SubCharacter* sc = gMapSceneGetAutoSemiTransSubCharacter(&pos);
    if (!sc) return finish(h);
    h->core.flg |= EFCT_FLG_RENDER_HOOK;
    // slot selects the pre or post render hook in the header. An old hook is cleared and its
    // pointer set to null before the new one is made, so the effect is not left hooked to two
    // characters through the same slot.
    if (h->*slot) {
        clear(h->*slot);
        h->*slot = nullptr;
    }
    hook(h, sc);
    return finish(h);
}

int pre_semitrans_render(EfctHeader* h) {
    // Slot, clear and hook function must belong to the same stage; mixing pre and post would clear
    // one hook and leave the other in place.
    return semitrans_render(h, &EfctHeader::charaPreRender, EfctClearCharaPreRender, EfctBasicSetSelfToCharaPreRender);
}
int post_semitrans_render(EfctHeader* h) {
    return semitrans_render(h, &EfctHeader::charaPostRender, EfctClearCharaPostRender,
                            EfctBasicSetSelfToCharaPostRender);
}

int kill_particle(EfctHeader* h) {
    // The bare script core has no effect around it, so childNums and the children must not be
    // read. This test has to stay ahead of the child access.
    if (h->core.id == EFCT_INST_CONTROLER_CORE) return finish(h);
    // A child number of 0 or more clears the particles of that child only; a negative one, such as
    // -1, clears those of all children. Numbers without a child are passed over.
    const int child = oi(h, 1);
    if (child >= 0) {
        if (EfctHeader* c = EfctBasicGetChildByNo(h, child)) EfctKillAllParticle(c);
    } else {
        for (int i = 0; i < h->core.childNums; i++)
            if (EfctHeader* c = EfctBasicGetChildByNo(h, i)) EfctKillAllParticle(c);
    }
    return finish(h);
}

int EMCInstSetMapHitCylinder(EfctHeader* h) {
    if (h->core.id == EFCT_TYPE_MAP) {
        // Starts zeroed so that fields the script does not set are 0. Position, radius and height
        // go in as stored, without WORLD_SCALE; the 0 in the call below marks the area as a
        // cylinder, as 1 marks a square.
        EfctMapHitCylinder area = {};
        area.pos = ovec(h, 1, 0.0f);
        area.radius = of(h, 4);
        area.height = of(h, 5);
        area.onoff = oi(h, 6);
        EfctMapSetMapHit(h, 0, &area);
    }
    return finish(h);
}

int EMCInstSetMapHitSquare(EfctHeader* h) {
    if (h->core.id == EFCT_TYPE_MAP) {
        EfctMapHitSquare area = {};
        area.pos = ovec(h, 1, 0.0f);
        // The script gives the full width and depth while the area keeps half of each, measured
        // from the centre: a width of 10 is stored as 5. The height is not halved.
        area.width = of(h, 4) * 0.5f;
        area.depth = of(h, 5) * 0.5f;
        area.height = of(h, 6);
        // Argument 7 is already in radians, unlike the angles of chara_rotate, and is only brought
        // into the normal range.
        area.radian = zuNormalizeRadian(of(h, 7));
        area.onoff = oi(h, 8);
        zuMat unit;
        sceVu0UnitMatrix(unit.m);
        // rotMat turns by the opposite angle and so undoes the turn of the square. The unit matrix
        // has to be filled first, as the rotation is applied on top of it.
        sceVu0RotMatrixY(area.rotMat.m, unit.m, -area.radian);
        EfctMapSetMapHit(h, 1, &area);
    }
    return finish(h);
}

int mapeffect_start(EfctHeader* h) {
    if (h->core.id == EFCT_TYPE_EVENT) EfctMapStart(oi(h, 1));
    return finish(h);
}

int mapeffect_stop(EfctHeader* h) {
    // The script names the map effect by its unique id, which is translated to the running
    // effect's number before the stop.
    if (h->core.id == EFCT_TYPE_EVENT) gMapEffectStop(gMapEffectGetEfctNoByUniqueID(oi(h, 1)), oi(h, 2));
    return finish(h);
}

// The four waits differ only in the side and in the check that is passed to wait_reactions.
int wait_target_damage_efct_end(EfctHeader* h) { return wait_reactions(h, SIDE_TARGET, EMCCheckDamageEfctEnd); }
int wait_target_recover_efct_end(EfctHeader* h) { return wait_reactions(h, SIDE_TARGET, EMCCheckRecoverEfctEnd); }
int wait_source_damage_efct_end(EfctHeader* h) { return wait_reactions(h, SIDE_SOURCE, EMCCheckDamageEfctEnd); }
int wait_source_recover_efct_end(EfctHeader* h) { return wait_reactions(h, SIDE_SOURCE, EMCCheckRecoverEfctEnd); }

// Entry n is instruction 0x8000 + n; the 89th entry closes the table.
const EfctFunc efctMagicControlFuncTable[EFCT_MAGIC_CONTROL_INST_NUMS + 1] = {
    no_effect,                                    // EFCT_MC_TARGET_DAMAGE
    no_effect,                                    // EFCT_MC_SOURCE_DAMAGE
    number_op<EMCSetTargetLastDamageAndDamageEfct>,  // EFCT_MC_TARGET_LAST_DAMAGE
    number_op<EMCSetSourceLastDamageAndDamageEfct>,  // EFCT_MC_SOURCE_LAST_DAMAGE
    number_op<EMCSetTargetRecoverStart>,          // EFCT_MC_TARGET_RECOVER
    number_op<EMCSetSourceRecoverStart>,          // EFCT_MC_SOURCE_RECOVER
    number_op<EMCSetTargetRecoverEnd>,            // EFCT_MC_TARGET_RECOVER_END
    number_op<EMCSetSourceRecoverEnd>,            // EFCT_MC_SOURCE_RECOVER_END
    no_effect,                                    // EFCT_MC_TARGET_LAST_DAMAGE_NO_MOTION
    no_effect,                                    // EFCT_MC_SOURCE_LAST_DAMAGE_NO_MOTION
    wait_next_step,                               // EFCT_MC_WAIT_NEXT_STEP
    set_blur,                                     // EFCT_MC_SET_BLUR
    set_color_filter,                             // EFCT_MC_SET_COLOR_FILTER
    set_coloralpha_filter,                        // EFCT_MC_SET_COLORALPHA_FILTER
    set_fade_in,                                  // EFCT_MC_SET_FADE_IN
    set_fade_out,                                 // EFCT_MC_SET_FADE_OUT
    set_cross_fade,                               // EFCT_MC_SET_CROSS_FADE
    set_fix_fade,                                 // EFCT_MC_SET_FIX_FADE
    start_add_damage,                             // EFCT_MC_START_ADD_DAMAGE
    end_add_efct,                                 // EFCT_MC_END_ADD_EFCT
    start_aura_damage,                            // EFCT_MC_START_AURA_DAMAGE
    end_aura_efct,                                // EFCT_MC_END_AURA_EFCT
    no_effect,                                    // EFCT_MC_MOVE_MAP_NULL
    all_target_l_damage_by_time,                  // EFCT_MC_ALL_TARGET_L_DAMAGE_BY_TIME
    chara_lock_end_flg_set,                       // EFCT_MC_CHARA_LOCK_END_FLG_SET
    start_damage_efct,                            // EFCT_MC_START_DAMAGE_EFCT
    start_recover_efct,                           // EFCT_MC_START_RECOVER_EFCT
    no_effect,                                    // EFCT_MC_SET_BTL_MOTION
    wait_motion_end,                              // EFCT_MC_WAIT_MOTION_END
    wait_target_damage_efct_end,                  // EFCT_MC_WAIT_TARGET_DAMAGE_EFCT_END
    wait_target_recover_efct_end,                 // EFCT_MC_WAIT_TARGET_RECOVER_EFCT_END
    all_target_recover_by_time,                   // EFCT_MC_ALL_TARGET_RECOVER_BY_TIME
    all_target_recover_end_by_time,               // EFCT_MC_ALL_TARGET_RECOVER_END_BY_TIME
    start_bashi_mark,                             // EFCT_MC_START_BASHI_MARK
    start_bashi_mark_by_efctpos,                  // EFCT_MC_START_BASHI_MARK_BY_EFCTPOS
    set_evefct_offsetpos,                         // EFCT_MC_SET_EVEFCT_OFFSETPOS
    no_effect,                                    // EFCT_MC_BTL_CHARA_LOCK_END
    pre_shadow_render,                            // EFCT_MC_PRE_SHADOW_RENDER
    after_sea_render,                             // EFCT_MC_AFTER_SEA_RENDER
    kill_particle,                                // EFCT_MC_KILL_PARTICLE
    jump_set,                                     // EFCT_MC_JUMP_SET
    no_effect,                                    // EFCT_MC_JUMP_POINT
    reset_inst_effect,                            // EFCT_MC_RESET_INST_EFFECT
    end_magic,                                    // EFCT_MC_END_MAGIC
    start_unite_bashi_mark,                       // EFCT_MC_START_UNITE_BASHI_MARK
    all_other_chara_disp_off,                     // EFCT_MC_ALL_OTHER_CHARA_DISP_OFF
    all_other_chara_disp_reset,                   // EFCT_MC_ALL_OTHER_CHARA_DISP_RESET
    unite_camera_set,                             // EFCT_MC_UNITE_CAMERA_SET
    all_chara_disp_off,                           // EFCT_MC_ALL_CHARA_DISP_OFF
    all_chara_disp_reset,                         // EFCT_MC_ALL_CHARA_DISP_RESET
    no_effect,                                    // EFCT_MC_EXTRA_LAST_DAMAGE
    EMCInstSetMapHitCylinder,                     // EFCT_MC_MAP_HIT_CYLINDER
    EMCInstSetMapHitSquare,                       // EFCT_MC_MAP_HIT_SQUARE
    no_effect,                                    // EFCT_MC_CHARA_PRE_RENDER_CHARAID
    no_effect,                                    // EFCT_MC_CHARA_POST_RENDER_CHARAID
    kzra_swallow,                                 // EFCT_MC_KZRA_SWALLOW
    kzra_spit,                                    // EFCT_MC_KZRA_SPIT
    set_chara_anime_speed,                        // EFCT_MC_SET_CHARA_ANIME_SPEED
    bmap_swing,                                   // EFCT_MC_BMAP_SWING
    child_set_inst,                               // EFCT_MC_CHILD_SET_INST
    child_add_chara,                              // EFCT_MC_CHILD_ADD_CHARA
    after_3d_render,                              // EFCT_MC_AFTER_3D_RENDER
    chara_disp_off,                               // EFCT_MC_CHARA_DISP_OFF
    chara_disp_reset,                             // EFCT_MC_CHARA_DISP_RESET
    bmap_set_swing_offset,                        // EFCT_MC_BMAP_SET_SWING_OFFSET
    chara_rotate,                                 // EFCT_MC_CHARA_ROTATE
    chara_rotate_to_chara,                        // EFCT_MC_CHARA_ROTATE_TO_CHARA
    chara_rotate_reset,                           // EFCT_MC_CHARA_ROTATE_RESET
    chara_rotate_to_chara_center,                 // EFCT_MC_CHARA_ROTATE_TO_CHARA_CENTER
    set_maplight_intensity,                       // EFCT_MC_SET_MAPLIGHT_INTENSITY
    pre_semitrans_render,                         // EFCT_MC_PRE_SEMITRANS_RENDER
    mapeffect_start,                              // EFCT_MC_MAPEFFECT_START
    mapeffect_stop,                               // EFCT_MC_MAPEFFECT_STOP
    set_hit_target_child,                         // EFCT_MC_SET_HIT_TARGET_CHILD
    disp_all_status_effect,                       // EFCT_MC_DISP_ALL_STATUS_EFFECT
    damage_hit_target_rest,                       // EFCT_MC_DAMAGE_HIT_TARGET_REST
    post_semitrans_render,                        // EFCT_MC_POST_SEMITRANS_RENDER
    set_slg_chara_motion,                         // EFCT_MC_SET_SLG_CHARA_MOTION
    move_slg_chara,                               // EFCT_MC_MOVE_SLG_CHARA
    slg_normal_attack,                            // EFCT_MC_SLG_NORMAL_ATTACK
    slg_add_damage,                               // EFCT_MC_SLG_ADD_DAMAGE
    slg_set_bashi_type,                           // EFCT_MC_SLG_SET_BASHI_TYPE
    slg_status_change,                            // EFCT_MC_SLG_STATUS_CHANGE
    wait_slg_normal_attack_end,                   // EFCT_MC_WAIT_SLG_NORMAL_ATTACK_END
    set_slg_target_damage_nums,                   // EFCT_MC_SET_SLG_TARGET_DAMAGE_NUMS
    exec_chara_specific_func,                     // EFCT_MC_EXEC_CHARA_SPECIFIC_FUNC
    wait_source_damage_efct_end,                  // EFCT_MC_WAIT_SOURCE_DAMAGE_EFCT_END
    wait_source_recover_efct_end,                 // EFCT_MC_WAIT_SOURCE_RECOVER_EFCT_END
    nullptr,
};

}  // namespace

// Index the table with the instruction id minus 0x8000: 0x8003 is entry 3, which handles the last
// damage of a source. The closing entry is null, so the caller has to keep the index below
// EFCT_MAGIC_CONTROL_INST_NUMS or test for null before the call.
const EfctFunc* EfctMagicControlGetEMCFuncTable() { return efctMagicControlFuncTable; }
