// Turn damage display queue. Not built yet: set-up and end do nothing.
#pragma once

void SlgUnit_AddDamageInit();
void SlgUnit_AddDamageQuit();
#include "zu/zu_types.h"
// Queues a damage display task of `type` on the unit (not built yet: nothing).
void SlgUnit_AddDamageTask(int unit_index, int type, int value, int wait_frame);
// Queues the removal of `status` with the unit's status-clear task.
void SlgUnit_AddDamageTaskClearStatus(int unit_index, int type, u64 status);
