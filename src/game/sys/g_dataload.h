// Data-load queue and whole-file reads.
#pragma once
#include "zu/zu_types.h"

void gDataLoadInit();
void gDataLoadExec();
void gDataFreeExec();
void gDataLoadQuit();
