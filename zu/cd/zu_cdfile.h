// The packed data file and file references.
#pragma once
#include "zu/zu_types.h"

int zuCdRegisterFileDirect(const char* name, int size);
