#include "src/game/g_event_data.h"

int gEventDataGetMovieID(int) { return 0; }
EVENT_INFO* gEventInfoGetInfoPointer(int) { return nullptr; }
void gEventDataLoad(int) {}
void gEventDataFree(int) {}
