// Font data.
#pragma once
#include "zu/zu_types.h"

void GFontDataLoad();
void GFontDataFree();
