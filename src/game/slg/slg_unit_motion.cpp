/*
 * Turns a requested motion number into an animation on a unit's characters and keeps the unit's
 * look in step with battle or event mode. A request runs through Remap, BlendFrames and MotionData
 * before it reaches the model, so the motion that plays, and that motion_type records, can differ
 * from the one asked for. A return to neutral is only flagged in the character work here, and a
 * delayed motion waits in ReserveMotion for its task; a new motion change cancels both, so
 * reservations must follow the change they belong to. Remapping and model scale read the shared
 * is_event_mode flag, which the two mode changes write.
 */
#include "src/game/slg/slg_unit_motion.h"

#include <cstdint>

#include "src/game/efct/efct_control.h"
#include "src/game/g_edge_filter.h"
#include "src/game/g_eye.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"

namespace {

constexpr int TASK_PRI_MOTION = 4096;
constexpr int SPOBJ_TREASURE_BOX = 3;
constexpr int SPOBJ_MAP_OBJECT = 7;
constexpr int CHARA_TYPE_MOUNT = 1;
constexpr int RIDE_TYPE_OWL = 2;
// Support characters with these ids skip the swap to the support motions in Remap.
constexpr int SUPPORT_KEEPS_MOTIONS[] = {50, 43};
constexpr int NEUTRAL_FRAME = 5;
constexpr int EQUIP_EVENT = 0;
constexpr int EQUIP_BOW = 4;
constexpr int EQUIP_BATTLE = 5;
constexpr int WEAPON_TYPE_BOW = 4;
constexpr int MODEL_BOW_OWN = 102;
constexpr int MODEL_NO_EDGE = 291;
constexpr float SP_MOTION_TIME = 60.0f;
constexpr float SP_MOTION_RAND = 30.0f;
constexpr u64 DISP_SKIP_MASK = 0xA0040000ull;   // swallowed, dead, floated away
constexpr int SHADOW_EVENT = 0, SHADOW_PLAYER = 1, SHADOW_ENEMY = 2, SHADOW_ALLY = 3;
constexpr float PI = 3.14159265358979f;

const float scale_table[3] = {1.0f, 1.2f, 1.3f};

// Motions that repeat until another replaces them. SlgUnit_IsMotion gives 0 for them, so code that
// waits for a motion to finish does not hang on a looped one.
bool Looped(int m) {
    switch (m) {
        case 5: case 9: case 16: case 17: case 23: case 38: case 39: case 64: case 65: case 71: case 86:
            return true;
        default:
            return false;
    }
}

bool DoubleSpeed(int m) { return m == 25 || m == 26 || m == 73 || m == 74; }

// Data id 0 means that the character has no such motion. The null result lets Remap choose another
// motion and lets SlgUnit_ChangeMotionForChara leave the running one alone.
void* MotionData(int chara_id, int motion) {
    const u16 no = SlgData_GetDataID(chara_id, motion);
    return no ? DarDataAddress(no) : nullptr;
}

bool HasMotion(int chara_id, int motion) { return MotionData(chara_id, motion) != nullptr; }

bool EventMode() { return unit_local_work && unit_local_work->is_event_mode; }

bool IsTreasureBox(const SLGUNIT_WORK* w) { return w->sp_obj_type == SPOBJ_TREASURE_BOX; }

// Works in three stages: the swap for support characters, the battle state, then the riding
// offset. The battle stage accepts both neutrals, 16 and 5, because the first stage may already
// have swapped them. In event mode the second stage is skipped, so statuses do not show.
int Remap(SLGUNIT_WORK* w, int chara_type, int motion, bool old_force) {
    const int unit = w->unit_index;
    const int chara = w->chara[chara_type].chara_id;
    if (SlgData_IsSupport(chara) && chara != SUPPORT_KEEPS_MOTIONS[0] && chara != SUPPORT_KEEPS_MOTIONS[1]) {
        if (motion == SLG_MOTION_ENTRY && !HasMotion(chara, SLG_MOTION_ENTRY)) motion = SLG_MOTION_SUPPORT_NEUTRAL;
        if (motion == SLG_MOTION_NEUTRAL) motion = SLG_MOTION_SUPPORT_NEUTRAL;
        if (motion == SLG_MOTION_LOOP) motion = SLG_MOTION_SUPPORT_LOOP;
    }
    if (!EventMode()) {
        const bool swallowed = SlgUnit_GetSuikomiUnitIndex(unit) >= 0;
        if (motion == SLG_MOTION_NEUTRAL || motion == SLG_MOTION_SUPPORT_NEUTRAL) {
            // A treasure box without HP answers a request for neutral with its open motion, so it
            // does not close again.
            if (IsTreasureBox(w) && SlgUnit_GetHP(unit) < 1) {
                motion = SLG_MOTION_BOX_OPEN;
            } else if (!old_force) {
                // Pinch wins over chant, and chant over being swallowed; a swallowed unit in pinch
                // takes the swallowed motion. Where the character lacks data for the pinch or
                // chant motion, neutral stays. The whole choice is skipped for a forced change,
                // which keeps the plain neutral.
                if (SlgUnit_CheckStatus(unit, SLG_STATUS_PINCH)) {
                    if (!swallowed && HasMotion(chara, SLG_MOTION_PINCH))
                        motion = SLG_MOTION_PINCH;
                    else if (swallowed)
                        motion = SLG_MOTION_SUIKOMI;
                } else if (SlgUnit_CheckStatus(unit, SLG_STATUS_CHANT)) {
                    if (HasMotion(chara, SLG_MOTION_CHANT)) motion = SLG_MOTION_CHANT;
                } else if (swallowed) {
                    motion = SLG_MOTION_SUIKOMI;
                }
                // Comes after the status choice and overrides it. It asks about character 0 even
                // when the motion is for the mount, so both get the same answer.
                if (SlgData_CheckChildZavTrauma(w->chara[0].chara_id)) motion = SLG_MOTION_PINCH;
            }
        } else if (motion == SLG_MOTION_DAMAGE && swallowed) {
            motion = SLG_MOTION_SUIKOMI_DAMAGE;
        }
    }
    // Riding versions of motions 16 to 63 lie 48 higher: neutral 16 becomes 64, damage 21 becomes
    // 69, pinch 38 becomes 86. Only character 0 shifts; the mount keeps the base numbers. This has
    // to stay last, since the tests above compare unshifted numbers, and the upper bound keeps 64
    // and 69 from being shifted again.
    if (chara_type == 0 && w->bRideOn && motion >= 16 && motion <= 63) motion += SLG_MOTION_RIDE_OFFSET;
    return motion;
}

// Blends into the new neutral at once after a damage motion, and for an owl
// mount after its take-off and landing.
int BlendFrames(const SLGUNIT_CHARAWORK* c, int motion, int frame) {
    // The motion is already remapped here. A rider's neutral arrives as 64, the same number as
    // SLG_MOTION_SUIKOMI, and so passes this test too.
    if (motion != SLG_MOTION_NEUTRAL && motion != SLG_MOTION_SUPPORT_NEUTRAL && motion != SLG_MOTION_SUIKOMI)
        return frame;
    // This is the number recorded after remapping: a rider's damage stands here as 69, which the
    // comparison with SLG_MOTION_SUIKOMI_DAMAGE catches.
    const int now = c->motion_type;
    if (now == SLG_MOTION_DAMAGE || now == SLG_MOTION_SUIKOMI_DAMAGE) return 0;
    if (SlgRide_GetRideTypeFromRideCharaID(SlgData_ConvertRealCharaID(c->chara_id)) == RIDE_TYPE_OWL &&
        (now == 25 || now == 26))
        return 0;
    return frame;
}

// Changes no motion itself; it leaves the flag, the blend frames and the wait time in the
// character work. SlgUnit_ChangeMotionForChara clears the flag, so reserve after changing the
// motion. Treasure boxes are ignored. For character 0 of a riding unit the mount gets the same
// reservation, so that both return together.
void ReserveNeutral(int unit, int chara_type, int frame, float wait) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, chara_type);
    if (!w || !c || IsTreasureBox(w)) return;
    auto set = [&](SLGUNIT_CHARAWORK* s) {
        s->bChangeNeutral = 1;
        // A reservation drops the force flag, so a caller that wants a forced neutral sets the
        // flag afterwards, as SlgUnit_AttackAwaySet does.
        s->bChangeMotionForce = 0;
        s->neutral_frame = static_cast<s8>(frame);
        s->neutral_wait_time = wait;
    };
    set(c);
    if (chara_type == 0 && w->bRideOn) set(&w->chara[CHARA_TYPE_MOUNT]);
}

// Edge-filter ids are handed out downwards from the range's top and never
// below its minimum: many units share the lowest id rather than leave the
// range (the highlight's colour table has 256 entries).
struct IdCounter {
    int next, min, step;
    // With next 12, min 10 and step 5 the calls give 12, 10, 10: next falls to 7 and then 2, but
    // the result is held at min.
    s16 Take() {
        const int id = next < min ? min : next;
        next -= step;
        return static_cast<s16>(id);
    }
};

// Starts from model_scale on each call, so repeated calls do not multiply up. Special objects and
// stage-camera characters ignore the rate.
void SetUnitScale(SLGUNIT_WORK* w, float rate) {
    const bool plain = w->unit_type == SLGUNIT_TYPE_SPOBJ || SlgData_IsDispStageCamera(w->chara[0].chara_id);
    for (SLGUNIT_CHARAWORK& c : w->chara)
        if (c.scp) SCSetScale(c.scp, plain ? c.model_scale : c.model_scale * rate);
}

}  // namespace

void SlgUnit_ChangeMotion(int unit, int motion, int frame) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    SlgUnit_ChangeMotionForChara(unit, 0, motion, frame);
    if (!w->bRideOn) return;
    // With a thrown weapon the rider plays motions 18 to 20 alone, and the mount goes on with what
    // it was doing.
    if (motion >= 18 && motion <= 20 && SlgUnit_IsThrowWeapon(unit)) return;
    SlgUnit_ChangeMotionForChara(unit, CHARA_TYPE_MOUNT, motion, frame);
}

// A request with a valid number cancels the pending neutral and the delayed motion even if nothing
// new can play. Without motion data the old animation runs on and motion_type keeps naming it. The
// unnamed last parameter is ignored.
void SlgUnit_ChangeMotionForChara(int unit, int chara_type, int motion, int frame, int) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, chara_type);
    // Scripts pass motion numbers through: only 0..111 name a data kind.
    if (!w || !c || motion < 0 || motion >= SLG_MOTION_MAX) return;
    // Read before it is cleared below: the force flag counts for a single change.
    const bool old_force = c->bChangeMotionForce;
    c->bChangeNeutral = 0;
    c->bChangeMotionForce = 0;
    // ReserveMotion belongs to the unit, so a change on the mount cancels the delayed motion as
    // well. Its task still runs, but finds be at 0 and plays nothing.
    w->ReserveMotion.be = 0;
    if (c->scp) {
        motion = Remap(w, chara_type, motion, old_force);
        frame = BlendFrames(c, motion, frame);
        if (void* data = MotionData(c->chara_id, motion)) {
            c->motion_type = static_cast<s16>(motion);
            SCJointAnime(c->scp, data, 1, frame);
            SCAnimeSwitch(c->scp, 1);
            SCLoopAnimeSwitch(c->scp, Looped(motion) ? 1 : 0);
            SCSetAnimeSpeed(c->scp, DoubleSpeed(motion) ? 2.0f : 1.0f);
        }
    }
    // Runs even without a model or motion data. The effect gets the remapped number if there is a
    // model, otherwise the number asked for.
    EfctControlWorkStartSlgCharaSpecificEfct(c->charaSpEfctID, motion);
}

// Gives 1 only while a motion that does not loop is still running; a missing model counts as
// finished.
int SlgUnit_IsMotion(int unit, int chara_type) {
    SubCharacter* scp = SlgUnit_GetSCP(unit, chara_type);
    if (!scp || IsSCLoopAnime(scp)) return 0;
    return IsSCAnimeRunning(scp) ? 1 : 0;
}

int SlgUnit_GetMotionNow(int unit, int chara_type) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, chara_type);
    return c ? c->motion_type : -1;
}

void SlgUnit_ReserveChangeNeutralMotion(int unit, int chara_type) {
    ReserveNeutral(unit, chara_type, NEUTRAL_FRAME, 0.0f);
}

void SlgUnit_ReserveChangeNeutralJointMotion(int unit, int chara_type, int frame) {
    ReserveNeutral(unit, chara_type, frame, 0.0f);
}

void SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(int unit, int chara_type, int frame, int wait_frame) {
    ReserveNeutral(unit, chara_type, frame, gGetFtoT(wait_frame));
}

void SlgUnit_CancelChangeNeutralMotion(int unit, int chara_type) {
    if (SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, chara_type)) c->bChangeNeutral = 0;
}

// A unit has one delayed motion at a time: the older task is killed and the pending neutrals of
// its characters are dropped. After wait_frame the motion plays with joint_frame of blending. If
// to_neutral is set, a return to neutral is then reserved with the two n_ values.
void SlgUnit_ChangeMotionReserve(int unit, int motion_type, int joint_frame, int wait_frame, int to_neutral,
                                 int n_joint_frame, int n_wait_frame) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    if (w->motion_task) SlgTask_KillTask(w->motion_task);
    w->motion_task = nullptr;
    for (SLGUNIT_CHARAWORK& c : w->chara) c.bChangeNeutral = 0;
    w->ReserveMotion.type = motion_type;
    w->ReserveMotion.be = 1;
    w->ReserveMotion.joint_frame = static_cast<s16>(joint_frame);
    w->ReserveMotion.to_neutral = static_cast<s8>(to_neutral);
    w->ReserveMotion.n_joint_frame = static_cast<s16>(n_joint_frame);
    w->ReserveMotion.n_wait_frame = static_cast<s16>(n_wait_frame);
    // The task carries the unit's index instead of a pointer, so it looks the unit up again when
    // it runs and ends quietly if the unit is gone.
    w->motion_task =
        SlgTask_AddTaskMain_WaitTime(TASK_PRI_MOTION, SlgUnit_ChangeMotionReserveTask,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(unit)),
                                     "SlgUnit_ChangeMotionReserveTask", gGetFtoT(wait_frame));
}

int SlgUnit_ChangeMotionReserveTask(void* data) {
    const int unit = static_cast<int>(reinterpret_cast<intptr_t>(data));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return 1;
    if (w->ReserveMotion.be) {
        // Works on a copy, because SlgUnit_ChangeMotion writes to ReserveMotion while its values
        // are still needed.
        const auto r = w->ReserveMotion;
        SlgUnit_ChangeMotion(unit, r.type, r.joint_frame);
        // Has to follow the motion change, which would clear the reservation.
        if (r.to_neutral) SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(unit, 0, r.n_joint_frame, r.n_wait_frame);
    }
    w->ReserveMotion.be = 0;
    // The task ends here, so its handle is dropped; otherwise the next SlgUnit_ChangeMotionReserve
    // would kill a finished task.
    w->motion_task = nullptr;
    return 1;
}

// The timer gathers time only while character 0 is in plain neutral, 16. Other motions, including
// the pinch, chant and riding variants, pause it without resetting it.
void SlgUnit_ControlSPMotion(int unit, float dt) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    SLGUNIT_CHARAWORK* c = &w->chara[0];
    if (Slg_IsCharaID(c->chara_id) || w->sp_obj_type == SPOBJ_MAP_OBJECT || c->motion_type != SLG_MOTION_NEUTRAL)
        return;
    c->spmotion_timer += dt;
    if (c->spmotion_timer < SP_MOTION_TIME) return;
    SlgUnit_ChangeMotionForChara(unit, 0, SLG_MOTION_SP_IDLE, 0);
    SlgUnit_ReserveChangeNeutralMotion(unit, 0);
    // A random head start keeps units from idling in step: starting at 12, the next special idle
    // is due after 48 more of neutral time.
    c->spmotion_timer = RandF(SP_MOTION_RAND);
}

void SlgUnit_DispSwitch(int unit, int chara_type, int onoff) {
    SubCharacter* scp = SlgUnit_GetSCP(unit, chara_type);
    if (!scp) return;
    // Applies only to showing; a ship can be hidden at all times.
    if (onoff && SlgUnit_IsShipUnit(unit) && !SlgAI_IsShipUnitDispOn(unit)) return;
    SCDisplaySwitch(scp, onoff);
    // Character 0 alone switches the support grid effect, so a change to the mount leaves it
    // untouched.
    if (chara_type != 0) return;
    if (onoff)
        SlgSupport_RneGridEfct(unit, 0);
    else
        SlgSupport_RneGridEfctAllDispOff(unit);
}

// The two directions have different exceptions: showing skips units with a status in
// DISP_SKIP_MASK, while hiding includes them but leaves stage-camera characters visible.
void SlgUnit_DispSwitchAll(int onoff) {
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w || (onoff && SlgUnit_CheckStatus(i, DISP_SKIP_MASK))) continue;
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++)
            if (onoff || !SlgData_IsDispStageCamera(w->chara[s].chara_id)) SlgUnit_DispSwitch(i, s, onoff);
    }
}

// Takes neither exception of SlgUnit_DispSwitchAll, but the ship test inside SlgUnit_DispSwitch
// still holds.
void SlgUnit_DispSwitchAllForce(int onoff) {
    for (int i = 0; i < SLGUNIT_MAX; i++)
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++) SlgUnit_DispSwitch(i, s, onoff);
}

float SlgUnit_GetModelScaleRate(int camera_mode) {
    if (EventMode() || camera_mode < 0 || camera_mode >= 3) return 1.0f;
    return scale_table[camera_mode];
}

float SlgUnit_GetModelScaleRateLinear(float rate) {
    if (EventMode()) return 1.0f;
    // Splits the rate into a table index and a fraction: 1.25 gives 1.2 * 0.75 + 1.3 * 0.25 =
    // 1.225. At exactly 2.0 the second index, 3, is outside the table but has weight 0, so the
    // result stays 1.3.
    const int i = static_cast<int>(rate);
    const float f = rate - static_cast<float>(i);
    return SlgUnit_GetModelScaleRate(i) * (1.0f - f) + SlgUnit_GetModelScaleRate(i + 1) * f;
}

void SlgUnit_SetModelScaleAll(int camera_mode) { SlgUnit_SetModelScaleAll_Main(SlgUnit_GetModelScaleRate(camera_mode)); }

void SlgUnit_SetModelScaleAllLinear(float rate) {
    SlgUnit_SetModelScaleAll_Main(SlgUnit_GetModelScaleRateLinear(rate));
}

void SlgUnit_SetModelScaleAll_Main(float rate) {
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i)) SetUnitScale(w, rate);
}

// The order of handing out matters: units standing in the area take the highest ids, then comes
// the middle id, then the remaining units. As long as the range lasts, the middle id thus
// separates the two groups. The first parameter is ignored.
void SlgUnit_SetAlphaIDAll(int, SLGGRID_AREAINFO* area) {
    if (!unit_local_work) return;
    const int min = gEdgeFilterGetIDRangeMin();
    IdCounter ids = {gEdgeFilterGetIDRangeMax() - 1, min, gEdgeFilterGetIDStep()};
    // A unit of several cells turns up once per cell in the area; this keeps it from taking new
    // ids each time.
    bool done[SLGUNIT_MAX] = {};
    auto give = [&](SLGUNIT_WORK* w) {
        done[w->unit_index] = true;
        for (SLGUNIT_CHARAWORK& c : w->chara)
            if (c.scp) c.scp->alpha_id = ids.Take();
    };
    if (area) {
        const int n = area->pos_nums < SLGGRID_AREA_POS_MAX ? area->pos_nums : SLGGRID_AREA_POS_MAX;
        for (int i = 0; i < n; i++) {
            const SLGGRID_POS p = area->pos[i];
            int u = SlgUnit_GetUnitIndex(&p);
            // A cell without a unit may still belong to a ship, which has its own lookup.
            if (u < 0) u = SlgAI_GetShipUnitIndex(&p);
            SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
            // The work is tested first, so that an index without a unit is not used on done.
            if (w && !done[u]) give(w);
        }
    }
    unit_local_work->scp_alpha_middle = ids.Take();
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w || done[i]) continue;
        if (SlgData_GetModelIDNow(w->chara[0].chara_id) == MODEL_NO_EDGE) {
            // Below the range: the edge filter leaves this model without outline.
            const int id = min - ids.step;
            // With min 10 and step 5 the id is 5; a min smaller than the step would go negative
            // and is held at 0. No id is taken from the counter here.
            if (w->chara[0].scp) w->chara[0].scp->alpha_id = static_cast<s16>(id < 0 ? 0 : id);
            continue;
        }
        give(w);
    }
}

int SlgUnit_GetSCAlphaIDMiddle() { return unit_local_work ? unit_local_work->scp_alpha_middle : 0; }

// The event colour wins over the unit type, whether it comes from the argument, the shadow setting
// or a map object. Types other than player and ally fall to the enemy colour.
void SlgUnit_SetShadowColor(int unit, int is_event_mode) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    const bool event = is_event_mode || SlgSettingGetUnitShadow() == 1;
    int type = SHADOW_ENEMY;
    if (event || w->sp_obj_type == SPOBJ_MAP_OBJECT)
        type = SHADOW_EVENT;
    else if (w->unit_type == SLGUNIT_TYPE_PLAYER)
        type = SHADOW_PLAYER;
    else if (w->unit_type == SLGUNIT_TYPE_ALLY)
        type = SHADOW_ALLY;
    for (SLGUNIT_CHARAWORK& c : w->chara)
        if (c.scp) gSetShadowColorTypeSCID(c.scp, 0, type);
}

void SlgUnit_SetShadowColorAll(int is_event_mode) {
    if (!unit_local_work) return;
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_SetShadowColor(i, is_event_mode);
}

void SlgUnit_SetShadowPosType(int unit, int pos_type) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    for (SLGUNIT_CHARAWORK& c : w->chara)
        if (c.scp) gSetShadowPosTypeSCID(c.scp, 0, pos_type);
}

void SlgUnit_EquipBattle(SubCharacter* scp, int chara_id) {
    if (!scp) return;
    SCSetEquipment(scp, EQUIP_BATTLE);
    // A bow needs a second equipment call on top of the battle set, except for the model
    // MODEL_BOW_OWN.
    if (SlgData_GetWeaponType(chara_id) == WEAPON_TYPE_BOW && SlgData_GetModelIDNow(chara_id) != MODEL_BOW_OWN)
        SCSetEquipment(scp, EQUIP_BOW);
}

void SlgUnit_ChangeEventMode(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    if (w->chara[0].scp) SCSetEquipment(w->chara[0].scp, EQUIP_EVENT);
    SlgUnit_ChangeMotion(unit, SLG_MOTION_SUPPORT_NEUTRAL, NEUTRAL_FRAME);
    SlgUnit_SetShadowColor(unit, 1);
    SlgUnit_SetShadowPosType(unit, 1);
    // Drops the camera-distance rate from the model; SlgUnit_GetModelScaleRate gives 1 for the
    // whole of event mode.
    for (int s = 0; s < 2; s++)
        if (w->chara[s].scp) SCSetScale(w->chara[s].scp, w->chara[s].model_scale);
    // One flag serves all units, so changing a single unit already switches remapping and scale
    // for the others.
    unit_local_work->is_event_mode = 1;
    SlgUnit_MoveAreaDispSwitch(unit, 0);
    SlgUnit_AttackAreaDispSwitch(unit, 0);
    SlgUnit_MagicUseAreaDispSwitch(unit, 0, 0);
    SlgUnit_UniteUseAreaDispSwitch(unit, 0, 0);
    SlgUnit_UniteEffectAreaDispSwitch(unit, 0, 0, 0);
    SlgUnit_SetMoveCostAutoUpdateFlag(unit, 0);
    SlgUnit_SetStatus(unit, SLG_STATUS_EFCT_OFF, 1);
}

// The counterpart of SlgUnit_ChangeEventMode, but not a full undo: the model scale and the area
// displays stay as they are.
void SlgUnit_ChangeBattleMode(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    SlgUnit_EquipBattle(w->chara[0].scp, w->chara[0].chara_id);
    SlgUnit_ChangeMotion(unit, SLG_MOTION_NEUTRAL, NEUTRAL_FRAME);
    SlgUnit_SetShadowColor(unit, 0);
    SlgUnit_SetShadowPosType(unit, 0);
    unit_local_work->is_event_mode = 0;
    SlgUnit_SetMoveCostAutoUpdateFlag(unit, 1);
    SlgUnit_SetMoveCostWorkFlag(unit, 1);
    SlgUnit_SetStatus(unit, SLG_STATUS_EFCT_OFF, 0);
}

void SlgUnit_ChangeEventModeAll() {
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_ChangeEventMode(i);
}

void SlgUnit_ChangeBattleModeAll() {
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_ChangeBattleMode(i);
}

// West is -PI/2 here and 270 in SlgUnit_GetDirDegree: the same facing, but not the same number
// after conversion. Directions without a case give 0.
float SlgUnit_GetDirRadian(int dir) {
    switch (dir) {
        case SLG_DIR_SOUTH: return PI;
        case SLG_DIR_WEST: return -PI / 2.0f;
        case SLG_DIR_EAST: return PI / 2.0f;
        default: return 0.0f;
    }
}

// The values stay within 0 to 270 because the route walk looks for differences of 270 and -270 to
// spot a turn across 0.
int SlgUnit_GetDirDegree(int dir) {
    switch (dir) {
        case SLG_DIR_SOUTH: return 180;
        case SLG_DIR_WEST: return 270;
        case SLG_DIR_EAST: return 90;
        default: return 0;
    }
}
