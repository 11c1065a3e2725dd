/*
 * Runs a unit's chant as a battle task that moves itself from step to step: an optional voice
 * wait, effect creation, start motion, loop, end and exit. The start functions claim a work from
 * one static array, pass it to the task as its data and register the task on the unit. The loop
 * ends on signal 1, or once the chant is released and its minimum time has passed. A work returns
 * to the array by being zeroed, so a pointer to it must not outlive the task.
 */
#include "src/game/slg/slg_chant.h"

#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"

namespace {

constexpr u64 ST_CHANT = 0x20000;
constexpr int MOTION_START = 22, MOTION_LOOP = 23, MOTION_CAST = 24, MOTION_STOPPED = 16;
constexpr u_short FLG_START_OVER = 0x0001, FLG_CHANT_END = 0x0010;

SLG_CHANT_LOCAL_WORK* local_work() {
    static SLG_CHANT_LOCAL_WORK w;
    return &w;
}

// The cast relies on the effect being an EfctMagicControl with its EfctHeader at the start. With
// no effect the bit is simply dropped.
void SetCommonFlg(SLG_CHANT_WORK* w, u_short bit) {
    if (w->efct_header) reinterpret_cast<EfctMagicControl*>(w->efct_header)->commonFlg |= bit;
}

int step_pre_init(void* data);
int step_init(void* data);
int step_motion_wait(void* data);
int step_loop(void* data);
int step_end(void* data);
int step_exit(void* data);

// Entered just from SlgChant_StartNoLoad, which starts the voice transfer itself. The voice can be
// called only when that transfer has ended.
int step_pre_init(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    if (!SlgSound_IsVoiceDataTransEnd()) return 0;
    SlgSound_CallVoice(w->unit_index, 10);
    SlgTask_ChangeFuncMain(step_init, "step_init");
    return 0;
}

// Returning 0 without changing the step repeats it, so the chant waits here until the effect
// exists. A resumed chant skips the start motion because SlgChant_StartResume has already set the
// loop motion.
int step_init(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    if (!SlgMagicEnchantEfctCreate(&w->efct_header, w->rune_id, w->scp, 0)) return 0;
    if (w->play_motion && !w->is_resume) SlgUnit_ChangeMotion(w->unit_index, MOTION_START, 5);
    SlgTask_ChangeFuncMain(step_motion_wait, "step_motion_wait");
    return 0;
}

int step_motion_wait(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    if (SlgUnit_IsMotion(w->unit_index, 0)) return 0;
    if (w->play_motion) SlgUnit_ChangeMotion(w->unit_index, MOTION_LOOP, 0);
    SetCommonFlg(w, FLG_START_OVER);
    SlgTask_ChangeFuncMain(step_loop, "step_loop");
    return 0;
}

int CastModelFrames(int unit) {
    const int chara = SlgUnit_GetCharaID(unit, 0);
    const int model = chara > 0 ? SlgData_GetModelIDNow(chara) : 0;
    return model == 123 || model == 238 || model == 242 ? 5 : 0;
}

// With the chant status on the unit, release means that the task's loop flag has been cleared;
// otherwise it means that the load is done or none was given. Release counts only after
// SLG_CHANT_MIN_TIME, while signal 1 ends the loop at once.
int step_loop(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    w->timer += gGetDT();
    const bool stopped = (SlgTask_GetSignal() & 1) != 0;
    bool released;
    if (SlgUnit_CheckStatus(w->unit_index, ST_CHANT)) released = !SlgTask_GetLoopFlag();
    else released = w->sync_code < 0 || gDataLoadSync(w->sync_code) == 0;
    if (!stopped && !(released && w->timer >= SLG_CHANT_MIN_TIME)) return 0;
    w->timer = 0.0f;
    int g = 0;
    if (stopped) {
        SlgUnit_ChangeMotion(w->unit_index, MOTION_STOPPED, 10);
    } else if (w->play_motion) {
        // Spells 6 and 30 add 14 both to the motion call and to the wait before step_end. With
        // model 123 the motion call gets 5 + 14 = 19.
        g = w->magic_id == 6 || w->magic_id == 30 ? 14 : 0;
        SlgUnit_ChangeMotion(w->unit_index, MOTION_CAST, CastModelFrames(w->unit_index) + g);
        SlgUnit_ReserveChangeNeutralMotion(w->unit_index, 0);
    }
    SlgTask_WaitCancel();
    SlgTask_SetWaitTime(gGetFtoT(SlgRune_GetMgcVoiceWaitFrame(w->unit_index) + g));
    SlgTask_ChangeFuncMain(step_end, "step_end");
    return 0;
}

// The sound is for a chant across turns that was released, so the status has to be tested before
// it is cleared below. A stopped chant stays silent.
int step_end(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    if (!(SlgTask_GetSignal() & 1) && SlgUnit_CheckStatus(w->unit_index, ST_CHANT)) gSoundSECall(163);
    SlgUnit_SetStatus(w->unit_index, ST_CHANT, 0);
    SlgUnit_SetChantTask(w->unit_index, nullptr, 0, 0);
    SetCommonFlg(w, FLG_CHANT_END);
    SlgTask_ChangeFuncMain(step_exit, "step_exit");
    return 0;
}

// The effect is cleared only after it drops its active flag. A clear that still returns a header
// is tried again on the next call, and the work is freed last because the steps need its effect
// and rune.
int step_exit(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    w->timer += gGetDT();
    if (w->efct_header && (w->efct_header->core.flg & SLG_RUNE_EFCT_FLG_ACTIVE)) return 0;
    if (w->efct_header) {
        w->efct_header = SlgMagicEnchantEfctClear(w->efct_header, w->rune_id, 0);
        if (w->efct_header) return 0;
    }
    std::memset(w, 0, sizeof *w);
    return 1;
}

// A chant whose task is deleted before its end gives its work back at once,
// so that its slot is not lost for the rest of the battle.
int destructor(void* data) {
    auto* w = static_cast<SLG_CHANT_WORK*>(data);
    if (w->efct_header) SlgMagicEnchantEfctClear(w->efct_header, w->rune_id, 1);
    std::memset(w, 0, sizeof *w);
    return 0;
}

// Takes the first work whose be is 0 and returns null when all are in use. The cast motions are
// played for runes with info bit 16 or spells of type 1.
SLG_CHANT_WORK* Claim(int unit_index, int rune_id, int magic_id, int sync_code) {
    for (SLG_CHANT_WORK& w : local_work()->work) {
        if (w.be) continue;
        std::memset(&w, 0, sizeof w);
        w.be = 1;
        w.sync_code = sync_code;
        w.unit_index = unit_index;
        w.rune_id = static_cast<short>(rune_id);
        w.magic_id = static_cast<short>(magic_id);
        w.scp = SlgUnit_GetSCP(unit_index, 0);
        w.play_motion = gSlgSphereGetInfo(rune_id, 16) || gSlgMagicGetMagicType(magic_id) == 1 ? 1 : 0;
        return &w;
    }
    return nullptr;
}

// On failure the work is given back here, so a null result leaves the caller nothing to free. The
// loop flag is what later holds a chant across turns in step_loop.
SLGTASK* AddChantTask(SLG_CHANT_WORK* w, SlgTaskFunc first, bool loop) {
    SLGTASK* task = SlgTask_AddTaskMain(0, first, w, "chant");
    if (!task) {
        std::memset(w, 0, sizeof *w);
        return nullptr;
    }
    SlgTask_SetDestructor(task, destructor);
    SlgUnit_SetChantTask(w->unit_index, task, w->rune_id, w->magic_id);
    if (loop) SlgTask_SetLoopFlag(task, 1);
    return task;
}

int StartSound(int magic_id) {
    switch (gSlgMagicGetMagicType(magic_id)) {
    case 1: return 200;
    case 2:
    case 4: return gSlgMagicIsMagicSword(magic_id) ? 200 : 199;
    case 3: return 300;
    case 5: return 309;
    default: return 0;
    }
}

}  // namespace

void SlgChant_Init() { std::memset(local_work(), 0, sizeof(SLG_CHANT_LOCAL_WORK)); }

// The effects go first, since zeroing the works loses the only pointers to them kept here.
void SlgChant_Quit() {
    for (SLG_CHANT_WORK& w : local_work()->work)
        if (w.be && w.efct_header) SlgMagicEnchantEfctClear(w.efct_header, w.rune_id, 1);
    SlgChant_Init();
}

SLGTASK* SlgChant_Start(int unit_index, int rune_id, int magic_id, int load_sync) {
    SLG_CHANT_WORK* w = Claim(unit_index, rune_id, magic_id, load_sync);
    if (!w) return nullptr;
    SLGTASK* task = AddChantTask(w, step_init, false);
    if (task && StartSound(magic_id)) gSoundSECall(StartSound(magic_id));
    return task;
}

SLGTASK* SlgChant_StartNoLoad(int unit_index, int rune_id, int magic_id) {
    if (rune_id < 0) return nullptr;
    SLG_CHANT_WORK* w = Claim(unit_index, rune_id, magic_id, -1);
    if (!w) return nullptr;
    SlgSound_InitVoiceDataTrans();
    SlgSound_StartVoiceDataTrans(unit_index);
    SLGTASK* task = AddChantTask(w, step_pre_init, true);
    if (task) gSoundSECall(200);
    return task;
}

// The status is set after the start but before step_loop first tests it; without it the sync code
// of -1 would release the chant after the minimum time.
void SlgChant_StartWaitTurn(int unit_index, int rune_id, int magic_id) {
    SlgChant_StartNoLoad(unit_index, rune_id, magic_id);
    SlgUnit_SetStatus(unit_index, ST_CHANT, 1);
    SlgUnit_SetStatusParam(unit_index, ST_CHANT, -1);
}

// The signal makes step_loop end without waiting for a release, and makes step_end skip its sound.
void SlgChant_StopWaitTurn(int unit_index) {
    SlgTask_SetSignal(SlgUnit_GetChantTask(unit_index), 1);
    SlgUnit_SetStatus(unit_index, ST_CHANT, 0);
    SlgUnit_SetStatusParam(unit_index, ST_CHANT, -1);
}

// Plays neither voice nor start sound. The chant status is not set here, so the unit must already
// carry it for step_loop to hold the chant.
void SlgChant_StartResume(int unit_index, int rune_id, int magic_id) {
    if (rune_id < 0) return;
    SLG_CHANT_WORK* w = Claim(unit_index, rune_id, magic_id, -1);
    if (!w) return;
    w->is_resume = 1;
    SlgUnit_ChangeMotion(unit_index, MOTION_LOOP, 0);
    AddChantTask(w, step_init, true);
}

void SlgChant_SetEfctAlpha(SLGTASK* task, float at, float time) {
    if (!SlgTask_IsRunning(task)) return;
    auto* w = static_cast<SLG_CHANT_WORK*>(SlgTask_GetData(task));
    if (w && w->efct_header) EfctBasicSetFadeAlphaAnime(w->efct_header, at, time);
}
