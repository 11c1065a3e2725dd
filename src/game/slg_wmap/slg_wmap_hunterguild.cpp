#include "src/game/slg_wmap/slg_wmap_hunterguild.h"

// Filled in with the hunter guild: no town offers it until then.
int SlgWmap_CheckHunterGuild(int) { return 0; }

// Filled in with the hunter guild: the visit ends at once.
int SlgWmap_HunterGuildMain() { return 1; }
