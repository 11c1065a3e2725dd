/*
 * Runs scripted events by stepping slots, each a function object fed from a list of scripts.
 * gEventExecAll is the way in: it lets a battle event run first, then steps the slots through
 * gEventExecAllSub and gEventExec until the frame count has passed the event clock. Lists may be
 * swapped while a slot is being stepped, and the changed flags tell the running step to start over
 * on the new one. gevent_local_work is wiped when an event ends, while gevent_work lives on and
 * has just slots 1, 2, 3 and 8 put back to their built-in lists.
 */
#include "src/game/g_event.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_load.h"
#include "src/game/g_event_map.h"
#include "src/game/g_exec.h"
#include "src/game/g_func_object.h"
#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/g_option.h"
#include "src/game/g_timer.h"
#include "src/game/mc/g_savedata.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_main.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fakeblur.h"

namespace {

GEventWork gevent_work;
GEventLocalWork gevent_local_work;

// Built-in script lists: entries are offsets from the list's start, the
// scripts follow the list. Command words: 0x20 is-event, 0x02 set-event-
// script (who, buffer), 0x08 die, 0x23 end-event.
const u8 list_empty[4] = {0, 0, 0, 0};
// The three list words take 12 bytes, so the first script starts at 12, and its ten bytes put the
// second at 22. Changing a script's length means redoing the offsets after it.
const u8 list_slot1[] = {
    12, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0,                // two scripts
    0x20, 0, 0x02, 0, 1, 0, 1, 0, 0x08, 0,             // while an event runs: buffer 1 in object 1
    0x23, 0, 0x08, 0,                                  // the event is ending
};
const u8 list_slot2[] = {
    8, 0, 0, 0, 0, 0, 0, 0,
    0x20, 0, 0x02, 0, 2, 0, 2, 0, 0x08, 0,             // while an event runs: the talk script
};
const u8 list_slot3[] = {
    8, 0, 0, 0, 0, 0, 0, 0,
    0x20, 0, 0x02, 0, 3, 0, 3, 0, 0x08, 0,
};

struct BuiltInList {
    const u8* list;
    u_int size;
};

BuiltInList BuiltIn(int slot) {
    switch (slot) {
        case 1: return {list_slot1, sizeof list_slot1};
        case 2: return {list_slot2, sizeof list_slot2};
        case 3: return {list_slot3, sizeof list_slot3};
        default: return {list_empty, sizeof list_empty};
    }
}

// An entry with one of its top twelve bits set is an address; offsets therefore stay below
// 0x100000.
constexpr u32 LIST_ABSOLUTE_MASK = 0xFFF00000u;
// First word of a container: one 32-bit script offset per language follows it.
constexpr u32 LANGUAGE_CONTAINER = 0x0000FFFFu;
constexpr int SCRIPT_STARTS_PER_STEP = 256;   // a list that never settles
// Commands one slot may run in a step over all the scripts its list starts:
// a script that restarts its list without waiting would otherwise run the
// per-pass limit once for every start.
constexpr int COMMANDS_PER_STEP = 4096;

// The cast turns a negative index into a huge one, so a single compare rejects both ends.
bool SlotOk(int slot) { return static_cast<u_int>(slot) < GEVENT_SLOT_N; }
bool BuffOk(int buff) { return static_cast<u_int>(buff) < GEVENT_BUFF_N; }

// Reads bytewise because list data may lie at odd addresses. The top byte is widened to unsigned
// first, since shifting 0x80 or more by 24 would overflow an int.
u32 ReadU32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// The script a list entry names, inside the list's own data; null when the
// entry points elsewhere.
const u8* ListScript(const u8* list, const u8* end, u32 entry) {
    // Entry 12 in the 26 bytes of list_slot1 gives list + 12; entry 26 or more gives null.
    if ((entry & LIST_ABSOLUTE_MASK) == 0) return entry < static_cast<size_t>(end - list) ? list + entry : nullptr;
    // An absolute entry can be matched only if the list itself has an EE address to compare with.
    if (!EeAddrValid(list)) return nullptr;
    const u32 lo = EeAddr(list);
    if (entry >= lo && entry - lo < static_cast<u32>(end - list)) return list + (entry - lo);
    return nullptr;
}

void ClearBuffer(int buff) {
    GEventLocalWork& l = gevent_local_work;
    l.event_data[buff] = l.current_event_data[buff] = l.event_data_end[buff] = nullptr;
}

// Null data, or a container without a usable script, clears the buffer instead of keeping the old
// binding.
int BindBuffer(int buff, const u8* data, u_int size) {
    if (!BuffOk(buff)) {
        scePrintf("event buffer %d refused\n", buff);
        return 1;
    }
    // Taken before the language choice moves data forward, so the end stays that of the whole
    // entry and not of the chosen script.
    const u8* end = data ? data + size : nullptr;
    if (data && buff == 2) data = gEventSelectLanguageScript(data, size, gOptionGetLanguage());
    if (!data) {
        ClearBuffer(buff);
        return 1;
    }
    GEventLocalWork& l = gevent_local_work;
    l.event_data[buff] = l.current_event_data[buff] = data;
    l.event_data_end[buff] = end;
    return 0;
}

// The event timer lives in the save data, so it is null as long as there is no such block.
u32* TimerWord() {
    GSaveV4Data_* block = GSavedataGetV4Data();
    return block ? reinterpret_cast<u32*>(&block->evtimer) : nullptr;
}

}  // namespace

GEventWork* gEventGetWork() { return &gevent_work; }
GEventLocalWork* gEventGetLocalWork() { return &gevent_local_work; }

void gEventInit() {
    std::memset(&gevent_work, 0, sizeof gevent_work);
    std::memset(&gevent_local_work, 0, sizeof gevent_local_work);
    gEventMapSetNameData();
    gEventSetStreamChannel(-1);
    // Slot 9 gets no built-in list; the memset leaves it null and gEventExec passes it over until
    // one is set.
    for (int slot = 0; slot <= 8; slot++) {
        const BuiltInList b = BuiltIn(slot);
        gEventSetScriptList(slot, b.list, b.size);
        gEventSetCurrentScriptList(slot, b.list, b.size);
    }
    gFuncObjectInit();
}

void gEventQuit() {
    gFuncObjectQuit();
    std::memset(&gevent_work, 0, sizeof gevent_work);
    std::memset(&gevent_local_work, 0, sizeof gevent_local_work);
}

// Status, pause, skip and black-back flags all fall back to 0 here. Anything meant for the next
// event must be set after this call.
void gEventInitLocalEvent() {
    std::memset(&gevent_local_work, 0, sizeof gevent_local_work);
    for (int slot : {1, 2, 3, 8}) {
        gEventSetScriptListData(slot, nullptr, 0);
        const BuiltInList b = BuiltIn(slot);
        gEventSetScriptList(slot, b.list, b.size);
        gEventSetCurrentScriptList(slot, b.list, b.size);
        gFuncObjectInitWork(slot);
        // The first script is put into the object at once: offset 12 for slot 1, 8 for slots 2 and
        // 3. Slot 8 has the empty list, reads 0 and gets none.
        const u32 first = ReadU32(b.list);
        if (first) gFuncObjectSetScript(gFuncObjectGetPointer(slot), ListScript(b.list, b.list + b.size, first),
                                        b.list + b.size);
        ClearBuffer(slot);
    }
}

void gEventSetScriptList(int slot, const u8* list, u_int size) {
    if (!SlotOk(slot)) return;
    GEventWork& w = gevent_work;
    w.script_list[slot] = list;
    w.script_list_end[slot] = list ? list + size : nullptr;
    w.script_list_changed[slot] = 1;
    gFuncObjectInitWork(slot);
}

// Replaces the list only for the step in progress, as gEventExec copies script_list over it when
// the next step begins.
void gEventSetCurrentScriptList(int slot, const u8* list, u_int size) {
    if (!SlotOk(slot)) return;
    GEventWork& w = gevent_work;
    w.current_script_list[slot] = list;
    w.current_script_list_end[slot] = list ? list + size : nullptr;
    w.current_script_list_changed[slot] = 1;
    gFuncObjectInitWork(slot);
}

void gEventSetScriptListData(int slot, const u8* list, u_int size) {
    if (!SlotOk(slot)) return;
    gFuncObjectInitWork(slot);
    if (!list) size = 0;
    GEventWork& w = gevent_work;
    w.script_list[slot] = w.current_script_list[slot] = w.top_addr[slot] = list;
    w.script_list_end[slot] = w.current_script_list_end[slot] = list ? list + size : nullptr;
    w.script_list_changed[slot] = w.current_script_list_changed[slot] = 1;
}

// Returns the raw entry, not a resolved script, and 0 when i is out of range. The bound is the
// data's end, not the closing 0: index 3 of list_slot1 already reads script bytes.
u32 gEventGetScriptListAddress(int slot, int i) {
    if (!SlotOk(slot) || i < 0) return 0;
    const u8* list = gevent_work.script_list[slot];
    if (!list || static_cast<size_t>(gevent_work.script_list_end[slot] - list) / 4 <= static_cast<size_t>(i)) return 0;
    return ReadU32(list + 4 * i);
}

void gEventExec(int slot) {
    if (!SlotOk(slot)) return;
    GEventWork& w = gevent_work;
    if (!w.script_list[slot]) return;
    // A slot is never stepped inside its own step: its object is mid-script.
    const u16 bit = static_cast<u16>(1u << slot);
    if (w.exec_running & bit) return;
    struct Running {
        u16& mask;
        u16 bit;
        // Clears the slot's bit on each of the many returns below; a bit left set would stop the
        // slot for good.
        ~Running() { mask = static_cast<u16>(mask & ~bit); }
    } running{w.exec_running, bit};
    w.exec_running = static_cast<u16>(w.exec_running | bit);
    // The list is fetched fresh just below, so a change made before this step needs no restart.
    w.script_list_changed[slot] = 0;
    w.current_script_list[slot] = w.script_list[slot];
    w.current_script_list_end[slot] = w.script_list_end[slot];
    const u8* list = w.current_script_list[slot];
    const u8* end = w.current_script_list_end[slot];
    const u8* cursor = list;
    gevent_local_work.exec_now = slot;
    GFuncObject* obj = gFuncObjectGetPointer(slot);
    gFuncObjectExecPre(obj);
    int commands_left = COMMANDS_PER_STEP;
    for (int starts = 0;; starts++) {
        gFuncObjectExec(obj, &commands_left);
        // The position in the list is not kept: once the object is free, the walk starts again
        // from the head.
        if (gFuncObjectIsBusy(obj)) return;
        if (w.current_script_list_changed[slot]) {
            w.current_script_list_changed[slot] = 0;
            list = cursor = w.current_script_list[slot];
            end = w.current_script_list_end[slot];
        }
        // Tested after the current-list flag, so when both were raised the lasting list wins.
        if (w.script_list_changed[slot]) {
            w.script_list_changed[slot] = 0;
            w.current_script_list[slot] = w.script_list[slot];
            w.current_script_list_end[slot] = w.script_list_end[slot];
            list = cursor = w.script_list[slot];
            end = w.script_list_end[slot];
        }
        if (!list) return;
        // Fewer than four bytes are left, so the list has no closing 0 inside its data.
        if (end - cursor < 4) {
            if (gFuncObjectFirstReport(cursor)) scePrintf("event slot %d: script list runs past its data\n", slot);
            return;
        }
        // Entries that name no script count as starts too, because the continue below still
        // advances the counter.
        if (starts >= SCRIPT_STARTS_PER_STEP || commands_left <= 0) {
            if (gFuncObjectFirstReport(list))
                scePrintf("event slot %d: list restarted %d times in one step\n", slot, starts);
            return;
        }
        const u32 entry = ReadU32(cursor);
        cursor += 4;
        if (entry == 0) return;
        const u8* script = ListScript(list, end, entry);
        if (!script) {
            if (gFuncObjectFirstReport(cursor))
                scePrintf("event slot %d: list entry 0x%x outside its data\n", slot, entry);
            continue;
        }
        gFuncObjectSetScript(obj, script, end);
    }
}

// Mode 1 steps only slots 0 to 3 and 9, mode 2 only 4 to 8; any other mode steps both groups, 4 to
// 8 first.
void gEventExecAllSub(int mode) {
    if (gevent_local_work.status == 2) gevent_local_work.status = 0;
    if (mode != 1)
        for (int slot : {4, 5, 6, 7, 8}) gEventExec(slot);
    if (mode != 2)
        for (int slot : {0, 1, 2, 3, 9}) gEventExec(slot);
}

// In mode 1 a running event gets at least one step per call and more when the clock is ahead. With
// frame 10 and fframe 12.4 the target is 12, three steps are allowed, and frame ends at 13.
int gEventExecAll(int mode) {
    GEventLocalWork& l = gevent_local_work;
    const u32 fframe = l.fframe > 0.0f ? static_cast<u32>(l.fframe) : 0u;
    const u32 target = fframe > l.frame ? fframe : l.frame;
    if (l.is_middle_event) {
        // While the battle event runs, no slot is stepped and the event clock stands still.
        if (SlgEvent_Exec()) return 0;
        gEventExitEvent();
        SlgEvent_Quit();
        gevent_local_work.is_middle_event = 0;
    }
    // Catching up takes as many steps as the clock is ahead, and no more: a
    // script that enters the event again every step puts the frame back and
    // would otherwise never let it pass the target.
    u32 steps = target - l.frame + 1;
    for (;;) {
        gEventExecAllSub(mode);
        if (l.status == 1) {
            // Paused events still draw the subtitle windows, but neither the frame nor the clock
            // moves.
            if (l.is_pause) {
                for (int w = 0; w < 3; w++)
                    if (gMessageSubtitleGetStatus(w) != 5) gMessageSubtitleDraw(w);
                gExecPause();
            } else {
                l.frame++;
            }
        }
        if (mode != 1 || l.is_pause || l.status != 1 || l.frame > target || --steps == 0) break;
    }
    // Status is read again because a step may have ended the event. A dt of 0.1 adds 2.997 frames.
    if (!l.is_pause && l.status == 1) l.fframe += gGetDT() * 29.97f;
    return 0;
}

void gEventSetEventStatus(int value) { gevent_local_work.status = static_cast<u16>(value); }
int gEventGetEventStatus() { return gevent_local_work.status; }
int gEventIsPause() { return gevent_local_work.is_pause; }
// Only raises the flag; gExecPause is called later by gEventExecAll, and only if an event is
// running.
void gEventPauseON() { gevent_local_work.is_pause = 1; }

void gEventPauseOFF() {
    gevent_local_work.is_pause = 0;
    gExecStart();
}

int gEventIsStatusSkip() { return gevent_local_work.status_skip; }
void gEventStatusSkipON() { gevent_local_work.status_skip = 1; }
void gEventStatusSkipOFF() { gevent_local_work.status_skip = 0; }
void gEventSetMessageSelectResult(int value) { gevent_local_work.msg_select_result = value; }
int gEventGetMessageSelectResult() { return gevent_local_work.msg_select_result; }
void gEventSetBlackBackEvent() { gevent_local_work.blackback_flag = 1; }
int gEventGetBlackBackEvent() { return gevent_local_work.blackback_flag; }
void gEventSetStreamChannel(int ch) { gevent_local_work.str_ch = ch; }

void gEventEnterEvent() {
    GEventLocalWork& l = gevent_local_work;
    l.frame = 0;
    l.fframe = 0.0f;
    // An unknown event has type -1, so it never sets the flag.
    l.is_camera_set = gEventDataGetEventType(gEventGetCurrentEventID()) == 0 && SlgMain_IsActive() ? 1 : 0;
    l.status = 1;
    // The zero-length fade turns the screen black at once, and 2 records that the request was
    // carried out.
    if (l.blackback_flag) {
        gGraphicFadeoutTime(0.0f, 0, 0, 0, 0);
        l.blackback_flag = 2;
    }
    gMessageUsePressCancelOFF();
    zuGraphicFakeBlurInit();
}

// The order matters: slot 8 plays its exit scripts while the event's state still exists, since
// gEventInitLocalEvent then wipes that state and empties slot 8's list. If one of those scripts
// ends the event again, the nested step of slot 8 returns at once.
int gEventExitEvent() {
    gevent_local_work.status = 2;
    if (!gevent_local_work.status_skip) gEventExec(8);
    for (int w = 0; w < 3; w++) gMessageSubtitleQuit(w);
    gEventInitLocalEvent();
    gMessageDeleteDarAddress(2);
    gMessageUsePressCancelOFF();
    gGraphicFadeinTime(0.5f);
    // Must follow the wipe, which leaves the channel at 0 instead of -1.
    gEventSetStreamChannel(-1);
    zuGraphicFakeBlurInit();
    return 1;
}

int gEventExitEvent2() { return 1; }

// Data without the marker is a plain script and comes back unchanged. For language 3 the offset is
// read at byte 16; if it is 0 or beyond the data, language 1 at byte 8 is tried, then language 0
// at byte 4, and null means none had a script.
const u8* gEventSelectLanguageScript(const u8* data, u_int size, int language) {
    if (!data || size < 4 || ReadU32(data) != LANGUAGE_CONTAINER) return data;
    auto offset = [&](int l) -> u32 {
        const size_t at = 4 + 4 * static_cast<size_t>(l);
        if (l < 0 || at + 4 > size) return 0;
        const u32 v = ReadU32(data + at);
        return v < size ? v : 0;
    };
    u32 off = offset(language);
    if (!off && language >= 2) off = offset(1);
    if (!off) off = offset(0);
    return off ? data + off : nullptr;
}

int gEventSetDarAddress(int buff, u_int entry) {
    return BindBuffer(buff, static_cast<const u8*>(DarDataAddress(entry)), DarDataSize(entry));
}

int gEventSetDataAddress(int buff, const void* data, u_int size) {
    if (data && !size) {
        size = DarDataSizeAt(data);
        if (!size) {
            scePrintf("event buffer %d: data of unknown size refused\n", buff);
            // Dropping the data makes BindBuffer clear the buffer, so the previous script does not
            // stay bound.
            data = nullptr;
        }
    }
    return BindBuffer(buff, static_cast<const u8*>(data), size);
}

const u8* gEventGetDataAddress(int buff) { return BuffOk(buff) ? gevent_local_work.current_event_data[buff] : nullptr; }
const u8* gEventGetDataEnd(int buff) { return BuffOk(buff) ? gevent_local_work.event_data_end[buff] : nullptr; }

void gEventClearDarAddress(int buff) {
    if (BuffOk(buff)) ClearBuffer(buff);
}

void gEventStartEventTimer() { gEventSetEventTimerSec(gGameTimerGetSecond()); }

// Without a save block the value is dropped, and gEventGetEventTimerSec then returns 0, the same
// as for a stored 0.
void gEventSetEventTimerSec(int sec) {
    if (u32* w = TimerWord()) *w = static_cast<u32>(sec);
}

int gEventGetEventTimerSec() {
    const u32* w = TimerWord();
    return w ? static_cast<int>(*w) : 0;
}
