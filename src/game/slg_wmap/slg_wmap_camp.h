// The caravan camp opened from the world map.
#pragma once

// One frame of the camp: 0 while it runs, 1 closed (into the world map, or
// into the town when the camp set start type 1), 2 an event asked for
// another game mode, 3 a save was loaded.
int SlgWmap_CampMain();
