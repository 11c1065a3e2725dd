// Game sound layer.
#pragma once
#include "zu/zu_types.h"

void gSoundStopAll();
