#include "src/game/slg/slg_main.h"

#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/slg/slg_item.h"

// Filled in with the battle flow.
void SlgMain_DataLoad() {}
void SlgMain_DataFree() {}

void SlgMain_NewGameInit() {
    SlgItem_InitItemSack();
    gFlagSetValue(36, 1);
    gFlagSetValue(37, 1);
    gFlagSetValue(38, 1);
    gFlagSetValue(40, 1);
}

int SlgMain_IsActive() { return 0; }

void SlgMain_Init() {}
void SlgMain_Quit() {}
void SlgMain_DataLoad2() {}
void SlgMain_DataFree2() {}
void SlgMain_Init2() {}
void SlgMain_Quit2() {}

int SlgMain_Exec() {
    gGameModeChange(GMODE_QUIT);
    return 1;
}
