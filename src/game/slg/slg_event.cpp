/*
 * Runs an event scene on the battle map and takes its changes to the battle back afterwards. One
 * heap-allocated work, made in SlgEvent_Init and freed in SlgEvent_Quit, carries the state between
 * frames. SlgEvent_Exec follows the script's state and, before starting the script, steps
 * SlgEvent_UnitInitialize until the script's unit records are tied to battle units, borrowed from
 * the map or newly created. The sound functions note in the same work what was played and
 * reserved, so that Quit can settle the sound of a skipped event. The table reserved_call_se lies
 * outside the work and outlasts the event.
 */
#include "src/game/slg/slg_event.h"

#include <cstring>
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_event_data.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_sound.h"
#include "src/game/slg/me/sme_main.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_pad_act.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "zu/sys/zu_memory.h"

namespace {

// Null between events. The sound functions then still play and stop sounds, but record nothing in
// the work.
LOCAL_EVENT_WORK* local_event_work = nullptr;
u8 event_disable_switch = 0;
// Zero is a free slot. An effect stays listed after its event's work is freed, which lets a later
// event that is skipped stop it, unless that event reserves the same id.
int reserved_call_se[SLG_EVENT_RESERVE_SE_MAX];

constexpr u16 PAD_START = 0x800;
constexpr int FLAG_STATUS_RESET = 6;
constexpr int FLAG_SKIP_ENABLE = 85;
constexpr int FLAG_SKIP_WHITE = 93;
constexpr u64 STATUS_EVENT = 1ull << 45;

// Zero marks an empty reserve slot, so an id of 0 never counts as reserved, however many slots are
// free.
bool IsReservedSE(const LOCAL_EVENT_WORK* w, int se_id) {
    for (int r : w->reserve_se)
        if (r != 0 && r == se_id) return true;
    return false;
}

// A borrowed record: bound to a unit that was on the map before the event.
bool IsBorrowed(const LOCAL_EVENT_WORK* w, int i) { return w->create_unit_table[i] < 0 && w->unit_table[i] >= 0; }

}  // namespace

LOCAL_EVENT_WORK* SlgEvent_GetWork() { return local_event_work; }

// Prepares the work but touches no unit; that waits until SlgEvent_Exec meets the pre-start state.
// The game mode is saved in now_mode before it is set to 2, since Quit restores it from there.
void SlgEvent_Init(int event_id) {
    if (!local_event_work) local_event_work = static_cast<LOCAL_EVENT_WORK*>(zuMalloc(sizeof(LOCAL_EVENT_WORK)));
    LOCAL_EVENT_WORK* w = local_event_work;
    // A live work is started afresh: nothing of the last event may leak in.
    std::memset(w, 0, sizeof *w);
    // Zero is a valid unit index, so the cleared tables need -1 for "no unit". Quit relies on this
    // to tell created, borrowed and unbound records apart.
    for (int i = 0; i < SLG_EVENT_UNIT_MAX; ++i) {
        w->unit_table[i] = -1;
        w->create_unit_table[i] = -1;
        w->create_unit_type[i] = -1;
    }
    // After the clear this would read 0, which asks for silence at the end of the event.
    w->reserve_bgm = -1;
    SMEMainInit();
    w->event_id = event_id;
    if (gEventDataGetEventType(event_id) == 1 && !zuGraphicIsFadeoutEnd()) zuGraphicFadeoutTime(0.5f, 0, 0, 0, 0);
    w->now_mode = static_cast<s16>(SlgGame_GetMode());
    SlgGame_SetMode(2);
    SlgCursor_DispSwitch(0);
    SlgSound_FadeOutMapSE(2);
    w->skip_enable = gFlagGetValue(FLAG_SKIP_ENABLE);
    ResetFuncAttach(SlgEvent_Quit);
}

// Returns 0 when the script has ended, was not initialized, or there is no work. Other states,
// unknown ones included, return 1 and keep the event going.
int SlgEvent_Exec() {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return 0;
    switch (SMEMainRun()) {
    case SME_MAIN_STATE_NOT_INITIALIZED:
    case SME_MAIN_STATE_END:
        return 0;
    case SME_MAIN_STATE_INITIALIZED:
        SMEMainLoad2(w->event_id);
        return 1;
    case SME_MAIN_STATE_LOAD:
        return 1;
    case SME_MAIN_STATE_PRE_START:
        // The script is started only once this returns 1, so it cannot run against units that are
        // still loading or not yet created.
        if (SlgEvent_UnitInitialize() == 1) {
            SMEMainStart();
            if (w->skip_enable) SlgMenu_SetSkipIcon(1);
        }
        return 1;
    case SME_MAIN_STATE_RUN:
        // The tests run left to right: SMEMainSkip is called only on a START press in an event
        // that allows skipping, and skip_flag is set only if it accepts. Quit reads that flag to
        // decide on the extra clean-up.
        if (w->skip_enable && (gPadPush(0) & PAD_START) && SMEMainSkip()) {
            w->skip_flag = 1;
            const int c = gFlagGetValue(FLAG_SKIP_WHITE) ? 255 : 0;
            zuGraphicFadeoutTime(0.0f, 0, c, c, c);
            zuGraphicSetFadeRate(0.0f);
        }
        return 1;
    default:
        return 1;
    }
}

// Chooses the unit type a record is created under, with 5 as the fallback for a side out of range
// or a full type. Types 0 and 2 share the limit of type 0: with a limit of 10, six units of type
// 0, two of type 2 and two pending records, the sum is 10 and the next record gets 5.
int SlgEvent_GetUnitType(SMEUnitInitData* data) {
    const LOCAL_EVENT_WORK* w = local_event_work;
    int type = Slg_IsMonsterID(data->chara_id) ? 1 : data->side;
    if (type >= 6 || type < 0) return 5;
    // Records typed earlier in this set-up are not units yet, so the unit count misses them.
    // Without this number several records together could pass the limit.
    const int pending = w ? w->unit_type_nums[type] : 0;
    if (type == 0 || type == 2) {
        const int both = SlgUnit_GetUnitNums(0) + SlgUnit_GetUnitNums(2) + (w ? w->unit_type_nums[0] + w->unit_type_nums[2] : 0);
        return both >= SlgUnit_GetUnitMaxNums(0) ? 5 : type;
    }
    return SlgUnit_GetUnitNums(type) + pending >= SlgUnit_GetUnitMaxNums(type) ? 5 : type;
}

int SlgEvent_GetRideChara(int ride_chara) {
    // A result of 0 means no mount, which the set-up below takes as an order to be on foot.
    if (SlgRide_GetRideTypeFromRideCharaID(ride_chara) == 0) return 0;
    // These eight ids move as a block into another id range: 77 becomes 0x10000027 and 80 becomes
    // 0x1000002A.
    if (ride_chara >= 77 && ride_chara <= 84) return 0x10000027 + (ride_chara - 77);
    return ride_chara;
}

// Returns 0 while it has to wait and 1 when the units are ready. init_step keeps the place between
// calls and is raised before the next step is entered, so waiting in step 3 does not create units
// or change mounts a second time.
int SlgEvent_UnitInitialize() {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return 1;
    switch (w->init_step) {
    case 0: {
        const int n = SMEMainGetUnitInitDataNum();
        w->unit_nums = static_cast<s16>(n < 0 ? 0 : n);
        for (int i = 0; i < w->unit_nums; ++i)
            SlgUnit_ModelLockByModelID(SlgData_GetModelIDNow(SMEMainGetUnitInitData(i)->chara_id));
        // Runs after the locking loop has gone through the whole list, so no load starts before
        // the models of later records are locked too.
        for (int i = 0; i < w->unit_nums; ++i) {
            SMEUnitInitData* rec = SMEMainGetUnitInitData(i);
            int u = SlgUnit_GetUnitIndexCheckModelID(rec->chara_id, 0);
            // A battle unit can serve one record only. If records 0 and 1 name the same character,
            // record 0 borrows the unit, and record 1 finds it taken, falls to -1 and gets a unit
            // of its own.
            for (int k = 0; k < i && u >= 0; ++k)
                if (w->unit_table[k] == u) u = -1;
            w->unit_table[i] = u;
            // Only borrowed units need their position and direction saved; created ones are
            // deleted by Quit.
            if (u >= 0) {
                SlgUnit_GetPos(u, &w->gpos_bak[i]);
                w->dir_bak[i] = static_cast<s8>(SlgUnit_GetDir(u));
                continue;
            }
            const int type = SlgEvent_GetUnitType(rec);
            w->create_unit_type[i] = static_cast<s8>(type);
            if (type < 6) ++w->unit_type_nums[type];
            const int model = SlgData_GetModelIDNow(rec->chara_id);
            if (!DarDataAddress(gSlgModelGetDataID(model, 0))) SlgUnit_ModelLoadFixAddressWithLock(type, rec->chara_id);
        }
        SlgSound_LoadMapSoundData();
        if (gEventIsBgmStopPre(w->event_id)) SlgSound_StopBGM(3, 0.5f);
        ++w->init_step;
        return 0;
    }
    case 1:
        // Step 2 creates units, so it must not be reached while models or map sounds are loading.
        // An event of type 1 also waits for the fade-out to finish.
        if (gDataIsLoading() || SlgSound_IsLoadindMapSoundData()) return 0;
        if (gEventDataGetEventType(w->event_id) == 1 && !zuGraphicIsFadeoutEnd()) return 0;
        SlgMap_DispOffAttributeFloorForTSLG032();
        if (gFlagGetValue(FLAG_STATUS_RESET)) {
            for (int i = 0; i < SLG_EVENT_UNIT_MAX; ++i) {
                if (!SlgUnit_IsValidIndex(i)) continue;
                SlgUnit_SetStatus(i, STATUS_EVENT, 1);
                const int chara = SlgUnit_GetCharaID(i, 0);
                SlgStatus_InitWork(chara, SlgData_GetStatusWork(chara));
            }
        }
        ++w->init_step;
        return 0;
    case 2:
        for (int i = 0; i < w->unit_nums; ++i) {
            SMEUnitInitData* rec = SMEMainGetUnitInitData(i);
            const int ride = SlgEvent_GetRideChara(rec->sub_chara_id);
            if (w->unit_table[i] == -1) {
                const int u = SlgUnit_UnitCreate(w->create_unit_type[i], rec->chara_id, ride);
                w->unit_table[i] = u;
                w->create_unit_table[i] = static_cast<s16>(u);
                continue;
            }
            const int u = w->unit_table[i];
            const int riding = SlgUnit_IsRideOn(u);
            // ride_chara_table notes how to undo the change. A unit on foot that gets a mount
            // stores -1, one that loses or swaps its mount stores the old mount's id, and one
            // already on the right mount keeps 0. The old id has to be read before the dismount.
            if (ride != 0 && !riding) {
                SlgUnit_RideQuick(u, ride, 1);
                w->ride_chara_table[i] = -1;
            } else if (ride != 0 && SlgUnit_GetCharaID(u, 1) != ride) {
                w->ride_chara_table[i] = SlgUnit_GetCharaID(u, 1);
                SlgUnit_RideQuick(u, -1, 0);
                SlgUnit_RideQuick(u, ride, 1);
            } else if (ride == 0 && riding) {
                w->ride_chara_table[i] = SlgUnit_GetCharaID(u, 1);
                SlgUnit_RideQuick(u, -1, 0);
            }
        }
        // A null task means there is no music change to wait for, and step 3 is passed in the same
        // call.
        w->bgm_task = gEventIsStartStageBgm(w->event_id) ? SlgSound_ChangeBGM(0, -1, 0.5f) : nullptr;
        if (!gEventIsEnvSEStopPre(w->event_id)) SlgSound_CallMapSE(1);
        ++w->init_step;
        [[fallthrough]];
    case 3:
        if (w->bgm_task && SlgTask_IsRunning(w->bgm_task)) return 0;
        ++w->init_step;
        [[fallthrough]];
    case 4:
        // By now the created units have indices as well, so the script's records can be pointed at
        // their battle units.
        for (int i = 0; i < w->unit_nums; ++i) SMEMainSetGameUnitNo(i, w->unit_table[i]);
        ++w->init_step;
        SlgUnit_DispSwitchAllForce(0);
        SlgUnit_ChangeEventModeAll();
        SlgGame_SupprtItemDispSwitch(0);
        SlgUnit_SetAlphaIDAll(-1, nullptr);
        gMapSceneSetEventGroupFlag(0, 0);
        for (int g = 1; g < 100; ++g)
            if (gMapSceneGetEventGroupFlag(g) != -1) gMapSceneSetEventGroupFlag(g, 1);
        return 1;
    default:
        return 1;
    }
}

// Leaves at once when there is no work, so a second call does nothing. It may come before the
// set-up is complete, which is why each record is judged by what its table entries show.
void SlgEvent_Quit() {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return;
    ResetFuncDetach(SlgEvent_Quit);
    SlgGame_SetMode(w->now_mode);
    for (int i = 0; i < w->unit_nums; ++i) {
        if (w->create_unit_table[i] >= 0) {
            SlgUnit_UnitDelete(w->create_unit_table[i]);
            continue;
        }
        // A record never bound (an event ended before its units were set up)
        // has nothing to restore.
        if (!IsBorrowed(w, i)) continue;
        const int u = w->unit_table[i];
        // Movement and mount are dealt with first, so that the saved position and direction are
        // the last values applied to the unit.
        SlgUnit_MoveCancel(u);
        const int ride = w->ride_chara_table[i];
        if (ride > 0) {
            // A mount given for the event must come off before the old one goes back. If the event
            // had put the unit on foot, there is nothing to take off.
            if (SlgUnit_IsRideOn(u)) SlgUnit_RideQuick(u, -1, 0);
            SlgUnit_RideQuick(u, ride, 1);
        } else if (ride == -1) {
            SlgUnit_RideQuick(u, -1, 0);
        }
        SlgUnit_SetPos(u, &w->gpos_bak[i]);
        SlgUnit_SetDir(u, w->dir_bak[i]);
    }
    gMapSceneSetEventGroupFlagDefault();
    SlgUnit_DispSwitchAllForce(1);
    SlgUnit_ChangeBattleModeAll();
    SlgGame_SupprtItemDispSwitch(1);
    if (w->skip_flag) {
        SlgCamera_LockSwitch(1);
        SlgEventEfctClearEfctAll();
        EfctSlgCameraStopQuake(0.0f);
        gPadActClearAll();
        for (int& se : w->call_se)
            if (se != 0) {
                gSoundSEStop(se);
                se = 0;
            }
        // Reserved effects the script had not reached are started now, as they would have been had
        // it run on. Older ones this event did not reserve are stopped just after.
        for (int k = 0; k < SLG_EVENT_RESERVE_SE_MAX; ++k)
            if (w->reserve_se[k] != 0 && !w->reserve_se_called[k]) {
                gSoundSECall(w->reserve_se[k]);
                SlgEvent_AddReservedCallSE(w->reserve_se[k]);
                w->reserve_se_called[k] = 1;
            }
        SlgEvent_StopReservedCallSE();
        gSoundStreamFadeoutTime(0, 1.0f);
        if (w->reserve_bgm > 0) SlgSound_ChangeBGM(3, w->reserve_bgm, 0.5f);
    }
    EfctBGFilterReset(0.0f);
    // Must come before the work is freed, because SlgEvent_StopBGM reads the reservation from it.
    // A silence still pending is applied whether or not the event was skipped.
    if (w->reserve_bgm == 0) SlgEvent_StopBGM(0.5f);
    if (w->skip_enable) SlgMenu_SetSkipIcon(0);
    SMEMainQuit();
    gFlagSetValue(FLAG_SKIP_WHITE, 0);
    zuFree(w);
    local_event_work = nullptr;
    SlgSound_InitEnemyVoiceDataTrans();
}

void SlgEvent_SetDisableSwitch(int onoff) { event_disable_switch = static_cast<u8>(onoff); }
int SlgEvent_GetDisableSwitch() { return event_disable_switch; }

// Takes the first free slot. With all 16 in use the request is dropped, and the same id may hold
// several slots.
void SlgEvent_ReserveSE(int se_id) {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return;
    for (int k = 0; k < SLG_EVENT_RESERVE_SE_MAX; ++k)
        if (w->reserve_se[k] == 0) {
            w->reserve_se[k] = se_id;
            w->reserve_se_called[k] = 0;
            return;
        }
}

void SlgEvent_ReserveBGM(int bgm_id) {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return;
    w->reserve_bgm = bgm_id;
    SlgSound_SetReserveBGM(3, bgm_id);
}

// Playing the reserved music fulfils the reservation, so it is cleared and Quit does not apply it
// again. With 40 reserved, a change to 12 uses mode 2 and keeps the reservation; a change to 40
// uses mode 3 and sets it to -1.
void SlgEvent_ChangeBGM(int bgm_id, float time) {
    LOCAL_EVENT_WORK* w = local_event_work;
    int mode = 2;
    if (w && bgm_id == w->reserve_bgm) {
        mode = 3;
        w->reserve_bgm = -1;
    }
    SlgSound_ChangeBGM(3, bgm_id, time);
    SlgSound_SetBGMMode(mode);
}

void SlgEvent_StopBGM(float time) {
    LOCAL_EVENT_WORK* w = local_event_work;
    // Stopping the music is what a reservation of 0 asks for, so it counts as fulfilled here.
    if (w && w->reserve_bgm == 0) {
        w->reserve_bgm = -1;
        SlgSound_SetBGMMode(3);
    }
    SlgSound_StopBGM(3, time);
}

// A reserved effect is marked as called and goes into the table that outlasts the event; others go
// into call_se, which Quit stops after a skip. The effect is played even when no slot is free to
// record it.
void SlgEvent_CallSE(int se_id) {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (w) {
        bool reserved = false;
        for (int k = 0; k < SLG_EVENT_RESERVE_SE_MAX; ++k)
            if (w->reserve_se[k] != 0 && w->reserve_se[k] == se_id) {
                w->reserve_se_called[k] = 1;
                reserved = true;
            }
        if (reserved) {
            SlgEvent_AddReservedCallSE(se_id);
        } else {
            for (int& se : w->call_se)
                if (se == 0) {
                    se = se_id;
                    break;
                }
        }
    }
    gSoundSECall(se_id);
}

namespace {
// Drops one entry from call_se, so an effect called twice keeps its second entry, but removes
// every copy from the reserved table.
void ForgetSE(int se_id) {
    LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return;
    for (int& se : w->call_se)
        if (se == se_id) {
            se = 0;
            break;
        }
    SlgEvent_DelReservedCallSE(se_id);
}
}  // namespace

void SlgEvent_StopSE(int se_id) {
    ForgetSE(se_id);
    gSoundSEStop(se_id);
}

void SlgEvent_FadeOutSE(int se_id, float sec) {
    ForgetSE(se_id);
    gSoundMapSEFadeOut(se_id, sec);
}

void SlgEvent_ReserveSEWorkInit() { std::memset(reserved_call_se, 0, sizeof reserved_call_se); }

void SlgEvent_AddReservedCallSE(int se_id) {
    for (int& se : reserved_call_se)
        if (se == 0) {
            se = se_id;
            return;
        }
}

void SlgEvent_DelReservedCallSE(int se_id) {
    for (int& se : reserved_call_se)
        if (se == se_id) se = 0;
}

// Effects the running event has reserved again are spared, so they sound on without a break. Needs
// the work, since the reservations are kept there.
void SlgEvent_StopReservedCallSE() {
    const LOCAL_EVENT_WORK* w = local_event_work;
    if (!w) return;
    for (int& se : reserved_call_se)
        if (se != 0 && !IsReservedSE(w, se)) {
            gSoundSEStop(se);
            se = 0;
        }
}
