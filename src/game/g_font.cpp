#include "src/game/g_font.h"

// Filled in when this layer is built; the boot cycle already calls it.

void GFontDataLoad() {}

void GFontDataFree() {}
