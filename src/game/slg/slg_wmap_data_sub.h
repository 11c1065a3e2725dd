// Campaign records of the world map. Only what the game framework asks of it
// is here so far.
#pragma once

// New-game state of the campaign records.
void SlgWmap_DataInit();
// The place where the party stands.
short SlgWmap_GetPlaceID();
