// Event loading and the requests events leave for the game's mode machine:
// the event-load step machine (load the event's archive, bind its scripts,
// messages and voice table, enter it, play it, release it), the per-frame
// event check of the game modes, the choice of the next game mode among the
// pending requests, and the script lists of chapters, the world map and
// battle talk.
#pragma once
#include "src/game/g_flag.h"
#include "zu/zu_types.h"

struct GEventSubWork {
    s16 event_type;
    s16 event_id;          // requested and not entered yet; 0 none
    s16 is_eventload;
    s16 next_event;
    s16 event_step;
    s16 current_event_id;
    s16 event_sync;
    s16 next_place;        // -1: no world-map request
    s16 next_start_type;
    int next_stage_id;     // -1: no battle request
    s16 interruption;
    s16 game_over;
    s16 ending_flag;
    s16 chapter_title;
    s16 chapter_event_id;
    s16 movie_event;
    s16 movie_event_id;
    s16 chapter_event_file;
    s16 chapter_event_dar;
};

struct GEventChapterEvb {
    int file_id;
    int evb_dar_id;
};

constexpr int GEVENT_CHAPTER_N = 25;
constexpr u_int GEVENT_DAR_CHAPTER_COMMON = 9586;
constexpr u_int GEVENT_DAR_BATTLE_KAIWA = 9624;
constexpr u_int GEVENT_DAR_WORLDMAP_0 = 9628;
constexpr u_int GEVENT_DAR_WORLDMAP_1 = 9627;

extern const GEventChapterEvb chapter_evb_tbl[GEVENT_CHAPTER_N];

void gEventSetInterruption();
int gEventIsInterruption();
void gEventSetGameOver();
int gEventIsGameOver();
void gEventSetEnding();
int gEventIsEnding();
void gEventSetChapterTitle(int event_id);
int gEventIsChapterTitle();
int gEventGetChapterTitleEventID();
void gEventSetMovieEvent(int event_id);
int gEventIsMovieEvent();
int gEventGetMovieEventID();
void gEventSetWorldMapChange(int place, int start_type);
int gEventIsWorldMapChange();
void gEventEndWorldMapChange();
void gEventResetWorldMapChange();
int gEventGetWorldMapPlace();
int gEventGetWorldMapStartType();
void gEventSetSimulationChange(int stage_id);
int gEventIsSimulationChange();
void gEventEndSimulationChange();
void gEventResetSimulationChange();
int gEventGetSimulationStage();
void gEventSubInit();
void gEventSubQuit();

void gEventLoadEventID(int event_id);
int gEventLoadExec();
int gEventCheck(int run);
int gEventIsNextEvent();
void gEventExitLoadEvent();
int gEventIsLoadEventID();
int gEventGetLoadEventType();
int gEventGetCurrentEventID();
int gEventGetEventBGM(int event_id);
int gEventGetCameraChara(int event_id);

int gEventNeedChangeChapterScript();
void gEventLoadChapterScript();
void gEventSetChapterScript();
void gEventFreeChapterScript();
void gEventSetBattleKaiwaScript();
void gEventClearBattleKaiwaScript();
void gEventSetWorldMapScript(int type);
void gEventClearWorldMapScript();

GEventSubWork* gEventGetSubWork();
