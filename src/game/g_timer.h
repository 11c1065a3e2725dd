// Play timer: real play time in whole seconds and a fraction, for the saves.
#pragma once
#include "zu/zu_types.h"

// Stored format: kept in the system record of the game-state block.
struct GTimerData {
    u_int sec;      // whole seconds
    float ftimer;   // fraction of the next second
};
static_assert(sizeof(GTimerData) == 8);

void gGameTimerInit();
// Adds this frame's measured (unclamped) time; called once per play frame.
void gGameTimerAdd();
u_int gGameTimerGetSecond();
int gGameTimerIsOverflow();
void gGameTimerSetOverflow(int v);
// The record itself, read and written whole by the save status functions.
GTimerData* gGameTimerGetTruePlaytime();
