// Host file device of the development host.
#pragma once
#include "zu/zu_types.h"

void zuHdInit();
void zuHdSelectDeviceName(int set);
