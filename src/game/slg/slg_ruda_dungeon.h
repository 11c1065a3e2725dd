// The labyrinth of the battle stages.
#pragma once

// Stage id of the labyrinth's current floor.
int SlgRudaDungeon_GetStageID();
