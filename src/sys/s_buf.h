// DMA packet buffer pool.
#pragma once
#include "zu/zu_types.h"

void BufInit();
void BufQuit();
