// Camera contexts of the frame draw.
#pragma once
#include "zu/zu_types.h"

void gInitCameraContext();
