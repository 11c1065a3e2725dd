#include "src/game/efct/slg/slg_chara_efct_data.h"

// Filled in with the battle effects: no monster has a hit mark of its own.
int SlgCharaSpecificEfctDataGetBashiEfctDarID(int, int) { return 0; }
void SlgCharaSpecificEfctWorkUpdate(void*, float) {}

// Filled in with the battle effects.
int SlgChangeFishManEfctCreate(EfctProgramPartsWork*) { return 1; }
int SlgChangeFishManEfctUpdate(EfctProgramPartsWork*, float) { return 1; }
int SlgChangeFishManEfctDestroy(EfctProgramPartsWork*) { return 1; }
int SlgChangeFishManEfctStart(EfctProgramPartsWork*) { return 1; }
