/*
 * Implements the commands of the event scripts. Two tables indexed by command number hold each
 * command's function and its operand layout, and gEventFuncCall picks the function for the object
 * running the script. A function reads its operands from the object in script order, works through
 * the other game services, and answers G_NEXT to go on, G_WAIT to be run again, or G_FAIL when a
 * condition does not hold or an operand is bad. Commands that change something test obj->fault
 * after their last read, so a broken operand changes nothing.
 */
#include "src/game/g_event_func.h"

#include <climits>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_map.h"
#include "src/game/g_event.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_event_map.h"
#include "src/game/g_event_voice.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_chara_love.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_ruda_dungeon.h"
#include "src/game/slg/slg_stage.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/sys/s_graph_fade.h"

namespace {

// Character flag bits of a character's saved record.
constexpr int GFUNC_CHARA_JOIN = 1;      // in the party
// These values are single bits, so several can go into one call, as DEAD | AWAY = 768 does in the
// checks near the end.
constexpr int GFUNC_CHARA_PARTY0 = 2;    // tested for party type 0
constexpr int GFUNC_CHARA_AWAY = 256;    // away for a while
constexpr int GFUNC_CHARA_DEAD = 512;
// One past the highest id; it bounds the loop that marks nearly the whole cast as away.
constexpr int GFUNC_CHARA_ID_N = 143;    // character ids 0 to 142
constexpr u32 GFUNC_MAP_GROUP_N = 100;   // map object groups of a scene

// Reads the operands of the running command as its entry lists them, for
// commands that use none of them; gives `result`.
int SkipOperands(GFuncObject* obj, int result) {
    // The command number is the low 10 bits of a little-endian 16-bit word: bytes 0x42 0x04 give
    // 0x442, and 0x442 & 0x3FF is 66, gFuncCheckCharaStatus. The index is not checked here, so
    // this may run only for a command that gEventFuncCall has already accepted.
    const u_int index = (obj->code[0] | obj->code[1] << 8) & 0x3FF;
    // The values are dropped; the reads matter because they move through the script and can raise
    // the fault. 'h' is two bytes, 'a' an address, and the rest, 'w' and 'f', four bytes.
    for (const char* k = gfunc_operand_list[index].operands; *k; k++) {
        if (*k == 'h')
            gFuncObjectGetUData(obj, 2);
        else if (*k == 'a')
            gFuncObjectGetAData(obj);
        else
            gFuncObjectGetUData(obj, 4);
    }
    // Commands without an effect still fail on a broken script, so the given result counts only
    // when the operands could be read.
    return obj->fault ? G_FAIL : result;
}

// A script operand naming something out of range: reported once per place.
int Refuse(GFuncObject* obj, const char* what, u32 value, int result) {
    // A command that waits runs again and again, so the message is limited to the first time for
    // this code address. The caller picks the result: 0 for the bool helpers, G_NEXT to skip the
    // command, G_FAIL to fail it.
    if (gFuncObjectFirstReport(obj->code))
        scePrintf("event script %d: %s %u refused\n", gFuncObjectGetNumber(obj), what, value);
    return result;
}

bool WindowOk(GFuncObject* obj, u32 window_no) {
    // The operand is unsigned, so one upper bound is enough: -1 in a script arrives as 4294967295
    // and is refused.
    return window_no < GMSG_WINDOW_N || Refuse(obj, "window", window_no, 0);
}

bool DataIdOk(GFuncObject* obj, u32 file_id) {
    // DATA_N is cast to unsigned for the same reason, so that a negative id cannot pass as a small
    // one.
    return file_id < static_cast<u32>(DATA_N) || Refuse(obj, "data id", file_id, 0);
}

// Turns a test into a script answer; a condition that does not hold gives G_FAIL, not G_WAIT, so
// the check does not block by itself.
int Condition(bool holds) { return holds ? G_NEXT : G_FAIL; }

// Equality codes: 0 equal, 1 not equal, anything else fails.
int CompareEqual(u32 code, bool equal) {
    // An unknown code fails whatever was compared, so a wrong code cannot pass as "not equal".
    if (code == 0) return Condition(equal);
    if (code == 1) return Condition(!equal);
    return G_FAIL;
}

// Commands that hand their one u32 operand to a service.
int CallWithOperand(GFuncObject* obj, void (*service)(int)) {
    // The 32 bits are handed on as a signed int without a range check; what values are valid is up
    // to the service.
    const int value = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    service(value);
    return G_NEXT;
}

// Commands that hand their time in seconds to a fade.
int CallWithTime(GFuncObject* obj, void (*fade)(float)) {
    // The fade is only started here; scripts wait for its end with a separate command.
    const float time = gFuncObjectGetFData(obj);
    if (obj->fault) return G_FAIL;
    fade(time);
    return G_NEXT;
}

// Fade-outs to a colour over a time: f32 time, u32 r, g, b.
int CallFadeout(GFuncObject* obj, void (*fade)(float, int, int, int, int)) {
    // Read into locals one by one, because C++ does not fix the order in which function arguments
    // are evaluated. Reading inside the call could swap the time and the colours.
    const float time = gFuncObjectGetFData(obj);
    const int r = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int g = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int b = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    fade(time, 0, r, g, b);
    return G_NEXT;
}

// Gives the two-argument creation call the one-argument shape that CallWithOperand needs.
void StageGroupCreate(int group) { SlgUnit_UnitCreateStageGroup(group, 1); }

// Sets or clears `flag` of the character named by the command's operand.
int SetCharaFlagOperand(GFuncObject* obj, int flag, int value) {
    // Shared by the join-out, away and return commands; value 1 sets the bit and 0 clears it,
    // leaving dialogs to the caller.
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    SlgData_SetCharaFlag(chara_id, flag, value);
    return G_NEXT;
}

int BreakStep(GFuncObject* obj) {
    // With the timer at 0 the command waits, so it takes at least one step even when the event is
    // not paused. After that it holds the script for as long as the pause lasts.
    if (obj->timer == 0) return G_WAIT;
    return gEventIsPause() ? G_WAIT : G_NEXT;
}

}  // namespace


int gFuncDummy(GFuncObject*) { return G_NEXT; }

int gFuncSetScript(GFuncObject* obj) {
    // Starts a script on another object, or on the caller itself, from an address inside the
    // caller's own data.
    const int who = static_cast<int>(gFuncObjectGetUData(obj, 2));
    const u8* script = gFuncObjectGetAData(obj);
    if (obj->fault) return G_FAIL;
    // The new script lies in the caller's data area, so it inherits the caller's end as the limit
    // for its reads.
    const u8* end = obj->area_end;
    gFuncObjectSetScript(gFuncObjectGetPointer(who), script, end);
    return G_NEXT;
}

// Like gFuncSetScript, but takes the script from an event data buffer, with that buffer's own end
// as the limit.
int gFuncSetEventScript(GFuncObject* obj) {
    const int who = static_cast<int>(gFuncObjectGetUData(obj, 2));
    const int buff_id = static_cast<int>(gFuncObjectGetUData(obj, 2));
    if (obj->fault) return G_FAIL;
    const u8* script = gEventGetDataAddress(buff_id);
    const u8* end = gEventGetDataEnd(buff_id);
    GFuncObject* target = gFuncObjectGetPointer(who);
    // An object number that names no object falls back to object 0, so the script still gets a
    // place to run.
    if (!target) target = gFuncObjectGetPointer(0);
    // The target is stopped before the buffer is checked: if the buffer holds no data, the command
    // fails and the target stays stopped instead of going on with its old script.
    gFuncObjectDie(target);
    if (!script) return G_FAIL;
    gFuncObjectSetScript(target, script, end);
    return G_NEXT;
}

int gFuncSetEventScriptList(GFuncObject* obj) {
    const u32 slot = gFuncObjectGetUData(obj, 4);
    const u32 dar_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // A bad slot is skipped with G_NEXT, so the script goes on without the list. The check is
    // needed because the slot is passed on as an index.
    if (slot >= GEVENT_SLOT_N) {
        scePrintf("event script: slot %u refused\n", slot);
        return G_NEXT;
    }
    // Data id 0 means "no list": it clears the slot with a null address and size 0 instead of
    // looking up an archive entry.
    if (dar_id == 0)
        gEventSetScriptListData(static_cast<int>(slot), nullptr, 0);
    else
        gEventSetScriptListData(static_cast<int>(slot), static_cast<const u8*>(DarDataAddress(dar_id)),
                                DarDataSize(dar_id));
    return G_NEXT;
}

// The operand is read afresh on each run while obj->timer grows. With 30 steps the command waits
// for timer values 0 to 29 and goes on at 30; with 0 steps it goes on at once.
int gFuncWait(GFuncObject* obj) {
    const u32 steps = gFuncObjectGetUData(obj, 2);
    return obj->timer >= steps ? G_NEXT : G_WAIT;
}

// The same wait in seconds: the step count is converted by gGetFtoT before the comparison, so the
// script does not depend on a number of steps.
int gFuncWaitSec(GFuncObject* obj) {
    const float sec = gFuncObjectGetFData(obj);
    return gGetFtoT(obj->timer) >= sec ? G_NEXT : G_WAIT;
}

// Commands 6 and 7 behave alike but keep separate numbers, since the table position is what a
// script refers to.
int gFuncBreak(GFuncObject* obj) { return BreakStep(obj); }
int gFuncBreakEvent(GFuncObject* obj) { return BreakStep(obj); }

// Answers G_WAIT because the stopped object has no next command to go on to.
int gFuncDie(GFuncObject* obj) {
    gFuncObjectDie(obj);
    return G_WAIT;
}

int gFuncADJump(GFuncObject* obj) {
    const u8* target = gFuncObjectGetAData(obj);
    if (obj->fault) return G_FAIL;
    // Set after the operand read, which itself moves the script position; an earlier assignment
    // would make the read start at the jump target.
    obj->data = target;
    return G_NEXT;
}

// The string is not printed. Its address operand is skipped as four plain bytes, the size an 'a'
// operand has in the layout table.
int gFuncPrintString(GFuncObject* obj) {
    gFuncObjectGetUData(obj, 4);
    return G_NEXT;
}

// The first operand is read to reach the others and is not used. The value is a 16-bit number from
// 0 to 65535, so a negative selection result equals none of them and passes with code 1.
int gFuncCompareMessageSelectResult(GFuncObject* obj) {
    gFuncObjectGetUData(obj, 2);
    const u32 value = gFuncObjectGetUData(obj, 2);
    const u32 cmp = gFuncObjectGetUData(obj, 2);
    return CompareEqual(cmp, gEventGetMessageSelectResult() == static_cast<int>(value));
}

// Pad function 0 is the decide key, the same test that closes a result dialog, and function 1 is
// cancel. Both look at controller 0.
int gFuncPadDicided(GFuncObject*) { return Condition(gPadPushF(0, 0)); }
int gFuncPadCanceled(GFuncObject*) { return Condition(gPadPushF(0, 1)); }

// The operand is a bit mask, and one matching button is enough: with mask 3, a push of button bit
// 1 or bit 2 passes.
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
    // Flags set here hold one byte: a script value of 300 is stored as 300 & 255 = 44, and 256 as
    // 0.
    gFlagSetValue(id, static_cast<u8>(value & 255));
    return G_NEXT;
}

int gFuncIncFlagValue(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    // Signed, so a script can lower a flag by giving a negative amount; what happens at the ends
    // of the range is decided by gFlagIncValue.
    const int value = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    gFlagIncValue(id, value);
    return G_NEXT;
}

int gFuncCheckFlag(GFuncObject* obj) {
    const u32 id = gFuncObjectGetUData(obj, 4);
    return Condition(gFlagGetValue(id) != 0);
}

// The flag stands on the left of the comparison: value 20 with code 1 passes from 20 upwards, with
// code 4 up to 19. The codes are this command's own; the item and level comparisons number theirs
// differently.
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

// Kept for its command number; it does not leave the event, which gFuncExitEvent does.
int gFuncExitEvent2(GFuncObject*) { return G_NEXT; }

// Status 2 is in place during the gEventExec call, so a script test such as gFuncEndEvent passes
// there. Afterwards the status returns to 1, which gFuncIsEvent tests, and the 3D picture goes
// black at once, with a fade time of 0. A skipped status leaves out the call but not the rest.
int gFuncExecCheckStatus(GFuncObject*) {
    gEventSetEventStatus(2);
    if (!gEventIsStatusSkip()) gEventExec(8);
    gEventSetEventStatus(1);
    gGraphicFadeoutTime(0.0f, 0, 0, 0, 0);
    return G_NEXT;
}

// Runs the result dialogs, so it has to be executed repeatedly until the queues are done. Then the
// 3D picture comes back at once, which also lifts the black that gFuncExecCheckStatus leaves.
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

// Passes when three things hold together: no event id is waiting to be loaded, the result dialogs
// are not busy (status 1), and the event status is 0.
int gFuncIsNotEvent(GFuncObject*) {
    return Condition(!gEventIsLoadEventID() && gEventDialogGetStatus() != 1 && gEventGetEventStatus() == 0);
}

// Passes without testing anything, unlike the world map and simulation checks further down.
int gFuncIsMapChange(GFuncObject*) { return G_NEXT; }

int gFuncEndEvent(GFuncObject*) { return Condition(gEventGetEventStatus() == 2); }

int gFuncSetEventDarAddress(GFuncObject* obj) {
    const u32 buff_id = gFuncObjectGetUData(obj, 4);
    const u32 dar_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // gEventSetDarAddress answers nonzero on failure, so its result is turned round here.
    return gEventSetDarAddress(static_cast<int>(buff_id), dar_id) ? G_FAIL : G_NEXT;
}

// Lets a script find out whether a buffer holds data before it starts a script from it with
// gFuncSetEventScript.
int gFuncCheckEventDarAddress(GFuncObject* obj) {
    const u32 buff_id = gFuncObjectGetUData(obj, 4);
    return Condition(gEventGetDataAddress(static_cast<int>(buff_id)) != nullptr);
}

int gFuncSetEventStatus(GFuncObject* obj) {
    const u32 value = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    gEventSetEventStatus(static_cast<int>(value));
    return G_NEXT;
}

int gFuncCompareEventStatus(GFuncObject* obj) {
    const u32 value = gFuncObjectGetUData(obj, 4);
    // Compared as unsigned, so a status of -1 would match the operand 0xFFFFFFFF.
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

// The order matters: gEventDialogInit zeroes the whole dialog work, switches included, so the
// switches must be set after it. Dialogs still queued are dropped. Money, unite and common dialogs
// stay on, and the two switches fall back to 0 when gEventDialogExec next finds nothing to show.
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

// The answer is inverted against the name: the script goes on when gEventIsWorldMapChange gives 0
// and fails otherwise. The simulation check below works the same way.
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

// ---- choices, items and data files

int gFuncADJumpSelectMessage(GFuncObject* obj) {
    // The address is read even if the jump is not taken, so the script position is then behind the
    // whole command and the next command follows normally.
    const u32 window_no = gFuncObjectGetUData(obj, 4);
    const int select_no = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u8* target = gFuncObjectGetAData(obj);
    if (obj->fault) return G_FAIL;
    if (!WindowOk(obj, window_no)) return G_FAIL;
    // Both outcomes answer G_NEXT; the choice shows in where the script continues. A menu is
    // usually a row of these commands, one for each selection number.
    if (gMessageSubtitleGetSelectResult(static_cast<int>(window_no)) == select_no) obj->data = target;
    return G_NEXT;
}

int gFuncAddItemValue(GFuncObject* obj) {
    const int item_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int count = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // The dialog comes first because it reads the number held before the gain. With 7 held, a
    // limit of 9 and 2 gained it finds 9 and shows a plain gain; after the sack was filled it
    // would count the 2 twice and report a full sack.
    gEventDialogAddItemGet(item_id, count);
    SlgItem_AddItemSack(item_id, count);
    return G_NEXT;
}

int gFuncSubItemValue(GFuncObject* obj) {
    const int item_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int count = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // Here the order is free of that concern, since the lost dialog shows the script's number and
    // does not look at the sack.
    SlgItem_SubItemSack(item_id, count);
    gEventDialogAddItemLost(item_id, count);
    return G_NEXT;
}

// Codes: 0 at least, 1 at most, 2 exactly, anything else fails. With 3 items held, value 3 passes
// all three codes.
int gFuncCompareItemNum(GFuncObject* obj) {
    const int item_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int v = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    const int n = SlgItem_GetItemNum(item_id);
    switch (cmp) {
        case 0: return Condition(n >= v);
        case 1: return Condition(n <= v);
        case 2: return Condition(n == v);
        default: return G_FAIL;
    }
}

int gFuncDataLoadDar(GFuncObject* obj) {
    // The two 16-bit operands are read to reach the file id and have no effect on the load.
    gFuncObjectGetUData(obj, 2);
    gFuncObjectGetUData(obj, 2);
    const u32 file_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // Must come before DataSize and DataLoadDar, which take the id as a signed int.
    if (!DataIdOk(obj, file_id)) return G_FAIL;
    // A file the disc does not hold could never be read: the script fails
    // instead of the load waiting for ever or halting the game.
    if (DataSize(static_cast<int>(file_id)) == 0) return Refuse(obj, "data id without a file", file_id, G_FAIL);
    // On success the reference stays with the script, which gives it back with gFuncDataFree.
    if (DataLoadDar(static_cast<int>(file_id))) return G_NEXT;
    // Each attempt took a reference: give it back before trying again.
    DataFree(static_cast<int>(file_id));
    return G_WAIT;
}

// Gives back one reference taken by gFuncDataLoadDar, so each successful load needs its own free.
int gFuncDataFree(GFuncObject* obj) {
    const u32 file_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    if (!DataIdOk(obj, file_id)) return G_FAIL;
    DataFree(static_cast<int>(file_id));
    return G_NEXT;
}

// ---- characters and party

// Commands kept for the layout of old scripts: their operands are read and
// nothing else happens.
int gFuncSetCharaModelType(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
// Three operands are skipped and no points are added; the dialog for a raised level has its own
// function in the result dialogs.
int gFuncAddCharaLovePoint(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

// The joining is also announced in the result dialogs, unless party dialogs are switched off; the
// flag is set either way.
int gFuncJoinIn(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    SlgData_SetCharaFlag(chara_id, GFUNC_CHARA_JOIN, 1);
    gEventDialogAddNakamaIn(chara_id);
    return G_NEXT;
}

// Clears the join bit quietly: unlike joining, leaving queues no dialog.
int gFuncJoinOut(GFuncObject* obj) { return SetCharaFlagOperand(obj, GFUNC_CHARA_JOIN, 0); }

// Goes on without touching a join flag, so members have to be removed singly with gFuncJoinOut.
int gFuncPartyOutAll(GFuncObject*) { return G_NEXT; }

int gFuncCompareParty(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 party_type = gFuncObjectGetUData(obj, 4);
    // Skips a 16-bit operand that has no effect; the code after it would otherwise be read from
    // the wrong place.
    gFuncObjectGetUData(obj, 2);
    const u32 cmp = gFuncObjectGetUData(obj, 2);
    // Party types 0, 1 and 7 map to flag bits 2, 1 and 512. Another type leaves the mask at 0,
    // which counts as "not a member": type 3 fails with code 0 and passes with code 1.
    int mask = 0;
    if (party_type == 0) mask = GFUNC_CHARA_PARTY0;
    else if (party_type == 1) mask = GFUNC_CHARA_JOIN;
    else if (party_type == 7) mask = GFUNC_CHARA_DEAD;
    return CompareEqual(cmp, mask != 0 && SlgData_CheckCharaFlag(chara_id, mask) != 0);
}

// The general form of the join and away commands: flags is passed on as a bit mask, so one command
// can change several bits, and no dialog is queued.
int gFuncSetCharaFlags(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int flags = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int value = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    SlgData_SetCharaFlag(chara_id, flags, value);
    return G_NEXT;
}

int gFuncSetCharaDeadStatus(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncSetCharaEyeDirection(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncSetCharaEyeDirectionLock(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncSetCharaEquipment(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

// ---- messages and subtitles

int gFuncSetMessageDarAddress(GFuncObject* obj) {
    const u32 msg_type = gFuncObjectGetUData(obj, 4);
    const u32 dar_id = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // An unknown message type is skipped with G_NEXT, so the script keeps running with the
    // messages it has. The bound protects the type before it becomes a signed index.
    if (msg_type >= MSG_TYPE_MAX) return Refuse(obj, "message type", msg_type, G_NEXT);
    gMessageSetDarAddress(static_cast<int>(msg_type), static_cast<int>(dar_id));
    return G_NEXT;
}

int gFuncDeleteMessageDarAddress(GFuncObject* obj) {
    const u32 msg_type = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // Same bound and same answer as when setting the address, so a refused pair of set and delete
    // leaves the script running.
    if (msg_type >= MSG_TYPE_MAX) return Refuse(obj, "message type", msg_type, G_NEXT);
    gMessageDeleteDarAddress(static_cast<int>(msg_type));
    return G_NEXT;
}

int gFuncInitSubtitleMessage(GFuncObject* obj) {
    gFuncObjectGetUData(obj, 4);
    const int name_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    gFuncObjectGetUData(obj, 4);
    gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // Two neighbouring name ids share one subtitle number: 4 / 2 and 5 / 2 both give 2. The other
    // three operands are read for their place alone.
    gEventSubtitleInit(name_id / 2, 0);
    return G_NEXT;
}

int gFuncSetSubtitleSoundStream(GFuncObject* obj) {
    const int msg_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // The looked-up character is not used, and the start command after this one does nothing, so
    // no voice is started from here.
    gMessageGetCharaID(msg_id);
    return G_NEXT;
}

int gFuncStartSubtitleSoundStream(GFuncObject*) { return G_NEXT; }
int gFuncSetSubtitleSoundStreamDirect(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncStartSubtitleSoundStreamDirect(GFuncObject*) { return G_NEXT; }

int gFuncQuitSubtitleMessage(GFuncObject*) {
    // Closes the windows by number without asking whether they are open, so a script can use it as
    // a general reset.
    for (int w = 0; w < GMSG_WINDOW_N; w++) gMessageSubtitleQuit(w);
    return G_NEXT;
}

int gFuncNextPageSubtitleMessage(GFuncObject* obj) {
    // The operand is ignored: the page is turned in all windows, not in a chosen one.
    gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    for (int w = 0; w < GMSG_WINDOW_N; w++) gMessageSubtitleNextPage(w);
    return G_NEXT;
}

int gFuncInitSubtitlePartyMessage(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncSetSubtitlePartySoundStream(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

// Each run draws the subtitle once, so the command must keep being executed while
// gEventSubtitleDraw answers nonzero; the script goes on when it gives 0.
int gFuncDrawSubtitleMessage(GFuncObject*) { return gEventSubtitleDraw() ? G_WAIT : G_NEXT; }

int gFuncGetSubtitleMessageEnd(GFuncObject* obj) {
    const u32 window_no = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // Fails instead of waiting: a window that does not exist could not reach status 0, which the
    // script would wait for.
    if (!WindowOk(obj, window_no)) return G_FAIL;
    return gMessageSubtitleGetStatus(static_cast<int>(window_no)) == 0 ? G_NEXT : G_WAIT;
}

// One window with a nonzero status is enough to keep waiting; the script goes on when all are at
// 0.
int gFuncGetSubtitleMessageEndAll(GFuncObject*) {
    for (int w = 0; w < GMSG_WINDOW_N; w++)
        if (gMessageSubtitleGetStatus(w) != 0) return G_WAIT;
    return G_NEXT;
}

// Same effect as quitting the subtitles, under a command number of its own.
int gFuncClearSubtitleMessage(GFuncObject* obj) { return gFuncQuitSubtitleMessage(obj); }

// This check passes whenever its operand can be read, while the level comparison below fails in
// every case, so a script cannot take the branch behind the latter.
int gFuncCheckCharaStatus(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncCompareCharaLevel(GFuncObject* obj) { return SkipOperands(obj, G_FAIL); }

// The function number comes from the script; 0 and 1 give the same tests as gFuncPadDicided and
// gFuncPadCanceled.
int gFuncCheckPad1Push(GFuncObject* obj) {
    const int func_no = static_cast<int>(gFuncObjectGetUData(obj, 4));
    return Condition(gPadPushF(0, func_no) != 0);
}

// Controller 10 never reports a press: the pad layer serves controller 0.
int gFuncCheckPad2Push(GFuncObject* obj) {
    const int func_no = static_cast<int>(gFuncObjectGetUData(obj, 4));
    return Condition(gPadPushF(10, func_no) != 0);
}

// ---- event effects: driven by the effect system's event effect type, so
// these commands only keep their place and operand layout.

int gFuncEventEffectInit(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectQuit(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectStart(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectStop(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectRestart(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectDispSwitch(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectSetPos(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectAddSourceChara(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectAddSourceModel(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectChangeSourceChara(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectChangeSourceModel(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectAddTargetChara(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectAddTargetModel(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectChangeTargetChara(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectChangeTargetModel(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectSetPoint(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectNextStep(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectAutoNextStep(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectSetRotate(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectPrepareWarp(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }
int gFuncEventEffectWarp(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

// ---- map effects, map events, fades

int gFuncMapEffectStart(GFuncObject* obj) { return CallWithOperand(obj, EfctMapStart); }

int gFuncMapEffectStop(GFuncObject* obj) { return CallWithOperand(obj, EfctMapStop); }

// This command and gFuncCheckMapHitOFF are opposites: for the same event number and the same
// state, one passes and the other fails.
int gFuncCheckMapHitON(GFuncObject* obj) {
    const int event_no = static_cast<int>(gFuncObjectGetUData(obj, 4));
    return Condition(gEventCheckMapEvent(event_no) != 0);
}

int gFuncCheckMapHitOFF(GFuncObject* obj) {
    const int event_no = static_cast<int>(gFuncObjectGetUData(obj, 4));
    return Condition(gEventCheckMapEvent(event_no) == 0);
}

// Has no test behind it, so a script's world map branch is not taken through this command.
int gFuncIsWorldMap(GFuncObject*) { return G_FAIL; }

int gFuncSetFadeinTime(GFuncObject* obj) { return CallWithTime(obj, zuGraphicFadeinTime); }

// The fade commands return at once, so a script that needs the finished picture puts this wait
// behind them.
int gFuncIsFadeinEnd(GFuncObject*) { return zuGraphicIsFadeinEnd() ? G_NEXT : G_WAIT; }

int gFuncSetFadeoutTime(GFuncObject* obj) { return CallFadeout(obj, zuGraphicFadeoutTime); }

int gFuncIsFadeoutEnd(GFuncObject*) { return zuGraphicIsFadeoutEnd() ? G_NEXT : G_WAIT; }

// Passes its time through the same helper as the fade-in, but no end check of its own follows;
// scripts that need to wait must do so by time.
int gFuncSetFixFadeTime(GFuncObject* obj) { return CallWithTime(obj, zuGraphicFixFadeTime); }

int gFuncSetCrossFadeTime(GFuncObject* obj) { return CallWithTime(obj, zuGraphicCrossFadeTime); }

// The 3D commands call the gGraphic functions, whereas the two end checks above ask the zuGraphic
// fades.
int gFuncSet3DFadeinTime(GFuncObject* obj) { return CallWithTime(obj, gGraphicFadeinTime); }

int gFuncSet3DFadeoutTime(GFuncObject* obj) { return CallFadeout(obj, gGraphicFadeoutTime); }

int gFuncEventSetOtherStepFlag(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

// ---- money and sound

int gFuncSetPlayerPotch(GFuncObject* obj) { return SkipOperands(obj, G_NEXT); }

int gFuncAddPlayerPotch(GFuncObject* obj) {
    const int potch = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // The amount is signed, so one command both gives and takes money.
    SlgGameWork_AddPotch(potch);
    // The dialog shows a positive number: -500 is announced as 500 paid, and 0 as a gain of 0.
    // INT_MIN has no positive counterpart in an int and negating it would overflow, so it gets no
    // dialog.
    if (potch >= 0)
        gEventDialogGetPotch(potch);
    else if (potch != INT_MIN)
        gEventDialogPayPotch(-potch);
    return G_NEXT;
}

// Reads its two operands and fails, so a branch that depends on the player's money is not taken.
int gFuncComparePlayerPotch(GFuncObject* obj) { return SkipOperands(obj, G_FAIL); }

int gFuncSoundSECall(GFuncObject* obj) { return CallWithOperand(obj, gSoundSECall); }

int gFuncSoundSEStop(GFuncObject* obj) { return CallWithOperand(obj, gSoundSEStop); }

// Plays nothing and goes on, so the command costs a script no time.
int gFuncSoundOyasumiSECall(GFuncObject*) { return G_NEXT; }

// ---- world map and battles

int gFuncSetWorldMapChange(GFuncObject* obj) {
    int place = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int start_type = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // Place 0 stands for "where the player is now" and is replaced before the change is requested,
    // so a script can reload the current place without knowing its id.
    if (place == 0) place = SlgWmap_GetPlaceID();
    gEventSetWorldMapChange(place, start_type);
    return G_NEXT;
}

int gFuncCheckWorldMapID(GFuncObject* obj) {
    int place = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const int start_type = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    const int current = SlgWmap_GetPlaceID();
    // With place 0 the place part is true by definition, so the answer then depends on the start
    // type alone.
    if (place == 0) place = current;
    return CompareEqual(cmp, place == current && start_type == SlgWmap_GetStartType());
}

int gFuncSetSimulationChange(GFuncObject* obj) {
    const int stage_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (obj->fault) return G_FAIL;
    // The script names a base stage and the lookup decides which stage is entered, so the stage id
    // in use later can differ from the operand.
    gEventSetSimulationChange(SlgStage_GetRandomStageID(stage_id));
    return G_NEXT;
}

int gFuncCheckSimulationStageID(GFuncObject* obj) {
    const int stage_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    // Compared through the base stage, not by plain equality, because gFuncSetSimulationChange may
    // have entered another stage than the one the script named.
    return CompareEqual(cmp, SlgStage_CheckBaseStageID(stage_id, SlgGameWork_GetStageID()) != 0);
}

int gFuncUnitCreateStageGroup(GFuncObject* obj) { return CallWithOperand(obj, StageGroupCreate); }

int gFuncCheckWorldSelectPlaceID(GFuncObject* obj) {
    const int place = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    // Without a selection the command fails for both codes, so code 1 means "another place was
    // selected", not "no selection of this place".
    if (!SlgWmap_GetMapSelectFlag()) return G_FAIL;
    return CompareEqual(cmp, SlgWmap_GetMapSelectPlaceID() == place);
}

int gFuncCheckWorldMovePlaceID(GFuncObject* obj) {
    const int place = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    // Same rule for moving: while the move flag is not set, neither "equal" nor "not equal"
    // passes.
    if (!SlgWmap_GetMapMoveFlag()) return G_FAIL;
    return CompareEqual(cmp, SlgWmap_GetPlaceID() == place);
}

int gFuncSetWorldMapRouteStatus(GFuncObject* obj) {
    const int route_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 flag = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // The route status is a signed 16-bit value, so the upper half of the operand is cut off:
    // 0x10001 is stored as 1, and 0xFFFF as -1.
    SlgWmap_SetRouteFlag(route_id, static_cast<short>(flag & 0xFFFF));
    return G_NEXT;
}

int gFuncSetUnitePointMax(GFuncObject* obj) { return CallWithOperand(obj, SlgUnite_SetUnitePointMax); }

int gFuncGrowUpZav(GFuncObject*) {
    SlgChara_GrowUpZav();
    return G_NEXT;
}

// Shows or hides a group of map objects; any nonzero switch counts as on. Group 0 also touches the
// hit layer, which gets ~disp_sw: 0xFFFFFFFF for 0 and 0xFFFFFFFE for 1, both nonzero.
int gFuncMapSceneSetEventGroupFlag(GFuncObject* obj) {
    const u32 group = gFuncObjectGetUData(obj, 4);
    const u32 disp_sw = gFuncObjectGetUData(obj, 4);
    if (obj->fault) return G_FAIL;
    // An unknown group is skipped with G_NEXT, because a missing map object need not stop the
    // story; the check keeps the number within 0 to 99.
    if (group >= GFUNC_MAP_GROUP_N) return Refuse(obj, "map group", group, G_NEXT);
    gMapSceneSetEventGroupFlag(static_cast<int>(group), disp_sw != 0);
    // The hit layer reads the complement as set for both 0 and 1: every
    // change of group 0 leaves special hit polygons ignored, as the story
    // data expects.
    if (group == 0) gMapHitSetIgnoreSpecialHitFlag(~disp_sw);
    return G_NEXT;
}

// Code 1 is the full opposite of code 0, so it passes both for a character who was no companion
// and for a companion who died. The state comes from the Vell save functions, not from the
// character flags used elsewhere.
int gFuncCheckVellNakamaFlag(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 2);
    const bool alive_companion =
        SlgMcGetVellCharaFellowshipFlag(chara_id) != 0 && SlgMcGetVellCharaDeadState(chara_id) == 0;
    if (cmp == 0) return Condition(alive_companion);
    if (cmp == 1) return Condition(!alive_companion);
    return G_FAIL;
}

int gFuncCompareWeek(GFuncObject* obj) {
    const int week = static_cast<int>(gFuncObjectGetUData(obj, 4));
    // Two bytes, unlike the four-byte code of most comparisons here; the layout string "wh" has to
    // agree with this.
    const u32 cmp = gFuncObjectGetUData(obj, 2);
    return CompareEqual(cmp, SlgWmap_GetWeek() == week);
}

int gFuncCheckCurrentCharaID(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    // With flag 2 at 0 the check fails before the turn and unit data are asked for a current unit.
    if (gFlagGetValue(2) == 0) return G_FAIL;
    return Condition(SlgUnit_GetCharaID(SlgTurn_GetCurrentUnitIndex(), 0) == chara_id);
}

// Works like gFuncSetSimulationChange, but takes the base stage from the dungeon state instead of
// an operand.
int gFuncSetRudaDungeon(GFuncObject*) {
    gEventSetSimulationChange(SlgStage_GetRandomStageID(SlgRudaDungeon_GetStageID()));
    return G_NEXT;
}

int gFuncIsRudaDungeonStage(GFuncObject*) {
    return Condition(SlgStage_CheckBaseStageID(SlgGameWork_GetStageID(), SlgRudaDungeon_GetStageID()) != 0);
}

// Being away has its own bit, so the join bit is untouched and gFuncNakamaReturn brings the member
// back without a new joining or its dialog.
int gFuncNakamaOutMoment(GFuncObject* obj) { return SetCharaFlagOperand(obj, GFUNC_CHARA_AWAY, 1); }
int gFuncNakamaReturn(GFuncObject* obj) { return SetCharaFlagOperand(obj, GFUNC_CHARA_AWAY, 0); }

// The script picks one of three fixed direct checks; codes 0 and 1 use the same first number with
// the middle two swapped. An unknown code fails without a check.
int gFuncCheckVudeLand(GFuncObject* obj) {
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    switch (cmp) {
        case 0: return Condition(SlgGame_CheckDirect(22, 1, 4, 0) != 0);
        case 1: return Condition(SlgGame_CheckDirect(22, 4, 1, 0) != 0);
        case 2: return Condition(SlgGame_CheckDirect(34, 4, 1, 0) != 0);
        default: return G_FAIL;
    }
}

// This check also changes state: it passes once and records the place in flag 2054, so asking
// again at the same place fails until another place was recorded. It also fails once items 33 and
// 34 are both held and flag 2048 has reached 20.
int gFuncCampEventCheck(GFuncObject*) {
    if (SlgItem_GetItemNum(33) > 0 && SlgItem_GetItemNum(34) > 0 && gFlagGetValue(2048) >= 20) return G_FAIL;
    const int place = SlgWmap_GetPlaceID();
    if (gFlagGetValue(2054) == place) return G_FAIL;
    // The place is stored in one byte, so the comparison above relies on place ids from 0 to 255.
    gFlagSetValue(2054, static_cast<u8>(place & 0xFF));
    return G_NEXT;
}

int gFuncWmapIncData(GFuncObject*) {
    SlgWmap_IncDate();
    return G_NEXT;
}

// Codes: 0 equal, 1 not equal, 2 at most, 3 at least. The current level is on the left, so level 5
// with code 3 passes from 5 upwards.
int gFuncCheckCIPLevel(GFuncObject* obj) {
    const int level = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    const int l = SlgWmap_GetCIPLevel();
    switch (cmp) {
        case 0: return Condition(l == level);
        case 1: return Condition(l != level);
        case 2: return Condition(l <= level);
        case 3: return Condition(l >= level);
        default: return G_FAIL;
    }
}

int gFuncClearVudeLandFlag(GFuncObject*) {
    // Clears every third flag: 6896, 6899 and so on to 6938, which is (6938 - 6896) / 3 + 1 = 15
    // flags. The two ids between neighbours keep their values.
    for (u32 id = 6896; id <= 6938; id += 3) gFlagSetValue(id, 0);
    return G_NEXT;
}

// A camp event needs a character who is present: joined, and neither dead nor away. The second
// test is needed because the dead and away bits are set apart from the join bit.
int gFuncCheckCharaCampEvent(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (SlgData_CheckCharaFlag(chara_id, GFUNC_CHARA_DEAD | GFUNC_CHARA_AWAY)) return G_FAIL;
    return Condition(SlgData_CheckCharaFlag(chara_id, GFUNC_CHARA_JOIN) != 0);
}

int gFuncCheckShopID(GFuncObject* obj) {
    int shop = static_cast<int>(gFuncObjectGetUData(obj, 4));
    const u32 cmp = gFuncObjectGetUData(obj, 4);
    const int mode = SlgWmap_GetShopMode();
    // Shop 0 means the current shop, so code 0 then passes and code 1 fails whatever the shop is.
    if (shop == 0) shop = mode;
    return CompareEqual(cmp, shop == mode);
}

int gFuncNakamaOutMomentExceptViver(GFuncObject*) {
    // Goes through ids 0 to 142 and leaves out id 1, so 142 characters are marked, whether they
    // have joined or not. gFuncNakamaReturn brings them back one by one.
    for (int id = 0; id < GFUNC_CHARA_ID_N; id++)
        if (id != 1) SlgData_SetCharaFlag(id, GFUNC_CHARA_AWAY, 1);
    return G_NEXT;
}

// The counterpart of gFuncCheckCharaCampEvent for members: a joined character passes exactly one
// of the two. Someone who has not joined fails both, so a failure here does not mean "alive and
// present".
int gFuncCheckCharaDeadOrLeave(GFuncObject* obj) {
    const int chara_id = static_cast<int>(gFuncObjectGetUData(obj, 4));
    if (!SlgData_CheckCharaFlag(chara_id, GFUNC_CHARA_JOIN)) return G_FAIL;
    return Condition(SlgData_CheckCharaFlag(chara_id, GFUNC_CHARA_DEAD | GFUNC_CHARA_AWAY) != 0);
}

// The position in this table is the command number stored in the scripts, so inserting or removing
// an entry would change the meaning of the later numbers. It must stay in step with
// gfunc_operand_list. Too many entries do not compile, but a missing one at the end would leave a
// null function that gEventFuncCall calls.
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

// Each string must name the operands in the order and sizes the command's function reads them: 'h'
// two bytes, 'w' an integer, 'f' a float and 'a' an address of four bytes each. For example "wwhh"
// for gFuncCompareParty is 4 + 4 + 2 + 2 = 12 bytes. SkipOperands reads by these strings, so a
// wrong letter there shifts the rest of the script.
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

// Entry point for running one command. obj->code must already point at the command word, since the
// report and SkipOperands both use it.
int gEventFuncCall(u_int index, GFuncObject* obj) {
    // The number comes from script data and can be up to 1023 in its 10 bits, far more than the
    // table holds. An unknown command fails and is reported once per place.
    if (index >= GFUNC_INFO_N) {
        if (gFuncObjectFirstReport(obj->code))
            scePrintf("event script %d: command %u unknown\n", gFuncObjectGetNumber(obj), index);
        return G_FAIL;
    }
    return gfunc_info_list[index].func(obj);
}

// Gives the operand bytes without the command word itself, so a caller stepping through a script
// has to add that. "hhw" gives 2 + 2 + 4 = 8 and an empty string 0; -1 marks an unknown command,
// which keeps it apart from one without operands.
int gEventFuncOperandSize(u_int index) {
    if (index >= GFUNC_INFO_N) return -1;
    int size = 0;
    for (const char* k = gfunc_operand_list[index].operands; *k; k++) size += *k == 'h' ? 2 : 4;
    return size;
}
