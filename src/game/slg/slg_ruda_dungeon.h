// The labyrinth of the battle stages: which stage each floor fights on.
#pragma once

// The base stage id of the labyrinth's current floor (byte game flag 2052),
// 0 for a floor without one.
int SlgRudaDungeon_GetStageID();
