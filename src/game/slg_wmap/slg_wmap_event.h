// Town events, the inn and the bar: the tables of which a place offers, the
// pictures and music of their screens, and the screen that asks (for a town
// event), sets the game flag that starts the event's script and runs it.
#pragma once
#include "zu/zu_types.h"

struct SlgWmap_EventData {
    s16 gflag;        // game flag that must be set for the row to count; 0 = always
    s16 place_id;     // -1 ends a table
    s16 name_id;      // the event's name, message kind 21
    s16 event_flag;   // game flag set to start the event
};

enum {
    SLG_WMAP_EVENT_INN = 0,
    SLG_WMAP_EVENT_BAR = 1,
};
// Music modes of the event and town screens.
enum {
    BGM_START = 0,
    BGM_RESTART = 1,
};
// Screen keys of the inn and the bar (a town event's key is its place).
constexpr int SLG_WMAP_EVENT_KEY_INN = 24;
constexpr int SLG_WMAP_EVENT_KEY_BAR = 25;

// Row index of the place's first town event (inn, bar) whose flag allows it,
// or -1.
int SlgWmap_CheckEvent(int place_id);
int SlgWmap_CheckInn(int place_id);
int SlgWmap_CheckBar(int place_id);
// Name and flag of town-event row evno (0 outside the table).
int SlgWmap_GetTownEventName(int evno);
int SlgWmap_GetTownEventFlag(int evno);
// The flag of the place's first inn (bar) row whatever its own flag; 0 for none.
int SlgWmap_GetTownInnFlag(int place_id);
int SlgWmap_GetTownBarFlag(int place_id);
// Facility picture and music of a screen key; 0 when not listed.
int SlgWmap_GetEventTex(int key);
int SlgWmap_GetEventBGM(int key);
// The screen's music on stream channel 2.
void SlgWmap_EventBGM(int key, int mode);
// One frame of an event screen: event_no 0 or more a town-event row, -1 the
// inn, -2 the bar. 0 while running; 2 when an event that runs by itself has
// ended or asked for another game mode; else 1 once closed.
int SlgWmap_EventMain(int event_no);
