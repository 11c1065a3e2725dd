// The world map.
#pragma once

// One frame of a world-map stay; nonzero once the stay is over and the next
// game mode has been requested. Until the map itself is built a stay is the
// event check its steps make: it lasts while an event loads or runs, ends for
// the mode an event requests, and otherwise returns to the title.
int SlgWmap_Main();
