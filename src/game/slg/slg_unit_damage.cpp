#include "src/game/slg/slg_unit_damage.h"

void SlgUnit_AddDamageInit() {}
void SlgUnit_AddDamageQuit() {}
void SlgUnit_AddDamageWorkInit() {}
void SlgUnit_AddDamageTask(int, int, int, int) {}
void SlgUnit_AddDamageTaskClearStatus(int, int, u64) {}
void SlgUnit_SortDamageTask() {}
void SlgUnit_StartDamageTask() {}
void SlgUnit_DeleteDamageTask(int) {}
int SlgUnit_IsRunningDamageTask() { return 0; }
