/*
 * Holds one shared record, event_work, that carries event loads and mode requests between their
 * callers. gEventLoadEventID accepts a request, gEventLoadExec steps it from loading to release,
 * and gEventCheck, called with run set, drives that machine and the running event. Once nothing is
 * loading or playing, gEventIsNextEvent turns the first pending request into a mode change.
 * Answers of 0, 1 and 2 mean nothing to do, busy with an event, and a mode change due.
 * gEventSubInit has to run first, because "no request" is -1 for the place and the stage, not
 * zero.
 */
#include "src/game/g_event_load.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_voice.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"

// Indexed by the chapter flag: chapter 2 gives file 349 and script entry 9600. Row 0 stands for no
// chapter, and its zeros mean no file to load and no entry to install.
const GEventChapterEvb chapter_evb_tbl[GEVENT_CHAPTER_N] = {
    {0, 0},       {348, 9590},  {349, 9600},  {350, 9601},  {351, 9603},  {352, 9604},  {353, 9605},
    {354, 9606},  {355, 9607},  {356, 9608},  {357, 9609},  {358, 9610},  {359, 9611},  {360, 9612},
    {361, 9613},  {362, 9614},  {363, 9615},  {364, 9616},  {365, 9617},  {366, 9618},  {367, 9619},
    {368, 9620},  {369, 9621},  {370, 9622},  {371, 9623},
};

namespace {

GEventSubWork event_work;

struct EventBgm {
    int event_id;
    int bgm_id;
};
// A bgm_id of 0 differs from having no row. On the world map event 19 fades out a playing stream
// and starts nothing, while event 20 has no row, gets -1 and leaves the music alone.
const EventBgm event_bgm_table[] = {
    {19, 0},   {31, 0},   {66, 1096},  {71, 0},    {128, 0},  {162, 0},
    {174, 0},  {176, 1810}, {194, 1409}, {887, 1440}, {918, 0},  {922, 2397},
};

struct CameraChara {
    int event_id;
    int chara_id;
};
const CameraChara camera_chara_table[] = {
    {854, 43}, {855, 50}, {856, 37}, {857, 38}, {858, 33}, {859, 34}, {860, 31},
};

enum {
    STEP_IDLE = 0,
    STEP_LOAD = 1,
    STEP_WAIT = 2,
    STEP_ENTER = 3,
    STEP_PLAY = 4,
    STEP_RELEASE = 5,
};

constexpr float EVENT_BGM_FADE_SEC = 0.5f;
constexpr int GFLAG_WORLDMAP_STREAM_2 = 519;

// Reads a one-shot request and clears it: after one set, the first caller gets 1 and the next gets
// 0. Calling it just to look uses the request up.
int TakeFlag(s16& flag) {
    if (!flag) return 0;
    flag = 0;
    return 1;
}

void InstallEntry(int slot, u_int entry) {
    gEventSetScriptListData(slot, static_cast<const u8*>(DarDataAddress(entry)), DarDataSize(entry));
}

// Binds the event's talk script, messages, end-status list and voice table
// and enters it; false when its info record is not in memory.
bool BindAndEnter(int event_id) {
    const EVENT_INFO* info = gEventInfoGetInfoPointer(event_id);
    if (!info) return false;
    gEventSetDarAddress(2, info->evb);
    gMessageSetDarAddress(2, info->msb);
    InstallEntry(8, info->status_evb);
    gEventSetVoiceData(event_id);
    gFlagSetValue(info->start_flag, 1);
    // Entered last, when the lists, messages, voice table and start flag are already set for this
    // event.
    gEventEnterEvent();
    return true;
}

void EventMusic(int event_id) {
    const int mode = gGameModeGetCurrentMode();
    if (mode == GMODE_SIMULATION) {
        const int m = gEventGetEventBGM(event_id);
        const int w = gEventGetCameraChara(event_id);
        // Zero passes here too, so a row with bgm_id 0 still changes the battle music; only -1, no
        // row, leaves it as it is.
        if (m >= 0) {
            SlgSound_ChangeBGM(3, m, EVENT_BGM_FADE_SEC);
            SlgSound_SetBGMMode(2);
            SlgSound_SetReserveBGM(4, m);
        }
        if (w > 0) SlgCamera_SetMessageCamera(w);
    } else if (mode == GMODE_WORLDMAP) {
        const int m = gEventGetEventBGM(event_id);
        if (m < 0) return;
        // The && binds before the ?:, so channel 2 is used only when the start type is 1 and flag
        // 519 is set; otherwise it is channel 1.
        const int ch = SlgWmap_GetStartType() == 1 && gFlagGetValue(GFLAG_WORLDMAP_STREAM_2) ? 2 : 1;
        // The wanted stream is already the channel's current one, so it runs on instead of fading
        // and starting over.
        if (gSoundStreamGetPlayStrNo(ch) == m) return;
        if (gSoundStreamIsPlaying(ch)) gSoundStreamFadeoutTime(ch, EVENT_BGM_FADE_SEC);
        if (m > 0) gSoundStreamPlay(ch, m);
    }
}

// Ends a request whose data was already in memory. The step goes back to idle because this path
// made no gEventDataLoad call, so there is nothing to release; the event itself is then run by
// gEventCheck.
void EnteredAtOnce() {
    event_work.event_step = STEP_IDLE;
    event_work.event_id = 0;
    event_work.is_eventload = 0;
}

}  // namespace

GEventSubWork* gEventGetSubWork() { return &event_work; }

void gEventSetInterruption() { event_work.interruption = 1; }
int gEventIsInterruption() { return TakeFlag(event_work.interruption); }
void gEventSetGameOver() { event_work.game_over = 1; }
int gEventIsGameOver() { return TakeFlag(event_work.game_over); }
void gEventSetEnding() { event_work.ending_flag = 1; }
int gEventIsEnding() { return TakeFlag(event_work.ending_flag); }

// The id outlives the flag: it can still be read after gEventIsChapterTitle has taken the request.
// Movie events work the same way.
void gEventSetChapterTitle(int event_id) {
    event_work.chapter_event_id = static_cast<s16>(event_id);
    event_work.chapter_title = 1;
}
int gEventIsChapterTitle() { return TakeFlag(event_work.chapter_title); }
int gEventGetChapterTitleEventID() { return event_work.chapter_event_id; }

void gEventSetMovieEvent(int event_id) {
    event_work.movie_event_id = static_cast<s16>(event_id);
    event_work.movie_event = 1;
}
int gEventIsMovieEvent() { return TakeFlag(event_work.movie_event); }
int gEventGetMovieEventID() { return event_work.movie_event_id; }

// Unlike the one-shot flags, this request is not used up by reading. gEventIsWorldMapChange
// answers 1 until the End or Reset call puts -1 back, and place 0 counts as a request. The battle
// stage request follows the same rule.
void gEventSetWorldMapChange(int place, int start_type) {
    event_work.next_place = static_cast<s16>(place);
    event_work.next_start_type = static_cast<s16>(start_type);
}
int gEventIsWorldMapChange() { return event_work.next_place >= 0 ? 1 : 0; }
void gEventEndWorldMapChange() { event_work.next_place = -1; }
void gEventResetWorldMapChange() { event_work.next_place = -1; }
int gEventGetWorldMapPlace() { return event_work.next_place; }
int gEventGetWorldMapStartType() { return event_work.next_start_type; }

void gEventSetSimulationChange(int stage_id) { event_work.next_stage_id = stage_id; }
int gEventIsSimulationChange() { return event_work.next_stage_id >= 0 ? 1 : 0; }
void gEventEndSimulationChange() { event_work.next_stage_id = -1; }
void gEventResetSimulationChange() { event_work.next_stage_id = -1; }
int gEventGetSimulationStage() { return event_work.next_stage_id; }

void gEventSubInit() {
    std::memset(&event_work, 0, sizeof event_work);
    // Zero would read as a request for place 0 and stage 0, so both are set to -1 after the
    // memset.
    gEventResetWorldMapChange();
    gEventResetSimulationChange();
}

void gEventSubQuit() { std::memset(&event_work, 0, sizeof event_work); }

void gEventLoadEventID(int event_id) {
    GEventSubWork& e = event_work;
    // One request at a time: a new id is ignored until the previous one has been entered, dropped
    // or cleared by gEventExitLoadEvent.
    if (e.event_id != 0) return;
    if (gEventDataGetInfoDarID(event_id) == 0) return;
    // next_event keeps the id after event_id goes back to 0, which is what gEventGetCurrentEventID
    // returns.
    e.event_id = e.next_event = static_cast<s16>(event_id);
    e.event_type = static_cast<s16>(gEventDataGetEventType(event_id));
    switch (e.event_type) {
        case GEVENT_TYPE_EVENT:
        case GEVENT_TYPE_RESIDENT:
            e.is_eventload = 1;
            break;
        case GEVENT_TYPE_BATTLE:
            // A battle event that belongs to another stage asks for that stage first. The load is
            // still marked, but gEventLoadExec answers 2 and does not start it until the stage
            // request has been ended.
            if (!SlgEvent_GetDisableSwitch()) {
                const int stage = gEventCheckStageChange(event_id);
                if (stage > 0) {
                    gEventSetSimulationChange(stage);
                    gGameModeChange(GMODE_SIMULATION);
                }
            }
            e.is_eventload = 1;
            break;
        case GEVENT_TYPE_MOVIE:
            // Movies and chapter titles load nothing here. Their event_id stays set, so further
            // requests are refused until gEventExitLoadEvent is called.
            gEventSetMovieEvent(event_id);
            break;
        case GEVENT_TYPE_CHAPTER_TITLE:
            gEventSetChapterTitle(event_id);
            break;
        default:
            break;
    }
}

// Advances the load by as many steps as it can in one call. Cases fall through when their work is
// done and return 1 when they must wait, so the next call resumes at the same step.
int gEventLoadExec() {
    GEventSubWork& e = event_work;
    switch (e.event_step) {
        case STEP_IDLE:
            if (!e.is_eventload) return 0;
            if (gEventIsSimulationChange()) return 2;
            if (e.event_type == GEVENT_TYPE_EVENT) {
                EventMusic(e.event_id);
                // When the info record is already in memory the event starts without a load.
                // Battle events do not try this and go through the archive load.
                if (BindAndEnter(e.event_id)) {
                    EnteredAtOnce();
                    return 1;
                }
            } else if (e.event_type == GEVENT_TYPE_RESIDENT && BindAndEnter(e.event_id)) {
                EnteredAtOnce();
                return 1;
            }
            // A copy is kept because event_id is cleared on entering, while the release at the end
            // still needs to know which archive to free.
            e.current_event_id = e.event_id;
            e.event_step = STEP_LOAD;
            [[fallthrough]];
        case STEP_LOAD:
            // The load and its marker go in together: a full queue is tried
            // again next frame.
            if (gDataLoadRoom() < 2) return 1;
            gEventDataLoad(e.current_event_id);
            e.event_sync = static_cast<s16>(gDataLoadSyncSet(PRI_EVENT));
            e.event_step = STEP_WAIT;
            [[fallthrough]];
        case STEP_WAIT:
            // Nonzero means the marker queued behind the load has not been reached, so the archive
            // may not be complete yet.
            if (gDataLoadSync(e.event_sync)) return 1;
            e.event_step = STEP_ENTER;
            [[fallthrough]];
        case STEP_ENTER:
            if (!BindAndEnter(e.current_event_id)) {
                // The archive did not arrive (or holds no info record): the
                // request ends here and its reference is dropped.
                scePrintf("event %d: info entry %d not in memory, event dropped\n", e.current_event_id,
                          gEventDataGetInfoDarID(e.current_event_id));
                gEventDataFree(e.current_event_id);
                e.event_id = 0;
                e.is_eventload = 0;
                e.event_step = STEP_IDLE;
                return 0;
            }
            // Cleared at entry rather than at the end, so an event can request its successor while
            // it plays. That request waits until the step is idle again.
            e.event_id = 0;
            e.is_eventload = 0;
            e.event_step = STEP_PLAY;
            [[fallthrough]];
        case STEP_PLAY:
            gEventExecAll(0);
            if (gEventGetEventStatus() == 1) return 1;
            e.event_step = STEP_RELEASE;
            [[fallthrough]];
        case STEP_RELEASE:
            // Gives back the reference taken by gEventDataLoad in the load step; each load needs
            // exactly one such call, here or where the event is dropped.
            gEventDataFree(e.current_event_id);
            e.event_step = STEP_IDLE;
            return 0;
        default:
            e.event_step = STEP_IDLE;
            return 0;
    }
}

// With run 0 no load or script is advanced; only the pending requests are looked at. With run set,
// the load machine goes first and a nonzero answer from it ends the call.
int gEventCheck(int run) {
    if (!run) return gEventIsNextEvent();
    int r = gEventLoadExec();
    if (r) return r;
    const int before = gEventGetEventStatus();
    gEventExecAll(0);
    if (gEventGetEventStatus() == 1) return 1;
    // No event was running before this call, so none has just ended and the requests can be judged
    // at once.
    if (before != 1) return gEventIsNextEvent();
    // The event ended in this very call. A battle request it left goes before everything
    // gEventIsNextEvent would weigh, including a marked load and the dialog.
    if (gEventIsSimulationChange()) {
        gGameModeChange(GMODE_SIMULATION);
        return 2;
    }
    r = gEventIsNextEvent();
    if (r) return r;
    // Nothing followed the ended event, so the scripts get one more pass in the same frame and may
    // start another.
    gEventExecAll(0);
    if (gEventGetEventStatus() == 1) return 1;
    return gEventIsNextEvent();
}

int gEventIsNextEvent() {
    // A change already under way is reported before any flag is read, so no one-shot request is
    // used up while it is pending.
    if (gGameIsModeChange()) return 2;
    if (event_work.is_eventload) return 1;
    const int r = gEventDialogExec();
    if (r) return r;
    int mode;
    // The order is the priority. The chain stops at the first hit, so with both game over and
    // ending set, game over is taken and the ending flag stays for a later call.
    if (gEventIsInterruption())
        mode = GMODE_QUIT;
    else if (gEventIsGameOver())
        mode = GMODE_GAMEOVER;
    else if (gEventIsEnding())
        mode = GMODE_ENDING;
    else if (gEventIsChapterTitle())
        mode = GMODE_CHAPTERTITLE;
    else if (gEventIsMovieEvent())
        mode = GMODE_MOVIEEVENT;
    else if (gEventIsSimulationChange())
        mode = GMODE_SIMULATION;
    else if (gEventIsWorldMapChange())
        mode = GMODE_WORLDMAP;
    else
        return 0;
    gGameModeChange(mode);
    return 2;
}

void gEventExitLoadEvent() { event_work.event_id = 0; }
int gEventIsLoadEventID() { return event_work.is_eventload; }
int gEventGetLoadEventType() { return event_work.event_type; }
int gEventGetCurrentEventID() { return event_work.next_event; }

int gEventGetEventBGM(int event_id) {
    for (const EventBgm& row : event_bgm_table)
        if (row.event_id == event_id) return row.bgm_id;
    return -1;
}

int gEventGetCameraChara(int event_id) {
    for (const CameraChara& row : camera_chara_table)
        if (row.event_id == event_id) return row.chara_id;
    return 0;
}

// Answers 1 when the chapter's file is not the one on record. With file 349 held and chapter 3
// set, row 3 names 350, so a change is needed. Chapters outside 1 to 24 answer 0.
int gEventNeedChangeChapterScript() {
    const int chapter = gFlagGetValue(GFLAG_CHAPTER);
    return chapter >= 1 && chapter <= 24 && chapter_evb_tbl[chapter].file_id != event_work.chapter_event_file ? 1 : 0;
}

void gEventLoadChapterScript() {
    if (!gEventNeedChangeChapterScript()) return;
    gEventFreeChapterScript();
    int chapter = gFlagGetValue(GFLAG_CHAPTER);
    if (chapter < 1 || chapter > 24) chapter = 0;
    const GEventChapterEvb& row = chapter_evb_tbl[chapter];
    event_work.chapter_event_file = static_cast<s16>(row.file_id);
    event_work.chapter_event_dar = static_cast<s16>(row.evb_dar_id);
    // This only requests the file. The lists were emptied above and stay so until
    // gEventSetChapterScript is called, which needs the file in memory.
    if (row.file_id) gDataLoad(FK_DAR, PRI_EVENT, static_cast<u_int>(row.file_id));
}

void gEventSetChapterScript() {
    if (event_work.chapter_event_dar) InstallEntry(5, static_cast<u_int>(event_work.chapter_event_dar));
    InstallEntry(4, GEVENT_DAR_CHAPTER_COMMON);
}

// Empties both lists before the file is given up, so no list set from its data remains. With file
// 0 on record there is nothing to free.
void gEventFreeChapterScript() {
    gEventSetScriptListData(4, nullptr, 0);
    gEventSetScriptListData(5, nullptr, 0);
    if (event_work.chapter_event_file) {
        gDataFree(static_cast<u_int>(event_work.chapter_event_file));
        event_work.chapter_event_file = 0;
    }
}

void gEventSetBattleKaiwaScript() { InstallEntry(9, GEVENT_DAR_BATTLE_KAIWA); }
void gEventClearBattleKaiwaScript() { gEventSetScriptListData(9, nullptr, 0); }

// Type 0 uses one script entry, types 1 and 2 share the other, and any other type empties list 7.
void gEventSetWorldMapScript(int type) {
    if (type == 0)
        InstallEntry(7, GEVENT_DAR_WORLDMAP_0);
    else if (type == 1 || type == 2)
        InstallEntry(7, GEVENT_DAR_WORLDMAP_1);
    else
        gEventSetScriptListData(7, nullptr, 0);
}

void gEventClearWorldMapScript() { gEventSetScriptListData(7, nullptr, 0); }
