// Data slots.
#pragma once
#include "zu/zu_types.h"

void DataInit();
void DataTini();
