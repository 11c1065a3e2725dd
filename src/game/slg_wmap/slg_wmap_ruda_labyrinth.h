// The labyrinth's entrance: its picture fading in over the town, and a
// two-item menu whose Enter sets the game flag that starts the labyrinth.
#pragma once

// Game flag set to enter the labyrinth.
constexpr int SLG_WMAP_RUDA_LABYRINTH_FLAG = 88;

// One frame; 1 once done.
int SlgWmap_RudaLabyrinth();
