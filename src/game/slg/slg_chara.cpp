#include "src/game/slg/slg_chara.h"

// Filled in with the battle characters.
void SlgChara_GrowUpZav() {}
