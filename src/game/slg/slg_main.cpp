#include "src/game/slg/slg_main.h"

#include "src/game/g_flag.h"

void SlgMain_DataLoad() {}
void SlgMain_DataFree() {}

void SlgMain_NewGameInit() {
    gFlagSetValue(36, 1);
    gFlagSetValue(37, 1);
    gFlagSetValue(38, 1);
    gFlagSetValue(40, 1);
}

int SlgMain_IsActive() { return 0; }
