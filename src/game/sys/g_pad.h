// Game pad layer: pad 0 through the key configuration.
#pragma once
#include "zu/zu_types.h"

void gPadInit();
void gPadCheck();
