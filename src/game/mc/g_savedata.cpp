#include "src/game/mc/g_savedata.h"

// Filled in with the card layer; no earlier save image exists until then.

void* GSavedataGetV4Data() { return nullptr; }

int gCharaGetFaceTexID(int, int) { return -1; }
