// GS profiling labels sent between the frame's drawing stages.
#pragma once
#include "zu/zu_types.h"

void gGsProfSendLabel(u_int id);
