// System pad state of both controllers.
#pragma once
#include "zu/zu_types.h"

u16* zuPadPower(int n);
