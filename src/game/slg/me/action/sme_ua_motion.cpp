/*
 * Starts motions on a unit's characters and sets the equipment and shield they show. Each Init
 * turns the action's unit number into a game unit number, finds the character and motion data, and
 * hands both to StartMotionCore. The one-shot actions then ask the animation itself whether it
 * still runs, while the loops are over as soon as they have started. The stored game_unit_no and
 * the is_started flags link Init to IsEnd and Cancel, so Init must set them first.
 */
#include "src/game/slg/me/action/sme_ua_motion.h"

#include "src/game/efct/efct_control.h"
#include "src/game/g_eye.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_move.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"

namespace SME {

namespace {

bool StartMotionCore(SubCharacter* p_sc_, void* p_motion_, int frame_, float speed_, bool is_loop_) {
    // Callers may pass their lookup results straight in, as StartSP does; a missing character or
    // motion is reported as false before anything has been touched.
    if (!p_sc_ || !p_motion_) return false;
    // The loop flag goes in reversed here, 0 for a loop and 1 for a single play, while
    // SCLoopAnimeSwitch below takes 1 for a loop.
    SCJointAnime(p_sc_, p_motion_, is_loop_ ? 0 : 1, frame_);
    SCAnimeSwitch(p_sc_, 1);
    SCLoopAnimeSwitch(p_sc_, is_loop_ ? 1 : 0);
    SCSetAnimeSpeed(p_sc_, speed_);
    // The character's own effect slot follows the event motion.
    EfctControlWorkSlgCharaSpecificEfctSetEventMotion(p_sc_, p_motion_);
    return true;
}

// A motion kind the model data lacks (the data service knows kinds 0 to 111
// only) leaves the slot out.
bool StartMotion(int game_unit_no_, int chara_type_, int motion_type_, int frame_, float speed_, bool is_loop_) {
    const int id = SlgData_GetDataID(SlgUnit_GetCharaID(game_unit_no_, chara_type_), motion_type_);
    // Must come before the cast: as an unsigned number, -1 would turn into a huge entry id.
    if (id < 1) return false;
    void* motion = DarDataAddress(static_cast<u_int>(id));
    if (!motion) return false;
    SubCharacter* sc = UAChara(game_unit_no_, chara_type_);
    if (!sc) return false;
    return StartMotionCore(sc, motion, frame_, speed_, is_loop_);
}

void* GetMotionData(int model_id_, int, int motion_name_id_) {
    // Model 0 stands for no motion. The null makes StartMotionCore fail, and with it the Init of
    // the special motion.
    if (model_id_ == 0) return nullptr;
    return DarDataAddress(static_cast<u_int>(ActionCommon::GetSPMotionDarID(model_id_, motion_name_id_)));
}

bool StartSP(int game_unit_no_, int chara_type_, int model_id_, int motion_name_id_, int frame_, float speed_,
             bool is_loop_) {
    return StartMotionCore(UAChara(game_unit_no_, chara_type_),
                           GetMotionData(model_id_, chara_type_, motion_name_id_), frame_, speed_, is_loop_);
}

// A character that cannot be found counts as stopped, so an action does not wait forever for one
// that has gone.
bool Running(int game_unit_no_, int chara_type_) {
    SubCharacter* sc = UAChara(game_unit_no_, chara_type_);
    return sc && IsSCAnimeRunning(sc);
}

void ToLastFrame(int game_unit_no_, int chara_type_) {
    if (SubCharacter* sc = UAChara(game_unit_no_, chara_type_)) SCSetToLastAnimeFlame(sc);
}

}  // namespace

bool UAMotion::Init(float, float) {
    // Cleared before the unit lookup, so after a failed Init the action is neither ended nor
    // cancelable.
    is_started = 0;
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    if (game_unit_no == -1) return false;
    // Each flag records whether its slot really started. A slot that is switched off or has no
    // data does not fail Init; if neither slot started, IsEnd is true straight away.
    is_started_bchara = has_bchara && StartMotion(game_unit_no, 0, motion_type, inter_frame, spd_ratio, false);
    is_started_schara = has_schara && StartMotion(game_unit_no, 1, motion_type, inter_frame, spd_ratio, false);
    is_started = 1;
    return true;
}

bool UAMotion::IsEnd() const {
    if (!is_started) return false;
    if (is_started_bchara && Running(game_unit_no, 0)) return false;
    // Both slots must have stopped: if slot 0 is finished and slot 1 still runs, the action goes
    // on. A slot that never started is not asked, as its character may be playing something else.
    return !is_started_schara || !Running(game_unit_no, 1);
}

bool UAMotion::Cancel() {
    if (!IsCancelable()) return false;
    // Only the slots this action started jump to their last frame; the other character's animation
    // is left alone.
    if (is_started_bchara) ToLastFrame(game_unit_no, 0);
    if (is_started_schara) ToLastFrame(game_unit_no, 1);
    return true;
}

const ActionArgData* UAMotion::Arg(int i) const {
    return ActionArgAt(i, {ArgI(motion_type), ArgI(inter_frame), ArgR(spd_ratio), ArgI(has_bchara), ArgI(has_schara),
                           ArgI(is_wait_next)});
}

bool UAMotionLoop::Init(float, float) {
    is_started = 0;
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    if (game_unit_no == -1) return false;
    // The results are not kept, because a loop ends on is_started alone and has no Cancel here
    // that would need them.
    if (has_bchara) StartMotion(game_unit_no, 0, motion_type, inter_frame, spd_ratio, true);
    if (has_schara) StartMotion(game_unit_no, 1, motion_type, inter_frame, spd_ratio, true);
    is_started = 1;
    return true;
}

const ActionArgData* UAMotionLoop::Arg(int i) const {
    return ActionArgAt(i, {ArgI(motion_type), ArgI(inter_frame), ArgR(spd_ratio), ArgI(has_bchara), ArgI(has_schara)});
}

bool UAMotionSP::Init(float, float) {
    is_started = 0;
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    // There is only one slot, so a failed start fails the whole Init, unlike UAMotion, which
    // passes over a slot it cannot start.
    if (!StartSP(game_unit_no, chara_type, model_id, motion_name_id, inter_frame, spd_ratio, false)) return false;
    is_started = 1;
    return true;
}

// Without the is_started test, an action that has not begun would look finished, since its
// character may be standing still.
bool UAMotionSP::IsEnd() const { return is_started && !Running(game_unit_no, chara_type); }

bool UAMotionSP::Cancel() {
    if (!IsCancelable()) return false;
    ToLastFrame(game_unit_no, chara_type);
    return true;
}

const ActionArgData* UAMotionSP::Arg(int i) const {
    return ActionArgAt(i, {ArgI(model_id), ArgI(motion_name_id), ArgI(inter_frame), ArgR(spd_ratio), ArgI(chara_type),
                           ArgI(is_wait_next)});
}

bool UAMotionLoopSP::Init(float, float) {
    is_started = 0;
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    // On failure is_started stays 0, so IsEnd keeps answering false for a loop that never began.
    if (!StartSP(game_unit_no, chara_type, model_id, motion_name_id, inter_frame, spd_ratio, true)) return false;
    is_started = 1;
    return true;
}

const ActionArgData* UAMotionLoopSP::Arg(int i) const {
    return ActionArgAt(i, {ArgI(model_id), ArgI(motion_name_id), ArgI(inter_frame), ArgR(spd_ratio), ArgI(chara_type)});
}

// Setting the equipment turns the automatic change back on, so the force
// comes after it.
bool UAEquipment::Init(float, float) {
    // Equipment is set on slot 0 only. If that character is not found, nothing is changed and Init
    // still succeeds, so the list is not held up.
    SubCharacter* sc = UAChara(ActionCommon::GetGameUnitNo(GetUnitNo()), 0);
    if (sc) {
        SCSetEquipment(sc, equipment);
        if (force_flag) SCSetAutoEquipChangeDisable(sc);
    }
    return true;
}

const ActionArgData* UAEquipment::Arg(int i) const { return ActionArgAt(i, {ArgI(equipment), ArgI(force_flag)}); }

bool UASetShield::Init(float, float) {
    // Also slot 0 only, and a missing character is passed over in the same way.
    if (SubCharacter* sc = UAChara(ActionCommon::GetGameUnitNo(GetUnitNo()), 0)) SCSetShieldDisp(sc, shield);
    return true;
}

const ActionArgData* UASetShield::Arg(int i) const { return ActionArgAt(i, {ArgI(shield)}); }

}  // namespace SME

SME_ACTION_FACTORY(UAMotion)
SME_ACTION_FACTORY(UAMotionLoop)
SME_ACTION_FACTORY(UAMotionSP)
SME_ACTION_FACTORY(UAMotionLoopSP)
SME_ACTION_FACTORY_OF(UAChangeEquipment, UAEquipment)
SME_ACTION_FACTORY(UASetShield)
