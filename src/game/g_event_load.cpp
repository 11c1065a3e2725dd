#include "src/game/g_event_load.h"

namespace {
int load_event_id = -1;
}  // namespace

int gEventGetMovieEventID() { return 0; }
int gEventIsWorldMapChange() { return 0; }
void gEventEndWorldMapChange() {}
int gEventGetWorldMapPlace() { return 0; }
int gEventGetWorldMapStartType() { return 0; }
int gEventIsSimulationChange() { return 0; }
void gEventEndSimulationChange() {}
int gEventGetSimulationStage() { return 0; }
void gEventSubInit() { load_event_id = -1; }
void gEventSubQuit() { load_event_id = -1; }
void gEventLoadEventID(int event_id) { load_event_id = event_id; }
int gEventCheck(int) {
    load_event_id = -1;
    return 0;
}
void gEventExitLoadEvent() { load_event_id = -1; }
int gEventIsLoadEventID() { return load_event_id; }
void gEventLoadChapterScript() {}
void gEventSetChapterScript() {}
void gEventFreeChapterScript() {}
