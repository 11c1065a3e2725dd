// Event engine: the event slots, the state of the event being played and
// the event steps.
#pragma once
#include "zu/zu_types.h"

int gEventIsPause();
// Not built yet beyond what the game modes call: the slots hold nothing.
void gEventInit();
void gEventQuit();
void gEventSetScriptListData(int slot, const u8* list, u_int size);
void gEventEnterEvent();
int gEventExitEvent();
