#include "src/game/slg/slg_fukidashi_control.h"

int SlgFukidashi_Control(void*) { return 0; }
void SlgFukidashi_SetUp(int) {}
