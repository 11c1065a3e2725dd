#include "zu/graph/zu_gif.h"

// Filled in when this layer is built; the boot cycle already calls it.

void zuGifInit() {}

void zuVif0Init() {}

void zuGifPkBufInit(void*, void*, int) {}

void zuVif0PkBufInit(void*, void*, int) {}
