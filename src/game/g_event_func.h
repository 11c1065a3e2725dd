// The script functions of the event interpreter: 147 entries indexed by the
// low ten bits of a command word. Each reads its operands in a fixed order
// (u16, u32, f32 or a 4-byte address) and returns G_WAIT, G_NEXT or G_FAIL.
// Functions whose effects belong to layers not present yet read their
// operands and fail, so scripts stay in step and end there.
#pragma once
#include "src/game/g_func_object.h"

// Sizes both tables and is also the first index with no entry. Ten bits can hold 0 to 1023, so a
// command word can carry an index from 147 to 1023 that must be refused before any table is read.
// The declarations below number 147 as well, so this count, the two tables and the declarations
// have to change together.
constexpr int GFUNC_INFO_N = 147;

// One entry of the dispatch table. It holds the function alone, and what that function reads from
// the script is described by the GFuncOperandInfo at the same index.
struct GFuncInfo {
    GFuncObjectFunc func;
};

// Operand kinds of one entry, one letter per operand in reading order:
// 'h' u16, 'w' u32, 'f' f32, 'a' address. Shared with the script assembler.
struct GFuncOperandInfo {
    // Calls are chosen by index, as gEventFuncCall takes no name, so changing this text does not
    // change which function a compiled command reaches. It does matter to whatever looks entries
    // up by name.
    const char* name;
    // The letters must match the reads in the function body in both kind and order. 'h' stands for
    // 2 bytes and 'w', 'f' and 'a' for 4 each, so the operands of "hwa" take 2 + 4 + 4 = 10 bytes.
    // An 'a' stays 4 bytes wide even where a native pointer is 8, so it can't be read as a plain
    // pointer there.
    const char* operands;
};

// The position in this list is the number stored in scripts, so reordering entries changes what
// existing scripts call. The explicit extern is needed because a const at namespace scope
// otherwise has internal linkage in C++. A definition with too few initializers still compiles and
// leaves null functions at the end.
extern const GFuncInfo gfunc_info_list[GFUNC_INFO_N];
// Runs parallel to gfunc_info_list: index i must describe the same function in both. The compiler
// checks only the length, so an entry swapped in one list alone goes unnoticed until a script
// reads its operands wrongly.
extern const GFuncOperandInfo gfunc_operand_list[GFUNC_INFO_N];

// Calls entry `index` for obj; an index of 147 or more ends the script.
int gEventFuncCall(u_int index, GFuncObject* obj);
// Bytes of operands of entry `index`, -1 for an index outside the table.
int gEventFuncOperandSize(u_int index);

// All entries share this signature so that a GFuncInfo can hold any of them. Operands are not
// parameters, so the compiler can't catch a wrong count or order. If an entry listed as "hw" read
// only its u16, 4 of its 6 bytes would be left over and taken for the next command.
int gFuncDummy(GFuncObject* obj);
int gFuncSetScript(GFuncObject* obj);
int gFuncSetEventScript(GFuncObject* obj);
int gFuncSetEventScriptList(GFuncObject* obj);
int gFuncWait(GFuncObject* obj);
int gFuncWaitSec(GFuncObject* obj);
int gFuncBreak(GFuncObject* obj);
int gFuncBreakEvent(GFuncObject* obj);
int gFuncDie(GFuncObject* obj);
int gFuncADJump(GFuncObject* obj);
int gFuncPrintString(GFuncObject* obj);
int gFuncADJumpSelectMessage(GFuncObject* obj);
int gFuncCompareMessageSelectResult(GFuncObject* obj);
int gFuncPadDicided(GFuncObject* obj);
int gFuncPadCanceled(GFuncObject* obj);
int gFuncPadPush(GFuncObject* obj);
int gFuncPadPress(GFuncObject* obj);
int gFuncSetFlagValue(GFuncObject* obj);
int gFuncIncFlagValue(GFuncObject* obj);
int gFuncCheckFlag(GFuncObject* obj);
int gFuncCompareFlag(GFuncObject* obj);
int gFuncAddItemValue(GFuncObject* obj);
int gFuncSubItemValue(GFuncObject* obj);
int gFuncCompareItemNum(GFuncObject* obj);
int gFuncDataLoadDar(GFuncObject* obj);
int gFuncDataFree(GFuncObject* obj);
int gFuncEnterEvent(GFuncObject* obj);
int gFuncExitEvent(GFuncObject* obj);
// Has its own declaration beside gFuncExitEvent. Merging two entries and closing the gap in the
// table would lower every later index by one, and scripts already assembled would then call the
// wrong functions.
int gFuncExitEvent2(GFuncObject* obj);
int gFuncExecCheckStatus(GFuncObject* obj);
int gFuncEventDialogExec(GFuncObject* obj);
int gFuncEventSetBlackBackEvent(GFuncObject* obj);
int gFuncIsEvent(GFuncObject* obj);
int gFuncIsNotEvent(GFuncObject* obj);
int gFuncIsMapChange(GFuncObject* obj);
int gFuncEndEvent(GFuncObject* obj);
int gFuncSetEventDarAddress(GFuncObject* obj);
int gFuncCheckEventDarAddress(GFuncObject* obj);
int gFuncSetEventStatus(GFuncObject* obj);
int gFuncCompareEventStatus(GFuncObject* obj);
int gFuncSetCharaModelType(GFuncObject* obj);
int gFuncAddCharaLovePoint(GFuncObject* obj);
int gFuncJoinIn(GFuncObject* obj);
int gFuncJoinOut(GFuncObject* obj);
int gFuncPartyOutAll(GFuncObject* obj);
int gFuncCompareParty(GFuncObject* obj);
int gFuncSetCharaFlags(GFuncObject* obj);
int gFuncSetCharaDeadStatus(GFuncObject* obj);
int gFuncSetCharaEyeDirection(GFuncObject* obj);
int gFuncSetCharaEyeDirectionLock(GFuncObject* obj);
int gFuncSetCharaEquipment(GFuncObject* obj);
int gFuncSetMessageDarAddress(GFuncObject* obj);
int gFuncDeleteMessageDarAddress(GFuncObject* obj);
int gFuncInitSubtitleMessage(GFuncObject* obj);
// Changing an operand of an entry takes three steps together: the read in the function, the letter
// in its operand string and a rebuild of the scripts that use it. Going from 'h' to 'w', for
// instance, makes each such command 2 bytes longer.
int gFuncSetSubtitleSoundStream(GFuncObject* obj);
int gFuncStartSubtitleSoundStream(GFuncObject* obj);
int gFuncSetSubtitleSoundStreamDirect(GFuncObject* obj);
int gFuncStartSubtitleSoundStreamDirect(GFuncObject* obj);
int gFuncQuitSubtitleMessage(GFuncObject* obj);
int gFuncNextPageSubtitleMessage(GFuncObject* obj);
int gFuncInitSubtitlePartyMessage(GFuncObject* obj);
int gFuncSetSubtitlePartySoundStream(GFuncObject* obj);
int gFuncDrawSubtitleMessage(GFuncObject* obj);
int gFuncGetSubtitleMessageEnd(GFuncObject* obj);
int gFuncGetSubtitleMessageEndAll(GFuncObject* obj);
int gFuncClearSubtitleMessage(GFuncObject* obj);
int gFuncCheckCharaStatus(GFuncObject* obj);
int gFuncCompareCharaLevel(GFuncObject* obj);
int gFuncCheckPad1Push(GFuncObject* obj);
int gFuncCheckPad2Push(GFuncObject* obj);
int gFuncEventEffectInit(GFuncObject* obj);
int gFuncEventEffectQuit(GFuncObject* obj);
int gFuncEventEffectStart(GFuncObject* obj);
int gFuncEventEffectStop(GFuncObject* obj);
int gFuncEventEffectRestart(GFuncObject* obj);
int gFuncEventEffectDispSwitch(GFuncObject* obj);
int gFuncEventEffectSetPos(GFuncObject* obj);
int gFuncEventEffectAddSourceChara(GFuncObject* obj);
int gFuncEventEffectAddSourceModel(GFuncObject* obj);
int gFuncEventEffectChangeSourceChara(GFuncObject* obj);
int gFuncEventEffectChangeSourceModel(GFuncObject* obj);
int gFuncEventEffectAddTargetChara(GFuncObject* obj);
int gFuncEventEffectAddTargetModel(GFuncObject* obj);
int gFuncEventEffectChangeTargetChara(GFuncObject* obj);
int gFuncEventEffectChangeTargetModel(GFuncObject* obj);
int gFuncEventEffectSetPoint(GFuncObject* obj);
int gFuncEventEffectNextStep(GFuncObject* obj);
int gFuncEventEffectAutoNextStep(GFuncObject* obj);
int gFuncEventEffectSetRotate(GFuncObject* obj);
int gFuncEventEffectPrepareWarp(GFuncObject* obj);
int gFuncEventEffectWarp(GFuncObject* obj);
int gFuncMapEffectStart(GFuncObject* obj);
int gFuncMapEffectStop(GFuncObject* obj);
int gFuncEventSetGameOver(GFuncObject* obj);
int gFuncEventLoadEventID(GFuncObject* obj);
int gFuncCheckMapHitON(GFuncObject* obj);
int gFuncCheckMapHitOFF(GFuncObject* obj);
int gFuncIsWorldMap(GFuncObject* obj);
int gFuncSetFadeinTime(GFuncObject* obj);
int gFuncIsFadeinEnd(GFuncObject* obj);
int gFuncSetFadeoutTime(GFuncObject* obj);
int gFuncIsFadeoutEnd(GFuncObject* obj);
int gFuncSetFixFadeTime(GFuncObject* obj);
int gFuncSetCrossFadeTime(GFuncObject* obj);
int gFuncSet3DFadeinTime(GFuncObject* obj);
int gFuncSet3DFadeoutTime(GFuncObject* obj);
int gFuncEventSetOtherStepFlag(GFuncObject* obj);
int gFuncMenuDialogDispOff(GFuncObject* obj);
int gFuncSetPlayerPotch(GFuncObject* obj);
int gFuncAddPlayerPotch(GFuncObject* obj);
int gFuncComparePlayerPotch(GFuncObject* obj);
int gFuncSoundSECall(GFuncObject* obj);
int gFuncSoundSEStop(GFuncObject* obj);
int gFuncSoundOyasumiSECall(GFuncObject* obj);
int gFuncStartEventTimer(GFuncObject* obj);
int gFuncSetWorldMapChange(GFuncObject* obj);
int gFuncIsWorldMapChange(GFuncObject* obj);
int gFuncCheckWorldMapID(GFuncObject* obj);
int gFuncSetSimulationChange(GFuncObject* obj);
int gFuncIsSimulationChange(GFuncObject* obj);
int gFuncCheckSimulationStageID(GFuncObject* obj);
int gFuncUnitCreateStageGroup(GFuncObject* obj);
int gFuncCheckWorldSelectPlaceID(GFuncObject* obj);
int gFuncCheckWorldMovePlaceID(GFuncObject* obj);
int gFuncSetWorldMapRouteStatus(GFuncObject* obj);
int gFuncSetUnitePointMax(GFuncObject* obj);
int gFuncGrowUpZav(GFuncObject* obj);
int gFuncMapSceneSetEventGroupFlag(GFuncObject* obj);
int gFuncSetEnding(GFuncObject* obj);
int gFuncCheckVellNakamaFlag(GFuncObject* obj);
int gFuncCompareWeek(GFuncObject* obj);
int gFuncCheckCurrentCharaID(GFuncObject* obj);
int gFuncSetRudaDungeon(GFuncObject* obj);
int gFuncIsRudaDungeonStage(GFuncObject* obj);
int gFuncNakamaOutMoment(GFuncObject* obj);
int gFuncNakamaReturn(GFuncObject* obj);
int gFuncEventDialogZavTrauma(GFuncObject* obj);
int gFuncEventDialogDungeonEscape(GFuncObject* obj);
int gFuncCheckVudeLand(GFuncObject* obj);
int gFuncCampEventCheck(GFuncObject* obj);
int gFuncWmapIncData(GFuncObject* obj);
int gFuncCheckCIPLevel(GFuncObject* obj);
int gFuncClearVudeLandFlag(GFuncObject* obj);
int gFuncCheckCharaCampEvent(GFuncObject* obj);
int gFuncCheckShopID(GFuncObject* obj);
int gFuncNakamaOutMomentExceptViver(GFuncObject* obj);
// The last of the 147 declarations. A new function goes at the end of both tables so that existing
// indices keep their meaning, and GFUNC_INFO_N rises with it. The ten-bit field limits the table
// to 1024 entries.
int gFuncCheckCharaDeadOrLeave(GFuncObject* obj);
