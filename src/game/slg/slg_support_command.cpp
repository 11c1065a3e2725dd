#include "src/game/slg/slg_support_command.h"

#include <cstring>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"

namespace {

constexpr int CHARA_RUNE_SENSE = 43;
constexpr int SUPPORT_TASK_PRIORITY = 4096;
constexpr int SKILL_SENSE_RANGE = 31;
constexpr int SENSE_RANGE_BASE = 2;
constexpr int EFCT_DIG = 0;
constexpr int EFCT_MARKER = 1;
constexpr int MOTION_SENSE = 29;
constexpr int MOTION_SENSE_FOUND = 31;
constexpr int MOTION_SENSE_EMPTY = 32;
constexpr int SE_SENSE = 160;
constexpr int SE_MARKER = 158;
constexpr int VOICE_MARKER = 6;
constexpr int VOICE_FOUND = 7;
constexpr int VOICE_EMPTY = 8;
constexpr int BATTLE_MODE_TURNS = 1;
constexpr int DIALOG_OPEN = 1;

SLG_SUPPORT_WORK local_work;
RNE_WORK rne_work;

void ClearMarkers() {
    for (auto& t : local_work.TREASURE) {
        t.efct_index = -1;
        t.item_no = 0;
    }
}

void StopMarker(int i) {
    auto& t = local_work.TREASURE[i];
    if (t.efct_index >= 0) SlgBtlCommonEfctStopEfct(t.efct_index);
    t.efct_index = -1;
}

const SLG_SCOM_DATA* Row(int unit_index) {
    int chara = SlgUnit_GetCharaID(unit_index, 0);
    for (const SLG_SCOM_DATA& row : scom_data_table)
        if (row.chara_id == chara) return &row;
    return nullptr;
}

bool IsSensingUnit(int unit_index) { return SlgUnit_GetCharaID(unit_index, 0) == CHARA_RUNE_SENSE; }

void Motion(int unit, int motion) { SlgAccess_SetMotion(SlgUnit_GetSCP(unit, 0), motion, 0, 1, 0); }

bool DialogOpen() { return gEventDialogExec() == DIALOG_OPEN; }

int RuneVoiceWait(void*) {
    if (!SlgSound_IsVoiceDataTransEnd()) return 0;
    SlgSound_CallVoice(SlgTask_GetUnitIndex(), VOICE_MARKER);
    return 1;
}

int RuneVoiceInit(void*) {
    SlgSound_StartVoiceDataTrans(SlgTask_GetUnitIndex());
    SlgTask_ChangeFuncMain(RuneVoiceWait, "rune_voice_wait");
    return 0;
}

// ---- The steal ------------------------------------------------------------------

int StealDone(void*) { return DialogOpen() ? 0 : 1; }

void ShowMoney() {
    gEventDialogStealPotch(static_cast<int>(local_work.NOA.potch));
    SlgGameWork_AddStagePotch(static_cast<int>(local_work.NOA.potch));
}

int StealItemShown(void*) {
    if (DialogOpen()) return 0;
    if (local_work.NOA.potch == 0) return 1;
    ShowMoney();
    SlgTask_ChangeFuncMain(StealDone, "SupportNoaDone");
    return 0;
}

int SupportNoaWait(void*) {
    auto& noa = local_work.NOA;
    if (noa.attack_task && SlgTask_IsRunning(noa.attack_task)) return 0;
    noa.attack_task = nullptr;
    if (noa.result >= 0) {
        int chara = SlgUnit_GetCharaID(noa.target_index, 0);
        int item = SlgData_GetStealItemID(chara, noa.result);
        int nums = SlgData_GetStealItemNums(chara, noa.result);
        SlgGameWork_AddStageItem(item, nums);
        gEventDialogAddCItemSteel(item, nums);
        SlgTask_ChangeFuncMain(StealItemShown, "SupportNoaItem");
        return 0;
    }
    if (noa.potch == 0) return 1;
    ShowMoney();
    SlgTask_ChangeFuncMain(StealDone, "SupportNoaDone");
    return 0;
}

int SupportNoaStart(void*) {
    auto& noa = local_work.NOA;
    noa.result = static_cast<short>(SlgCalc_GetStealResult(noa.source_index, noa.target_index, 0));
    noa.potch = SlgCalc_GetStealPotchResult(noa.source_index, noa.target_index);
    int success = noa.result >= 0 || noa.potch > 0 ? 1 : 0;
    if (noa.result >= 0) SlgData_SetStealItemFlag(SlgUnit_GetCharaID(noa.target_index, 0), noa.result, 1);
    SlgUnit_AddTurnExp(noa.source_index, SlgCalc_GetSupportCommandExp(noa.source_index, success));
    noa.attack_task = SlgAttack_StartForNoa(noa.source_index, noa.target_index, success);
    SlgTask_ChangeFuncMain(SupportNoaWait, "SupportNoaWait");
    return 0;
}

}  // namespace

const SLG_SCOM_DATA scom_data_table[SLG_SCOM_DATA_NUMS] = {
    {43, SlgSupport_RneInit, 0},   {50, SlgSupport_DummyFunc, 0}, {37, nullptr, 98},
    {38, nullptr, 99},             {33, nullptr, 100},            {34, SlgSupport_DummyFunc, 0},
    {31, SlgSupport_DummyFunc, 97},
};

void SlgSupport_Init() {
    std::memset(&local_work, 0, sizeof(local_work));
    std::memset(&rne_work, 0, sizeof(rne_work));
    ClearMarkers();
}

void SlgSupport_Quit() {
    for (int i = 0; i < SLG_SUPPORT_TREASURE_NUMS; i++) StopMarker(i);
    std::memset(&local_work, 0, sizeof(local_work));
    ClearMarkers();
}

int SlgSupport_GetMagicID(int unit_index) {
    const SLG_SCOM_DATA* row = Row(unit_index);
    return row ? row->magic_id : 0;
}

SlgTaskFunc SlgSupport_GetExecFunc(int unit_index) {
    const SLG_SCOM_DATA* row = Row(unit_index);
    return row ? row->func : nullptr;
}

SLGTASK* SlgSupport_Start(int unit_index) {
    SlgTaskFunc func = SlgSupport_GetExecFunc(unit_index);
    if (!func) return nullptr;
    SLGTASK* task = SlgTask_AddTaskMain(SUPPORT_TASK_PRIORITY, func, nullptr, "SlgSupport_Start");
    if (task) SlgTask_SetUnitIndex(task, unit_index);
    return task;
}

int SlgSupport_DummyFunc(void*) { return 1; }

// ---- Rune sensing ---------------------------------------------------------------

int SlgSupport_RneInit(void*) {
    int unit = SlgTask_GetUnitIndex();
    int stage = SlgGameWork_GetStageID();
    SLGGRID_POS own{};
    SlgUnit_GetPos(unit, &own);
    rne_work = RNE_WORK{};
    rne_work.effect_id = -1;
    int nums = SlgStage_GetItemNums(stage);
    for (int i = 0; i < nums; i++) {
        const STAGE_ITEM_DATA* d = SlgStage_GetItemData(stage, i);
        if (!d || d->treasure_flag || SlgStage_CheckItemFlag(stage, i)) continue;
        if (d->gpos.v != own.v || d->gpos.h != own.h) continue;
        if (const STAGE_ITEM_KIND* kind = SlgStage_GetItemKind(d, 0)) {
            rne_work.item_id = kind->item_id;
            rne_work.item_no = kind->item_nums;
        }
        rne_work.is_success = 1;
        SlgStage_SetItemFlag(stage, i, 1);
        if (i < SLG_SUPPORT_TREASURE_NUMS) StopMarker(i);
        break;
    }
    Motion(unit, MOTION_SENSE);
    gSoundSECall(SE_SENSE);
    SlgSound_StartVoiceDataTrans(unit);
    SlgTask_ChangeFuncMain(SlgSupport_CheckRneHoru, "SlgSupport_CheckRneHoru");
    return 0;
}

int SlgSupport_CheckRneHoru(void*) {
    int unit = SlgTask_GetUnitIndex();
    if (SlgUnit_IsMotion(unit, 0)) return 0;
    if (rne_work.is_success) {
        SLGGRID_POS own{};
        SlgUnit_GetPos(unit, &own);
        rne_work.effect_id = SlgBtlCommonEfctStartEfct(EFCT_DIG);
        SlgBtlCommonEfctSetGridPos(rne_work.effect_id, own.v, own.h);
        SlgUnit_AddTurnExp(unit, SlgCalc_GetSupportCommandExp(unit, 1));
        Motion(unit, MOTION_SENSE_FOUND);
    } else {
        Motion(unit, MOTION_SENSE_EMPTY);
        SlgUnit_AddTurnExp(unit, SlgCalc_GetSupportCommandExp(unit, 0));
    }
    SlgTask_ChangeFuncMain(SlgSupport_RneVoiceCall, "SlgSupport_RneVoiceCall");
    return 0;
}

int SlgSupport_RneVoiceCall(void*) {
    if (!SlgSound_IsVoiceDataTransEnd()) return 0;
    int unit = SlgTask_GetUnitIndex();
    if (!rne_work.is_success) {
        SlgSound_CallVoice(unit, VOICE_EMPTY);
        return 1;
    }
    SlgSound_CallVoice(unit, VOICE_FOUND);
    SlgTask_ChangeFuncMain(SlgSupport_RneEffectExec, "SlgSupport_RneEffectExec");
    SlgTask_SetContinue(1);
    return 0;
}

int SlgSupport_RneEffectExec(void*) {
    if (!SlgBtlCommonEfctCheckEnd(rne_work.effect_id)) return 0;
    gEventDialogAddItemGet(rne_work.item_id, rne_work.item_no);
    SlgGameWork_AddStageItem(rne_work.item_id, rne_work.item_no);
    SlgTask_ChangeFuncMain(SlgSupport_RneDialogExec, "SlgSupport_RneDialogExec");
    return 0;
}

int SlgSupport_RneDialogExec(void*) { return DialogOpen() ? 0 : 1; }

SLGTASK* SlgSupport_RneGridEfct(int unit_index, int voice_flag) {
    if (!IsSensingUnit(unit_index) || SlgGame_GetMode() != BATTLE_MODE_TURNS) return nullptr;
    int range = SlgUnit_GetSkillParam(unit_index, SKILL_SENSE_RANGE, 0) + SENSE_RANGE_BASE;
    int stage = SlgGameWork_GetStageID();
    SLGGRID_POS own{};
    SlgUnit_GetPos(unit_index, &own);
    SLGTASK* voice_task = nullptr;
    bool first_new = true;
    int nums = SlgStage_GetItemNums(stage);
    for (int i = 0; i < nums && i < SLG_SUPPORT_TREASURE_NUMS; i++) {
        const STAGE_ITEM_DATA* d = SlgStage_GetItemData(stage, i);
        if (!d || d->treasure_flag) continue;
        auto& t = local_work.TREASURE[i];
        if (SlgStage_CheckItemFlag(stage, i)) {
            StopMarker(i);
            continue;
        }
        int dist = SlgGrid_GetDist(&own, &d->gpos);
        if (t.efct_index < 0 && dist <= range) {
            t.efct_index = SlgBtlCommonEfctStartEfct(EFCT_MARKER);
            t.item_no = static_cast<char>(i);
            if (t.efct_index >= 0) SlgBtlCommonEfctSetGridPos(t.efct_index, d->gpos.v, d->gpos.h);
            if (voice_flag && first_new) {
                gSoundSECall(SE_MARKER);
                voice_task = SlgTask_AddTaskMain(SUPPORT_TASK_PRIORITY, RuneVoiceInit, nullptr, "rune_voice_init");
                if (voice_task) SlgTask_SetUnitIndex(voice_task, unit_index);
            }
            first_new = false;
        } else if (t.efct_index >= 0 && dist > range) {
            StopMarker(i);
        }
    }
    return voice_task;
}

void SlgSupport_RneGridEfctAllDispOff(int unit_index) {
    if (!IsSensingUnit(unit_index)) return;
    for (int i = 0; i < SLG_SUPPORT_TREASURE_NUMS; i++) StopMarker(i);
}

// ---- The steal attack -----------------------------------------------------------

SLGTASK* SlgSupport_NoaStart(int unit_index, int dir) {
    auto& noa = local_work.NOA;
    SLGGRID_POS own{};
    SlgUnit_GetPos(unit_index, &own);
    noa.source_index = unit_index;
    noa.target_index = SlgUnit_GetUnitIndexWithDir(&own, dir);
    noa.dir = dir;
    noa.result = -1;
    noa.potch = 0;
    noa.attack_task = nullptr;
    return SlgTask_AddTaskMain(SUPPORT_TASK_PRIORITY, SupportNoaStart, nullptr, "SupportNoaStart");
}
