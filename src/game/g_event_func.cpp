#include "src/game/g_event_func.h"

#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_dar.h"

namespace {

// Reads the operands of the running command as its entry lists them.
void SkipOperands(GFuncObject* obj, u_int index) {
    for (const char* k = gfunc_operand_list[index].operands; *k; k++) {
        if (*k == 'h')
            gFuncObjectGetUData(obj, 2);
        else if (*k == 'a')
            gFuncObjectGetAData(obj);
        else
            gFuncObjectGetUData(obj, 4);
    }
}

// Entries whose layers are not built yet: operands read, script ended.
int ReadOperandsAndFail(GFuncObject* obj) {
    const u_int index = (obj->code[0] | obj->code[1] << 8) & 0x3FF;
    SkipOperands(obj, index);
    return G_FAIL;
}

int Condition(bool holds) { return holds ? G_NEXT : G_FAIL; }

// Equality codes: 0 equal, 1 not equal, anything else fails.
int CompareEqual(u32 code, bool equal) {
    if (code == 0) return Condition(equal);
    if (code == 1) return Condition(!equal);
    return G_FAIL;
}

int BreakStep(GFuncObject* obj) {
    if (obj->timer == 0) return G_WAIT;
    return gEventIsPause() ? G_WAIT : G_NEXT;
}

}  // namespace

#define G_FUNC_LATER(name) \
    int name(GFuncObject* obj) { return ReadOperandsAndFail(obj); }

int gFuncDummy(GFuncObject*) { return G_NEXT; }

int gFuncSetScript(GFuncObject* obj) {
    const int who = static_cast<int>(gFuncObjectGetUData(obj, 2));
    const u8* script = gFuncObjectGetAData(obj);
    if (obj->fault) return G_FAIL;
    const u8* end = obj->area_end;
    gFuncObjectSetScript(gFuncObjectGetPointer(who), script, end);
    return G_NEXT;
}

int gFuncSetEventScript(GFuncObject* obj) {
    const int who = static_cast<int>(gFuncObjectGetUData(obj, 2));
    const int buff = static_cast<int>(gFuncObjectGetUData(obj, 2));
    if (obj->fault) return G_FAIL;
    const u8* script = gEventGetDataAddress(buff);
    const u8* end = gEventGetDataEnd(buff);
    GFuncObject* target = gFuncObjectGetPointer(who);
    if (!target) target = gFuncObjectGetPointer(0);
    gFuncObjectDie(target);
    if (!script) return G_FAIL;
    gFuncObjectSetScript(target, script, end);
    return G_NEXT;
}

int gFuncSetEventScriptList(GFuncObject* obj) {
    const u32 slot = gFuncObjectGetUData(obj, 4);
    const u32 dar_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    if (slot >= GEVENT_SLOT_N) {
        scePrintf("event script: slot %u refused\n", slot);
        return G_NEXT;
    }
    if (dar_id == 0)
        gEventSetScriptListData(static_cast<int>(slot), nullptr, 0);
    else
        gEventSetScriptListData(static_cast<int>(slot), static_cast<const u8*>(DarDataAddress(dar_id)),
                                DarDataSize(dar_id));
    return G_NEXT;
}

int gFuncWait(GFuncObject* obj) {
    const u32 steps = gFuncObjectGetUData(obj, 2);
    return obj->timer >= steps ? G_NEXT : G_WAIT;
}

int gFuncWaitSec(GFuncObject* obj) {
    const float sec = gFuncObjectGetFData(obj);
    return gGetFtoT(obj->timer) >= sec ? G_NEXT : G_WAIT;
}

int gFuncBreak(GFuncObject* obj) { return BreakStep(obj); }
int gFuncBreakEvent(GFuncObject* obj) { return BreakStep(obj); }

int gFuncDie(GFuncObject* obj) {
    gFuncObjectDie(obj);
    return G_WAIT;
}

int gFuncADJump(GFuncObject* obj) {
    const u8* target = gFuncObjectGetAData(obj);
    if (obj->fault) return G_FAIL;
    obj->data = target;
    return G_NEXT;
}

int gFuncPrintString(GFuncObject* obj) {
    gFuncObjectGetUData(obj, 4);
    return G_NEXT;
}

int gFuncCompareMessageSelectResult(GFuncObject* obj) {
    gFuncObjectGetUData(obj, 2);
    const u32 value = gFuncObjectGetUData(obj, 2);
    const u32 cmp = gFuncObjectGetUData(obj, 2);
    return CompareEqual(cmp, gEventGetMessageSelectResult() == static_cast<int>(value));
}

int gFuncPadDicided(GFuncObject*) { return Condition(gPadPushF(0, 0)); }
int gFuncPadCanceled(GFuncObject*) { return Condition(gPadPushF(0, 1)); }

int gFuncPadPush(GFuncObject* obj) {
    const u32 buttons = gFuncObjectGetUData(obj, 4);
    return Condition((gPadPush(0) & buttons) != 0);
}

int gFuncPadPress(GFuncObject* obj) {
    const u32 buttons = gFuncObjectGetUData(obj, 4);
    return Condition((gPadPress(0) & buttons) != 0);
}

int gFuncSetFlagValue(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    const u32 value = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    gFlagSetValue(id, static_cast<u8>(value & 255));
    return G_NEXT;
}

int gFuncIncFlagValue(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    const int value = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    gFlagIncValue(id, value);
    return G_NEXT;
}

int gFuncCheckFlag(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    return Condition(gFlagGetValue(id) != 0);
}

int gFuncCompareFlag(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    const int v = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    const int f = gFlagGetValue(id);
    switch (cmp) {
        case 0: return Condition(f == v);
        case 1: return Condition(f >= v);
        case 2: return Condition(f > v);
        case 3: return Condition(f <= v);
        case 4: return Condition(f < v);
        case 5: return Condition(f != v);
        default: return G_FAIL;
    }
}

int gFuncEnterEvent(GFuncObject*) {
    gEventEnterEvent();
    return G_NEXT;
}

int gFuncExitEvent(GFuncObject*) {
    gEventExitEvent();
    return G_NEXT;
}

int gFuncExitEvent2(GFuncObject*) { return G_NEXT; }

int gFuncExecCheckStatus(GFuncObject*) {
    gEventSetEventStatus(2);
    if (!gEventIsStatusSkip()) gEventExec(8);
    gEventSetEventStatus(1);
    gGraphicFadeoutTime(0.0f, 0, 0, 0, 0);
    return G_NEXT;
}

int gFuncEventDialogExec(GFuncObject*) {
    if (gEventDialogExec()) return G_WAIT;
    gGraphicFadeinTime(0.0f);
    return G_NEXT;
}

int gFuncEventSetBlackBackEvent(GFuncObject*) {
    gEventSetBlackBackEvent();
    return G_NEXT;
}

int gFuncIsEvent(GFuncObject*) { return Condition(gEventGetEventStatus() == 1); }

int gFuncIsNotEvent(GFuncObject*) {
    return Condition(!gEventIsLoadEventID() && gEventDialogGetStatus() != 1 && gEventGetEventStatus() == 0);
}

int gFuncIsMapChange(GFuncObject*) { return G_NEXT; }

int gFuncEndEvent(GFuncObject*) { return Condition(gEventGetEventStatus() == 2); }

int gFuncSetEventDarAddress(GFuncObject* obj) {
    const u32 buff = gFuncObjectGetUData(obj, 4);
    const u32 dar_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    return gEventSetDarAddress(static_cast<int>(buff), dar_id) ? G_FAIL : G_NEXT;
}

int gFuncCheckEventDarAddress(GFuncObject* obj) {
    const u32 buff = gFuncObjectGetUData(obj, 4);
    return Condition(gEventGetDataAddress(static_cast<int>(buff)) != nullptr);
}

int gFuncSetEventStatus(GFuncObject* obj) {
    const u32 value = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    gEventSetEventStatus(static_cast<int>(value));
    return G_NEXT;
}

int gFuncCompareEventStatus(GFuncObject* obj) {
    const u32 value = gFuncObjectGetUData(obj, 4);
    return Condition(static_cast<u32>(gEventGetEventStatus()) == value);
}

int gFuncEventSetGameOver(GFuncObject*) {
    gEventSetGameOver();
    return G_NEXT;
}

int gFuncEventLoadEventID(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    gEventLoadEventID(static_cast<int>(id));
    return G_NEXT;
}

int gFuncMenuDialogDispOff(GFuncObject*) {
    gEventDialogInit();
    gEventDialogSetItemDisplaySwitch(1);
    gEventDialogSetPartyDisplaySwitch(1);
    return G_NEXT;
}

int gFuncStartEventTimer(GFuncObject*) {
    gEventStartEventTimer();
    return G_NEXT;
}

int gFuncIsWorldMapChange(GFuncObject*) { return Condition(!gEventIsWorldMapChange()); }
int gFuncIsSimulationChange(GFuncObject*) { return Condition(!gEventIsSimulationChange()); }

int gFuncSetEnding(GFuncObject*) {
    gEventSetEnding();
    return G_NEXT;
}

int gFuncEventDialogZavTrauma(GFuncObject*) {
    gEventDialogZavTrauma();
    return G_NEXT;
}

int gFuncEventDialogDungeonEscape(GFuncObject*) {
    gEventDialogDungeonEscape();
    return G_NEXT;
}

G_FUNC_LATER(gFuncADJumpSelectMessage)
G_FUNC_LATER(gFuncAddItemValue)
G_FUNC_LATER(gFuncSubItemValue)
G_FUNC_LATER(gFuncCompareItemNum)
G_FUNC_LATER(gFuncDataLoadDar)
G_FUNC_LATER(gFuncDataFree)
G_FUNC_LATER(gFuncSetCharaModelType)
G_FUNC_LATER(gFuncAddCharaLovePoint)
G_FUNC_LATER(gFuncJoinIn)
G_FUNC_LATER(gFuncJoinOut)
G_FUNC_LATER(gFuncPartyOutAll)
G_FUNC_LATER(gFuncCompareParty)
G_FUNC_LATER(gFuncSetCharaFlags)
G_FUNC_LATER(gFuncSetCharaDeadStatus)
G_FUNC_LATER(gFuncSetCharaEyeDirection)
G_FUNC_LATER(gFuncSetCharaEyeDirectionLock)
G_FUNC_LATER(gFuncSetCharaEquipment)
G_FUNC_LATER(gFuncSetMessageDarAddress)
G_FUNC_LATER(gFuncDeleteMessageDarAddress)
G_FUNC_LATER(gFuncInitSubtitleMessage)
G_FUNC_LATER(gFuncSetSubtitleSoundStream)
G_FUNC_LATER(gFuncStartSubtitleSoundStream)
G_FUNC_LATER(gFuncSetSubtitleSoundStreamDirect)
G_FUNC_LATER(gFuncStartSubtitleSoundStreamDirect)
G_FUNC_LATER(gFuncQuitSubtitleMessage)
G_FUNC_LATER(gFuncNextPageSubtitleMessage)
G_FUNC_LATER(gFuncInitSubtitlePartyMessage)
G_FUNC_LATER(gFuncSetSubtitlePartySoundStream)
G_FUNC_LATER(gFuncDrawSubtitleMessage)
G_FUNC_LATER(gFuncGetSubtitleMessageEnd)
G_FUNC_LATER(gFuncGetSubtitleMessageEndAll)
G_FUNC_LATER(gFuncClearSubtitleMessage)
G_FUNC_LATER(gFuncCheckCharaStatus)
G_FUNC_LATER(gFuncCompareCharaLevel)
G_FUNC_LATER(gFuncCheckPad1Push)
G_FUNC_LATER(gFuncCheckPad2Push)
G_FUNC_LATER(gFuncEventEffectInit)
G_FUNC_LATER(gFuncEventEffectQuit)
G_FUNC_LATER(gFuncEventEffectStart)
G_FUNC_LATER(gFuncEventEffectStop)
G_FUNC_LATER(gFuncEventEffectRestart)
G_FUNC_LATER(gFuncEventEffectDispSwitch)
G_FUNC_LATER(gFuncEventEffectSetPos)
G_FUNC_LATER(gFuncEventEffectAddSourceChara)
G_FUNC_LATER(gFuncEventEffectAddSourceModel)
G_FUNC_LATER(gFuncEventEffectChangeSourceChara)
G_FUNC_LATER(gFuncEventEffectChangeSourceModel)
G_FUNC_LATER(gFuncEventEffectAddTargetChara)
G_FUNC_LATER(gFuncEventEffectAddTargetModel)
G_FUNC_LATER(gFuncEventEffectChangeTargetChara)
G_FUNC_LATER(gFuncEventEffectChangeTargetModel)
G_FUNC_LATER(gFuncEventEffectSetPoint)
G_FUNC_LATER(gFuncEventEffectNextStep)
G_FUNC_LATER(gFuncEventEffectAutoNextStep)
G_FUNC_LATER(gFuncEventEffectSetRotate)
G_FUNC_LATER(gFuncEventEffectPrepareWarp)
G_FUNC_LATER(gFuncEventEffectWarp)
G_FUNC_LATER(gFuncMapEffectStart)
G_FUNC_LATER(gFuncMapEffectStop)
G_FUNC_LATER(gFuncCheckMapHitON)
G_FUNC_LATER(gFuncCheckMapHitOFF)
G_FUNC_LATER(gFuncIsWorldMap)
G_FUNC_LATER(gFuncSetFadeinTime)
G_FUNC_LATER(gFuncIsFadeinEnd)
G_FUNC_LATER(gFuncSetFadeoutTime)
G_FUNC_LATER(gFuncIsFadeoutEnd)
G_FUNC_LATER(gFuncSetFixFadeTime)
G_FUNC_LATER(gFuncSetCrossFadeTime)
G_FUNC_LATER(gFuncSet3DFadeinTime)
G_FUNC_LATER(gFuncSet3DFadeoutTime)
G_FUNC_LATER(gFuncEventSetOtherStepFlag)
G_FUNC_LATER(gFuncSetPlayerPotch)
G_FUNC_LATER(gFuncAddPlayerPotch)
G_FUNC_LATER(gFuncComparePlayerPotch)
G_FUNC_LATER(gFuncSoundSECall)
G_FUNC_LATER(gFuncSoundSEStop)
G_FUNC_LATER(gFuncSoundOyasumiSECall)
G_FUNC_LATER(gFuncSetWorldMapChange)
G_FUNC_LATER(gFuncCheckWorldMapID)
G_FUNC_LATER(gFuncSetSimulationChange)
G_FUNC_LATER(gFuncCheckSimulationStageID)
G_FUNC_LATER(gFuncUnitCreateStageGroup)
G_FUNC_LATER(gFuncCheckWorldSelectPlaceID)
G_FUNC_LATER(gFuncCheckWorldMovePlaceID)
G_FUNC_LATER(gFuncSetWorldMapRouteStatus)
G_FUNC_LATER(gFuncSetUnitePointMax)
G_FUNC_LATER(gFuncGrowUpZav)
G_FUNC_LATER(gFuncMapSceneSetEventGroupFlag)
G_FUNC_LATER(gFuncCheckVellNakamaFlag)
G_FUNC_LATER(gFuncCompareWeek)
G_FUNC_LATER(gFuncCheckCurrentCharaID)
G_FUNC_LATER(gFuncSetRudaDungeon)
G_FUNC_LATER(gFuncIsRudaDungeonStage)
G_FUNC_LATER(gFuncNakamaOutMoment)
G_FUNC_LATER(gFuncNakamaReturn)
G_FUNC_LATER(gFuncCheckVudeLand)
G_FUNC_LATER(gFuncCampEventCheck)
G_FUNC_LATER(gFuncWmapIncData)
G_FUNC_LATER(gFuncCheckCIPLevel)
G_FUNC_LATER(gFuncClearVudeLandFlag)
G_FUNC_LATER(gFuncCheckCharaCampEvent)
G_FUNC_LATER(gFuncCheckShopID)
G_FUNC_LATER(gFuncNakamaOutMomentExceptViver)
G_FUNC_LATER(gFuncCheckCharaDeadOrLeave)

const GFuncInfo gfunc_info_list[GFUNC_INFO_N] = {
    {gFuncDummy},   // 0
    {gFuncSetScript},   // 1
    {gFuncSetEventScript},   // 2
    {gFuncSetEventScriptList},   // 3
    {gFuncWait},   // 4
    {gFuncWaitSec},   // 5
    {gFuncBreak},   // 6
    {gFuncBreakEvent},   // 7
    {gFuncDie},   // 8
    {gFuncADJump},   // 9
    {gFuncPrintString},   // 10
    {gFuncADJumpSelectMessage},   // 11
    {gFuncCompareMessageSelectResult},   // 12
    {gFuncPadDicided},   // 13
    {gFuncPadCanceled},   // 14
    {gFuncPadPush},   // 15
    {gFuncPadPress},   // 16
    {gFuncSetFlagValue},   // 17
    {gFuncIncFlagValue},   // 18
    {gFuncCheckFlag},   // 19
    {gFuncCompareFlag},   // 20
    {gFuncAddItemValue},   // 21
    {gFuncSubItemValue},   // 22
    {gFuncCompareItemNum},   // 23
    {gFuncDataLoadDar},   // 24
    {gFuncDataFree},   // 25
    {gFuncEnterEvent},   // 26
    {gFuncExitEvent},   // 27
    {gFuncExitEvent2},   // 28
    {gFuncExecCheckStatus},   // 29
    {gFuncEventDialogExec},   // 30
    {gFuncEventSetBlackBackEvent},   // 31
    {gFuncIsEvent},   // 32
    {gFuncIsNotEvent},   // 33
    {gFuncIsMapChange},   // 34
    {gFuncEndEvent},   // 35
    {gFuncSetEventDarAddress},   // 36
    {gFuncCheckEventDarAddress},   // 37
    {gFuncSetEventStatus},   // 38
    {gFuncCompareEventStatus},   // 39
    {gFuncSetCharaModelType},   // 40
    {gFuncAddCharaLovePoint},   // 41
    {gFuncJoinIn},   // 42
    {gFuncJoinOut},   // 43
    {gFuncPartyOutAll},   // 44
    {gFuncCompareParty},   // 45
    {gFuncSetCharaFlags},   // 46
    {gFuncSetCharaDeadStatus},   // 47
    {gFuncSetCharaEyeDirection},   // 48
    {gFuncSetCharaEyeDirectionLock},   // 49
    {gFuncSetCharaEquipment},   // 50
    {gFuncSetMessageDarAddress},   // 51
    {gFuncDeleteMessageDarAddress},   // 52
    {gFuncInitSubtitleMessage},   // 53
    {gFuncSetSubtitleSoundStream},   // 54
    {gFuncStartSubtitleSoundStream},   // 55
    {gFuncSetSubtitleSoundStreamDirect},   // 56
    {gFuncStartSubtitleSoundStreamDirect},   // 57
    {gFuncQuitSubtitleMessage},   // 58
    {gFuncNextPageSubtitleMessage},   // 59
    {gFuncInitSubtitlePartyMessage},   // 60
    {gFuncSetSubtitlePartySoundStream},   // 61
    {gFuncDrawSubtitleMessage},   // 62
    {gFuncGetSubtitleMessageEnd},   // 63
    {gFuncGetSubtitleMessageEndAll},   // 64
    {gFuncClearSubtitleMessage},   // 65
    {gFuncCheckCharaStatus},   // 66
    {gFuncCompareCharaLevel},   // 67
    {gFuncCheckPad1Push},   // 68
    {gFuncCheckPad2Push},   // 69
    {gFuncEventEffectInit},   // 70
    {gFuncEventEffectQuit},   // 71
    {gFuncEventEffectStart},   // 72
    {gFuncEventEffectStop},   // 73
    {gFuncEventEffectRestart},   // 74
    {gFuncEventEffectDispSwitch},   // 75
    {gFuncEventEffectSetPos},   // 76
    {gFuncEventEffectAddSourceChara},   // 77
    {gFuncEventEffectAddSourceModel},   // 78
    {gFuncEventEffectChangeSourceChara},   // 79
    {gFuncEventEffectChangeSourceModel},   // 80
    {gFuncEventEffectAddTargetChara},   // 81
    {gFuncEventEffectAddTargetModel},   // 82
    {gFuncEventEffectChangeTargetChara},   // 83
    {gFuncEventEffectChangeTargetModel},   // 84
    {gFuncEventEffectSetPoint},   // 85
    {gFuncEventEffectNextStep},   // 86
    {gFuncEventEffectAutoNextStep},   // 87
    {gFuncEventEffectSetRotate},   // 88
    {gFuncEventEffectPrepareWarp},   // 89
    {gFuncEventEffectWarp},   // 90
    {gFuncMapEffectStart},   // 91
    {gFuncMapEffectStop},   // 92
    {gFuncEventSetGameOver},   // 93
    {gFuncEventLoadEventID},   // 94
    {gFuncCheckMapHitON},   // 95
    {gFuncCheckMapHitOFF},   // 96
    {gFuncIsWorldMap},   // 97
    {gFuncSetFadeinTime},   // 98
    {gFuncIsFadeinEnd},   // 99
    {gFuncSetFadeoutTime},   // 100
    {gFuncIsFadeoutEnd},   // 101
    {gFuncSetFixFadeTime},   // 102
    {gFuncSetCrossFadeTime},   // 103
    {gFuncSet3DFadeinTime},   // 104
    {gFuncSet3DFadeoutTime},   // 105
    {gFuncEventSetOtherStepFlag},   // 106
    {gFuncMenuDialogDispOff},   // 107
    {gFuncSetPlayerPotch},   // 108
    {gFuncAddPlayerPotch},   // 109
    {gFuncComparePlayerPotch},   // 110
    {gFuncSoundSECall},   // 111
    {gFuncSoundSEStop},   // 112
    {gFuncSoundOyasumiSECall},   // 113
    {gFuncStartEventTimer},   // 114
    {gFuncSetWorldMapChange},   // 115
    {gFuncIsWorldMapChange},   // 116
    {gFuncCheckWorldMapID},   // 117
    {gFuncSetSimulationChange},   // 118
    {gFuncIsSimulationChange},   // 119
    {gFuncCheckSimulationStageID},   // 120
    {gFuncUnitCreateStageGroup},   // 121
    {gFuncCheckWorldSelectPlaceID},   // 122
    {gFuncCheckWorldMovePlaceID},   // 123
    {gFuncSetWorldMapRouteStatus},   // 124
    {gFuncSetUnitePointMax},   // 125
    {gFuncGrowUpZav},   // 126
    {gFuncMapSceneSetEventGroupFlag},   // 127
    {gFuncSetEnding},   // 128
    {gFuncCheckVellNakamaFlag},   // 129
    {gFuncCompareWeek},   // 130
    {gFuncCheckCurrentCharaID},   // 131
    {gFuncSetRudaDungeon},   // 132
    {gFuncIsRudaDungeonStage},   // 133
    {gFuncNakamaOutMoment},   // 134
    {gFuncNakamaReturn},   // 135
    {gFuncEventDialogZavTrauma},   // 136
    {gFuncEventDialogDungeonEscape},   // 137
    {gFuncCheckVudeLand},   // 138
    {gFuncCampEventCheck},   // 139
    {gFuncWmapIncData},   // 140
    {gFuncCheckCIPLevel},   // 141
    {gFuncClearVudeLandFlag},   // 142
    {gFuncCheckCharaCampEvent},   // 143
    {gFuncCheckShopID},   // 144
    {gFuncNakamaOutMomentExceptViver},   // 145
    {gFuncCheckCharaDeadOrLeave},   // 146
};

const GFuncOperandInfo gfunc_operand_list[GFUNC_INFO_N] = {
    {"gFuncDummy", ""},   // 0
    {"gFuncSetScript", "ha"},   // 1
    {"gFuncSetEventScript", "hh"},   // 2
    {"gFuncSetEventScriptList", "ww"},   // 3
    {"gFuncWait", "h"},   // 4
    {"gFuncWaitSec", "f"},   // 5
    {"gFuncBreak", ""},   // 6
    {"gFuncBreakEvent", ""},   // 7
    {"gFuncDie", ""},   // 8
    {"gFuncADJump", "a"},   // 9
    {"gFuncPrintString", "a"},   // 10
    {"gFuncADJumpSelectMessage", "wwa"},   // 11
    {"gFuncCompareMessageSelectResult", "hhh"},   // 12
    {"gFuncPadDicided", ""},   // 13
    {"gFuncPadCanceled", ""},   // 14
    {"gFuncPadPush", "w"},   // 15
    {"gFuncPadPress", "w"},   // 16
    {"gFuncSetFlagValue", "ww"},   // 17
    {"gFuncIncFlagValue", "ww"},   // 18
    {"gFuncCheckFlag", "w"},   // 19
    {"gFuncCompareFlag", "www"},   // 20
    {"gFuncAddItemValue", "ww"},   // 21
    {"gFuncSubItemValue", "ww"},   // 22
    {"gFuncCompareItemNum", "www"},   // 23
    {"gFuncDataLoadDar", "hhw"},   // 24
    {"gFuncDataFree", "w"},   // 25
    {"gFuncEnterEvent", ""},   // 26
    {"gFuncExitEvent", ""},   // 27
    {"gFuncExitEvent2", ""},   // 28
    {"gFuncExecCheckStatus", ""},   // 29
    {"gFuncEventDialogExec", ""},   // 30
    {"gFuncEventSetBlackBackEvent", ""},   // 31
    {"gFuncIsEvent", ""},   // 32
    {"gFuncIsNotEvent", ""},   // 33
    {"gFuncIsMapChange", ""},   // 34
    {"gFuncEndEvent", ""},   // 35
    {"gFuncSetEventDarAddress", "ww"},   // 36
    {"gFuncCheckEventDarAddress", "w"},   // 37
    {"gFuncSetEventStatus", "w"},   // 38
    {"gFuncCompareEventStatus", "w"},   // 39
    {"gFuncSetCharaModelType", "ww"},   // 40
    {"gFuncAddCharaLovePoint", "www"},   // 41
    {"gFuncJoinIn", "w"},   // 42
    {"gFuncJoinOut", "w"},   // 43
    {"gFuncPartyOutAll", ""},   // 44
    {"gFuncCompareParty", "wwhh"},   // 45
    {"gFuncSetCharaFlags", "www"},   // 46
    {"gFuncSetCharaDeadStatus", "ww"},   // 47
    {"gFuncSetCharaEyeDirection", "ww"},   // 48
    {"gFuncSetCharaEyeDirectionLock", "ww"},   // 49
    {"gFuncSetCharaEquipment", "ww"},   // 50
    {"gFuncSetMessageDarAddress", "ww"},   // 51
    {"gFuncDeleteMessageDarAddress", "w"},   // 52
    {"gFuncInitSubtitleMessage", "wwww"},   // 53
    {"gFuncSetSubtitleSoundStream", "w"},   // 54
    {"gFuncStartSubtitleSoundStream", ""},   // 55
    {"gFuncSetSubtitleSoundStreamDirect", "w"},   // 56
    {"gFuncStartSubtitleSoundStreamDirect", ""},   // 57
    {"gFuncQuitSubtitleMessage", ""},   // 58
    {"gFuncNextPageSubtitleMessage", "w"},   // 59
    {"gFuncInitSubtitlePartyMessage", "wwwwwww"},   // 60
    {"gFuncSetSubtitlePartySoundStream", "wwww"},   // 61
    {"gFuncDrawSubtitleMessage", ""},   // 62
    {"gFuncGetSubtitleMessageEnd", "w"},   // 63
    {"gFuncGetSubtitleMessageEndAll", ""},   // 64
    {"gFuncClearSubtitleMessage", ""},   // 65
    {"gFuncCheckCharaStatus", "w"},   // 66
    {"gFuncCompareCharaLevel", "www"},   // 67
    {"gFuncCheckPad1Push", "w"},   // 68
    {"gFuncCheckPad2Push", "w"},   // 69
    {"gFuncEventEffectInit", "w"},   // 70
    {"gFuncEventEffectQuit", ""},   // 71
    {"gFuncEventEffectStart", "w"},   // 72
    {"gFuncEventEffectStop", "w"},   // 73
    {"gFuncEventEffectRestart", "w"},   // 74
    {"gFuncEventEffectDispSwitch", "ww"},   // 75
    {"gFuncEventEffectSetPos", "wfff"},   // 76
    {"gFuncEventEffectAddSourceChara", "ww"},   // 77
    {"gFuncEventEffectAddSourceModel", "ww"},   // 78
    {"gFuncEventEffectChangeSourceChara", "ww"},   // 79
    {"gFuncEventEffectChangeSourceModel", "ww"},   // 80
    {"gFuncEventEffectAddTargetChara", "ww"},   // 81
    {"gFuncEventEffectAddTargetModel", "ww"},   // 82
    {"gFuncEventEffectChangeTargetChara", "ww"},   // 83
    {"gFuncEventEffectChangeTargetModel", "ww"},   // 84
    {"gFuncEventEffectSetPoint", "ww"},   // 85
    {"gFuncEventEffectNextStep", "w"},   // 86
    {"gFuncEventEffectAutoNextStep", ""},   // 87
    {"gFuncEventEffectSetRotate", "wfff"},   // 88
    {"gFuncEventEffectPrepareWarp", ""},   // 89
    {"gFuncEventEffectWarp", ""},   // 90
    {"gFuncMapEffectStart", "w"},   // 91
    {"gFuncMapEffectStop", "w"},   // 92
    {"gFuncEventSetGameOver", ""},   // 93
    {"gFuncEventLoadEventID", "w"},   // 94
    {"gFuncCheckMapHitON", "w"},   // 95
    {"gFuncCheckMapHitOFF", "w"},   // 96
    {"gFuncIsWorldMap", ""},   // 97
    {"gFuncSetFadeinTime", "f"},   // 98
    {"gFuncIsFadeinEnd", ""},   // 99
    {"gFuncSetFadeoutTime", "fwww"},   // 100
    {"gFuncIsFadeoutEnd", ""},   // 101
    {"gFuncSetFixFadeTime", "f"},   // 102
    {"gFuncSetCrossFadeTime", "f"},   // 103
    {"gFuncSet3DFadeinTime", "f"},   // 104
    {"gFuncSet3DFadeoutTime", "fwww"},   // 105
    {"gFuncEventSetOtherStepFlag", "ww"},   // 106
    {"gFuncMenuDialogDispOff", ""},   // 107
    {"gFuncSetPlayerPotch", "w"},   // 108
    {"gFuncAddPlayerPotch", "w"},   // 109
    {"gFuncComparePlayerPotch", "ww"},   // 110
    {"gFuncSoundSECall", "w"},   // 111
    {"gFuncSoundSEStop", "w"},   // 112
    {"gFuncSoundOyasumiSECall", ""},   // 113
    {"gFuncStartEventTimer", ""},   // 114
    {"gFuncSetWorldMapChange", "ww"},   // 115
    {"gFuncIsWorldMapChange", ""},   // 116
    {"gFuncCheckWorldMapID", "www"},   // 117
    {"gFuncSetSimulationChange", "w"},   // 118
    {"gFuncIsSimulationChange", ""},   // 119
    {"gFuncCheckSimulationStageID", "ww"},   // 120
    {"gFuncUnitCreateStageGroup", "w"},   // 121
    {"gFuncCheckWorldSelectPlaceID", "ww"},   // 122
    {"gFuncCheckWorldMovePlaceID", "ww"},   // 123
    {"gFuncSetWorldMapRouteStatus", "ww"},   // 124
    {"gFuncSetUnitePointMax", "w"},   // 125
    {"gFuncGrowUpZav", ""},   // 126
    {"gFuncMapSceneSetEventGroupFlag", "ww"},   // 127
    {"gFuncSetEnding", ""},   // 128
    {"gFuncCheckVellNakamaFlag", "wh"},   // 129
    {"gFuncCompareWeek", "wh"},   // 130
    {"gFuncCheckCurrentCharaID", "w"},   // 131
    {"gFuncSetRudaDungeon", ""},   // 132
    {"gFuncIsRudaDungeonStage", ""},   // 133
    {"gFuncNakamaOutMoment", "w"},   // 134
    {"gFuncNakamaReturn", "w"},   // 135
    {"gFuncEventDialogZavTrauma", ""},   // 136
    {"gFuncEventDialogDungeonEscape", ""},   // 137
    {"gFuncCheckVudeLand", "w"},   // 138
    {"gFuncCampEventCheck", ""},   // 139
    {"gFuncWmapIncData", ""},   // 140
    {"gFuncCheckCIPLevel", "ww"},   // 141
    {"gFuncClearVudeLandFlag", ""},   // 142
    {"gFuncCheckCharaCampEvent", "w"},   // 143
    {"gFuncCheckShopID", "ww"},   // 144
    {"gFuncNakamaOutMomentExceptViver", ""},   // 145
    {"gFuncCheckCharaDeadOrLeave", "w"},   // 146
};

int gEventFuncCall(u_int index, GFuncObject* obj) {
    if (index >= GFUNC_INFO_N) {
        if (gFuncObjectFirstReport(obj->code))
            scePrintf("event script %d: command %u unknown\n", gFuncObjectGetNumber(obj), index);
        return G_FAIL;
    }
    return gfunc_info_list[index].func(obj);
}

int gEventFuncOperandSize(u_int index) {
    if (index >= GFUNC_INFO_N) return -1;
    int size = 0;
    for (const char* k = gfunc_operand_list[index].operands; *k; k++) size += *k == 'h' ? 2 : 4;
    return size;
}
