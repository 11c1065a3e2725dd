/*
 * Swaps the character a unit is made of and puts units on or off mounts. Most changes come as a
 * Start and an End call: Start begins the fades, warp or effect, and End, called later, makes the
 * new state final. The incoming character waits in slot 2 until it replaces the one in slot 0,
 * while slot 1 holds the mount. The Quick functions do the whole change in one call without fades.
 * The halves of a change share the unit work, mainly the three slots, change_chara_id and bRideOn,
 * so End depends on what Start left there.
 */
#include "src/game/slg/slg_unit_change.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/game/g_eye.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"

namespace {

// Slot 0 is the unit's own character or the rider, slot 1 its mount. Slot 2 holds a character on
// its way in and is cleared once that character has moved to slot 0.
constexpr int SLOT_MAIN = 0, SLOT_MOUNT = 1, SLOT_CHANGE = 2;
constexpr int EFCT_MEMBER_CHANGE = 3, EFCT_FISHMAN = 18;
constexpr int EQUIP_SET_QUICK_CHANGE = 5;
constexpr int NULL_SADDLE = 27;
constexpr u32 WARP_OUT = 1, WARP_IN = 2;
constexpr float FADE_TIME = 0.3f, WARP_TIME = 0.3f;

bool IsZero(float v) { return std::fabs(v) <= SLGUNIT_ALPHA_EPSILON; }

// Takes the ids from slots 0 and 1, so it has to run while both still hold the pair in question:
// after a mount is created, and before a mount is deleted or the rider replaced.
void RidePair(const SLGUNIT_WORK* w, int onoff) {
    SlgRide_SetRideOnFlag(w->chara[SLOT_MAIN].chara_id, w->chara[SLOT_MOUNT].chara_id, onoff);
}

// A rider gives its pair up and its mount fades out over `time`; false for a
// unit on foot.
bool LeaveMount(int unit, SLGUNIT_WORK* w, float time) {
    // bRideOn stays set here on purpose of the later End call, where DropMount tests it to find
    // the mount it must delete.
    if (!w->bRideOn) return false;
    RidePair(w, 0);
    SlgUnit_SetAlphaAnime(unit, SLOT_MOUNT, 1.0f, 0.0f, time);
    return true;
}

void DropMount(int unit, SLGUNIT_WORK* w) {
    if (!w->bRideOn) return;
    SlgUnit_CharaDelete(unit, SLOT_MOUNT);
    w->bRideOn = 0;
}

// The incoming character takes the main slot.
void BecomeMain(int unit, SLGUNIT_WORK* w) {
    // Deletes the old character, so anything still needed from it, such as its id, level, element
    // or position, must be read before this call.
    SlgUnit_CharaDelete(unit, SLOT_MAIN);
    w->chara[SLOT_MAIN] = w->chara[SLOT_CHANGE];
    // The copy above left both slots referring to the same character. Clearing slot 2 leaves slot
    // 0 as its single holder.
    std::memset(static_cast<void*>(&w->chara[SLOT_CHANGE]), 0, sizeof w->chara[SLOT_CHANGE]);
    SlgUnit_ModelLock(unit, SLOT_MAIN);
    // The status work belongs to a character id, and the id in slot 0 has just changed.
    w->status = SlgData_GetStatusWork(w->chara[SLOT_MAIN].chara_id);
}

// Writing the cell and the facing back places and turns the new characters.
void Replace(int unit) {
    SLGGRID_POS gpos;
    SlgUnit_GetPos(unit, &gpos);
    SlgUnit_SetPos(unit, &gpos);
    SlgUnit_SetDir(unit, SlgUnit_GetDir(unit));
}

void NewStatusMarks(int unit, SLGUNIT_WORK* w) {
    // Binds the marks to the character now in slot 0, so this has to follow BecomeMain. The old id
    // in status_efct_id is overwritten.
    w->status_efct_id = SlgStatusEfctWorkAdd(w->chara[SLOT_MAIN].scp);
    SlgStatus_InitEfctWork(unit);
    SlgUnit_UpdateGridStatusByUnit(unit);
}

void SetShadows(const SLGUNIT_WORK* w, int rider, int mount) {
    if (w->chara[SLOT_MAIN].scp) gSetShadowDrawFlagSCID(w->chara[SLOT_MAIN].scp, 0, rider);
    if (w->chara[SLOT_MOUNT].scp) gSetShadowDrawFlagSCID(w->chara[SLOT_MOUNT].scp, 0, mount);
}

// The mount in slot 1 at the rider's place, standing.
int CreateMount(int unit, int chara_id) {
    if (!SlgUnit_CharaCreate(unit, chara_id, SLOT_MOUNT)) return 0;
    SlgUnit_ChangeMotionForChara(unit, SLOT_MOUNT, SLG_MOTION_NEUTRAL, 0);
    zuFVec pos;
    SlgUnit_GetWorldPos(unit, SLOT_MAIN, &pos);
    SlgUnit_SetWorldPos(unit, SLOT_MOUNT, &pos);
    return 1;
}

void RideFinish(int unit) {
    SlgUnit_ChangeMotionForChara(unit, SLOT_MAIN, SLG_MOTION_NEUTRAL, 0);
    Replace(unit);
    SlgUnit_UpdateGridStatusByUnit(unit);
}

}  // namespace

void _slgunit_alphaanime_set(SLGUNIT_CHARAWORK* cwork, float base, float at, float time) {
    // With no distance to cover or no time to do it in, the final alpha is applied at once and no
    // fade starts. This also keeps the division by time below away from zero.
    if (IsZero(base - at) || IsZero(time)) {
        if (cwork->scp) SCSetAlpha(cwork->scp, at);
        return;
    }
    cwork->bAlpha = base < at ? SLGUNIT_ALPHA_UP : SLGUNIT_ALPHA_DOWN;
    cwork->alpha = base;
    cwork->at_alpha = at;
    // Signed speed per unit of time: 1.0 to 0.0 over 0.5 gives -2.0.
    cwork->vel_alpha = (at - base) / time;
}

void _slgunit_alphaanime_exec(SLGUNIT_CHARAWORK* cwork, float dt) {
    // The step is added whatever bAlpha says, so this is meant to be called while a fade runs.
    cwork->alpha += cwork->vel_alpha * dt;
    // The direction tells which side of the target counts as arrived. Fading 1.0 to 0.0 at speed
    // -2.0 with dt 0.3 gives 0.4, then -0.2, which is clamped to 0.0 and ends the fade.
    if ((cwork->bAlpha == SLGUNIT_ALPHA_UP && cwork->alpha >= cwork->at_alpha) ||
        (cwork->bAlpha == SLGUNIT_ALPHA_DOWN && cwork->alpha <= cwork->at_alpha)) {
        cwork->alpha = cwork->at_alpha;
        cwork->bAlpha = SLGUNIT_ALPHA_NONE;
    }
    // Checked after the step, so a fade without a model still runs to its end.
    if (!cwork->scp) return;
    // A character faded to zero is switched off rather than drawn with alpha 0.
    SCDisplaySwitch(cwork->scp, std::fabs(cwork->alpha) > SLGUNIT_ALPHA_EPSILON ? 1 : 0);
    SCSetAlpha(cwork->scp, cwork->alpha);
}

void SlgUnit_SetAlphaAnime(int unit_index, int chara_type, float base_alpha, float at_alpha, float time) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, chara_type);
    if (!c) return;
    _slgunit_alphaanime_set(c, base_alpha, at_alpha, time);
    // The grid effects follow character 0 alone. They are switched by the alpha aimed at, so a
    // fade-out turns them off as it begins, not when it ends.
    if (chara_type != 0) return;
    if (std::fabs(at_alpha) > SLGUNIT_ALPHA_EPSILON)
        SlgSupport_RneGridEfct(unit_index, 0);
    else
        SlgSupport_RneGridEfctAllDispOff(unit_index);
}

int SlgUnit_IsAlphaAnime(int unit_index, int chara_type) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, chara_type);
    // Returns the fade state itself, which also tells up from down; a slot without work gives 0.
    return c ? c->bAlpha : 0;
}

void _slgunit_get_ridepos(SLGUNIT_WORK* uwork, zuFVec* dest_pos) {
    SLGUNIT_CHARAWORK* mount = &uwork->chara[1];
    *dest_pos = uwork->chara[0].pos;
    if (!mount->scp) return;
    // The mount is moved to the rider's place and updated first, so that the saddle matrix read
    // below belongs to that place.
    SCSetPos(mount->scp, &uwork->chara[0].pos);
    SCUpdate(mount->scp);
    // Without a saddle node the rider keeps its own place.
    zuMat m;
    if (EfctSCGetNullMat(&m, mount->scp, NULL_SADDLE)) *dest_pos = m.v[3];
}

// ---- Member change --------------------------------------------------------------------------

void SlgUnit_UnitChangeStart(int unit_index, int chara_id) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // Kept for SlgUnit_UnitChangeEnd, which creates the character; here the old one just warps
    // out.
    w->change_chara_id = chara_id;
    zuFVec pos;
    SlgUnit_GetWorldPos(unit_index, SLOT_MAIN, &pos);
    SlgSupport_RneGridEfctAllDispOff(unit_index);
    unit_local_work->change_efct_index = SlgBtlCommonEfctStartEfct(EFCT_MEMBER_CHANGE);
    // The effect gets the unit's own position, before pos may be replaced by the saddle position
    // on the next line.
    if (w->chara[SLOT_MAIN].scp) SlgBtlCommonEfctSetWorldPos(unit_local_work->change_efct_index, &pos);
    // A rider starts its warp from the saddle, since the mount stays behind and fades.
    if (LeaveMount(unit_index, w, 0.5f)) _slgunit_get_ridepos(w, &pos);
    SlgUnit_MoveSetWorldPos(unit_index, &pos, WARP_TIME, WARP_OUT);
}

void SlgUnit_UnitChangeEnd(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // Without its new character the unit keeps the old one.
    if (!w || !SlgUnit_CharaCreate(unit_index, w->change_chara_id, SLOT_CHANGE)) return;
    // Hidden until the warp in, because the old character is still in slot 0 at this point.
    SlgUnit_DispSwitch(unit_index, SLOT_CHANGE, 0);
    DropMount(unit_index, w);
    zuFVec pos;
    // Read while the old character still exists; the new one warps in at this same place.
    SlgUnit_GetWorldPos(unit_index, SLOT_MAIN, &pos);
    BecomeMain(unit_index, w);
    SlgUnit_DataInit(unit_index);
    Replace(unit_index);
    NewStatusMarks(unit_index, w);
    // Follows Replace, which places the character by its cell; the warp then starts from the saved
    // position.
    SlgUnit_MoveSetWorldPos(unit_index, &pos, WARP_TIME, WARP_IN);
    SlgUnit_ChangeMotionForChara(unit_index, SLOT_MAIN, SLG_MOTION_ENTRY, 0);
    SlgUnit_ReserveChangeNeutralMotion(unit_index, SLOT_MAIN);
    SlgFukidashi_SetUp(unit_index);
    SlgSupport_RneGridEfct(unit_index, 0);
}

void SlgUnit_UnitCharaChangeQuick(int unit_index, int chara_id) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // The pair is released under the old rider's id and taken again further down under the new
    // one. bRideOn and the mount in slot 1 stay as they are.
    if (w->bRideOn) RidePair(w, 0);
    if (!SlgUnit_CharaCreate(unit_index, chara_id, SLOT_CHANGE)) {
        // Nothing has been swapped yet, so restoring the pair is enough to undo the attempt.
        if (w->bRideOn) RidePair(w, 1);
        return;
    }
    // The new character takes over the motion and, below, the animation frame of the old one, so
    // the pose carries on across the swap.
    SlgUnit_ChangeMotionForChara(unit_index, SLOT_CHANGE, SlgUnit_GetMotionNow(unit_index, SLOT_MAIN), 0);
    SubCharacter* old_scp = w->chara[SLOT_MAIN].scp;
    SubCharacter* new_scp = w->chara[SLOT_CHANGE].scp;
    if (old_scp && new_scp) SCSetAnimeFrame(new_scp, SCNowAnimeFrame(old_scp));
    if (new_scp) SCSetEquipment(new_scp, EQUIP_SET_QUICK_CHANGE);
    // Needs the old id from slot 0 and so has to come before BecomeMain.
    SlgData_JoinInPartyInBattle(w->chara[SLOT_MAIN].chara_id, chara_id);
    BecomeMain(unit_index, w);
    SlgUnit_DispSwitch(unit_index, SLOT_MAIN, 1);
    if (w->bRideOn) RidePair(w, 1);
    Replace(unit_index);
    // Has to go before NewStatusMarks stores a new id, or the old marks could no longer be
    // reached. A negative id means there are none.
    if (w->status_efct_id >= 0) SlgStatusEfctWorkDelete(w->status_efct_id);
    NewStatusMarks(unit_index, w);
    SlgFukidashi_SetUp(unit_index);
}

// ---- Fish-man -------------------------------------------------------------------------------

void SlgUnit_UnitChangeFishmanStart(int unit_index, int chara_id) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // A chant in progress is ended first, even if creating the new character then fails.
    if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_CHANT)) SlgUnit_SetStatus(unit_index, SLG_STATUS_CHANT, 0);
    w->change_chara_id = chara_id;
    if (!SlgUnit_CharaCreate(unit_index, chara_id, SLOT_CHANGE)) return;
    SlgUnit_DispSwitch(unit_index, SLOT_CHANGE, 0);
    w->chara[SLOT_CHANGE].bChangeMotionForce = 1;
    SlgUnit_ChangeMotionForChara(unit_index, SLOT_CHANGE, SLG_MOTION_NEUTRAL, 0);
    zuFVec pos;
    // The newcomer stands at the centre of the unit's cell, not at the old character's exact
    // position.
    SlgGrid_GetCenterWorldPos(&pos, &w->gpos);
    SlgUnit_SetWorldPos(unit_index, SLOT_CHANGE, &pos);
    // The effect is given both characters, so it starts after the new one has been created.
    const int efct = SlgBtlCommonEfctStartEfct(EFCT_FISHMAN);
    SlgBtlCommonEfctSetSourceChara(efct, w->chara[SLOT_MAIN].scp);
    SlgBtlCommonEfctSetTargetChara(efct, w->chara[SLOT_CHANGE].scp);
    LeaveMount(unit_index, w, 1.0f);
}

void SlgUnit_UnitChangeFishmanEnd(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // An empty slot 2 means the start could not create the character; the unit then stays as it
    // was.
    if (!w || !w->chara[SLOT_CHANGE].scp) return;
    // Both ids are taken now because BecomeMain deletes the old character and empties slot 2.
    const int old_id = w->chara[SLOT_MAIN].chara_id, new_id = w->chara[SLOT_CHANGE].chara_id;
    // The new character inherits the old one's level, own element and group.
    SlgData_SetPreData(new_id, SlgData_GetLevel(old_id));
    SlgData_SetHaveAttribute(new_id, SlgData_GetHaveAttribute(old_id));
    SlgData_SetGroupIndex(new_id, SlgData_GetGroupIndex(old_id));
    DropMount(unit_index, w);
    BecomeMain(unit_index, w);
    SlgUnit_DataInit(unit_index);
    Replace(unit_index);
    NewStatusMarks(unit_index, w);
    // Undoes the hiding done at the start; the character has moved from slot 2 to slot 0 since.
    SlgUnit_DispSwitch(unit_index, SLOT_MAIN, 1);
    SlgFukidashi_SetUp(unit_index);
}

// ---- Dead change ----------------------------------------------------------------------------

void SlgUnit_UnitDeadChangeStart(int unit_index, int chara_id) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    SlgUnit_DataInit(unit_index);
    w->change_chara_id = chara_id;
    if (!SlgUnit_CharaCreate(unit_index, chara_id, SLOT_CHANGE)) return;
    SLGUNIT_CHARAWORK* obj = &w->chara[SLOT_CHANGE];
    // Switched on at once, as the fade from 0.0 to 1.0 started below brings it into view.
    SlgUnit_DispSwitch(unit_index, SLOT_CHANGE, 1);
    // An object keeps its size whatever the camera distance.
    if (obj->scp) SCSetScale(obj->scp, obj->model_scale);
    zuFVec pos;
    SlgUnit_GetWorldPos(unit_index, SLOT_MAIN, &pos);
    SlgUnit_SetWorldPos(unit_index, SLOT_CHANGE, &pos);
    // The unit counts as a special object from the start of the change, while the old character
    // still fills slot 0.
    SlgUnit_ChangeUnitType(unit_index, SLGUNIT_TYPE_SPOBJ);
    SlgUnit_SetShadowColor(unit_index, 1);
    SlgUnit_SetDir(unit_index, SlgUnit_GetDir(unit_index));
    SlgUnit_SetAlphaAnime(unit_index, SLOT_CHANGE, 0.0f, 1.0f, 2.0f);
    LeaveMount(unit_index, w, 0.5f);
}

void SlgUnit_UnitDeadChangeEnd(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !w->chara[SLOT_CHANGE].scp) return;
    DropMount(unit_index, w);
    // The tasks that walk the unit or build its costs work on the move work.
    SlgTask_KillTask(w->move_task);
    // Clearing each pointer after its task or work is gone keeps later code from reaching it
    // through the unit.
    w->move_task = nullptr;
    SlgTask_KillTask(w->mcost_task);
    w->mcost_task = nullptr;
    SlgUnit_MoveWorkDestroy(w->move_work);
    w->move_work = nullptr;
    SlgAIData_UnitDelete(unit_index);
    // Saved here because BecomeMain deletes the old character; it is written to the new one after
    // SlgUnit_DataInit.
    const int attribute = SlgData_GetHaveAttribute(w->chara[SLOT_MAIN].chara_id);
    BecomeMain(unit_index, w);
    SlgUnit_DataInit(unit_index);
    SlgUnit_ChangeMotionForChara(unit_index, SLOT_MAIN, SLG_MOTION_NEUTRAL, 0);
    SlgData_SetHaveAttribute(w->chara[SLOT_MAIN].chara_id, attribute);
    SlgUnit_SetStatus(unit_index, SLG_STATUS_DEAD_CHANGED, 1);
    SlgUnit_InitSpecialObj(unit_index);
    SlgUnit_ChangeUnitMap(unit_index, 1);
}

// ---- Ride-on --------------------------------------------------------------------------------

void SlgUnit_RideStart(int unit_index, int chara_id, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (onoff) {
        if (!CreateMount(unit_index, chara_id)) return;
        // Equal start and end values take the immediate path, so the new mount is simply set to
        // alpha 0 until SlgUnit_RideEnd fades it in.
        _slgunit_alphaanime_set(&w->chara[SLOT_MOUNT], 0.0f, 0.0f, 0.0f);
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MAIN, 1.0f, 0.0f, FADE_TIME);
    } else {
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MAIN, 1.0f, 0.0f, FADE_TIME);
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MOUNT, 1.0f, 0.0f, FADE_TIME);
        // Cleared at the start of getting off, while the mount stays in slot 1 to fade out;
        // SlgUnit_RideEnd deletes it.
        w->bRideOn = 0;
    }
    // When mounting this needs the id CreateMount put into slot 1. A failed creation has returned
    // earlier, so no pair is set for it.
    RidePair(w, onoff);
}

void SlgUnit_RideEnd(int unit_index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // A mount that could not be made at the start leaves the unit on foot.
    if (onoff && !w->chara[SLOT_MOUNT].scp) return;
    if (onoff) {
        // Set at this late point when mounting, so between the two calls the unit does not yet
        // count as riding.
        w->bRideOn = 1;
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MAIN, 0.0f, 1.0f, FADE_TIME);
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MOUNT, 0.0f, 1.0f, FADE_TIME);
        // While riding, the mount's shadow is drawn and the rider's is not; getting off reverses
        // this.
        SetShadows(w, 0, 1);
    } else {
        SlgUnit_SetAlphaAnime(unit_index, SLOT_MAIN, 0.0f, 1.0f, FADE_TIME);
        SetShadows(w, 1, 0);
        // Comes after the shadow switch, which still uses the mount's model.
        SlgUnit_CharaDelete(unit_index, SLOT_MOUNT);
    }
    RideFinish(unit_index);
}

void SlgUnit_RideQuick(int unit_index, int chara_id, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (onoff) {
        // Returns before the pair or bRideOn is touched, so a failed mount leaves the unit on
        // foot.
        if (!CreateMount(unit_index, chara_id)) return;
    } else {
        w->bRideOn = 0;
    }
    // When getting off, the pair is released while slot 1 still holds the mount; the deletion
    // follows below.
    RidePair(w, onoff);
    if (onoff) {
        w->bRideOn = 1;
        SetShadows(w, 0, 1);
    } else {
        SetShadows(w, 1, 0);
        SlgUnit_CharaDelete(unit_index, SLOT_MOUNT);
    }
    // Runs after the mount has been made or deleted, so the unit is placed and turned with the
    // characters it ends up with.
    RideFinish(unit_index);
}
