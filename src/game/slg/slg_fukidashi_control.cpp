#include "src/game/slg/slg_fukidashi_control.h"

// Filled in with the battle speech balloons.
int SlgFukidashi_Control(void*) { return 0; }
void SlgFukidashi_SetUp(int) {}

// Filled in with the battle speech balloons.
void SlgFukidashi_ControlInit() {}
void SlgFukidashi_ControlQuit() {}
void SlgFukidashi_DispSwitch(int) {}

// Filled in with the speech balloons.
void SlgFukidashi_Checktokui(SLGUNIT_WORK*, int) {}
void SlgFukidashi_CheckAttackArea(SLGUNIT_WORK*) {}
void SlgFukidashi_CheckRecover(SLGUNIT_WORK*) {}
int SlgFukidashi_SetSerifu(int, int, int, int) { return 0; }
void SlgFukidashi_AllClear() {}
void SlgFukidashi_ResetSerifu(int) {}
void SlgFukidashi_CheckMagicArea(SLGUNIT_WORK*) {}
void SlgFukidashi_CheckUniteArea(SLGUNIT_WORK*) {}
void SlgFukidashi_CheckRide(SLGUNIT_WORK*) {}
void SlgFukidashi_InitIconOdoroki() {}
void SlgFukidashi_DeleteSingleIcon(int, int) {}
