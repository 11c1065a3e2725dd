// DMA task scheduler.
#pragma once
#include "zu/zu_types.h"

void TaskInit();
void TaskQuit();
void TaskStart();
void TaskPause();
void TaskSetAcceptFlag(int flag);
