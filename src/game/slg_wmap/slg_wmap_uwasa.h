// The rumour list of a town: the rumours the party's place offers now, and
// the screen where choosing one sets the game flag whose script tells it.
#pragma once
#include "zu/zu_types.h"

struct _MenuWindowData;

struct SlgWmap_UwasaData {
    s16 gflag;      // 0 = always available, else the game flag that must be set
    s16 place_id;   // -1 ends the table
    s16 name_id;    // the rumour's title, message kind 20
    s16 event_id;   // game flag set to tell the rumour; 0 = nothing to tell
};

// The most rumours a list shows: one per list position.
constexpr int SLG_WMAP_UWASA_MAX = 8;

int SlgWmap_GetUwasaNum();
_MenuWindowData* SlgWmap_UwasaInit();
void SlgWmap_UwasaRemake(_MenuWindowData* menu_uwasa);
// One frame; 1 once the screen has closed.
int SlgWmap_UwasaMain();
