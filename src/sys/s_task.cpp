#include "src/sys/s_task.h"

// Filled in when this layer is built; the boot cycle already calls it.

void TaskInit() {}

void TaskQuit() {}

void TaskStart() {}

void TaskPause() {}

void TaskSetAcceptFlag(int) {}
