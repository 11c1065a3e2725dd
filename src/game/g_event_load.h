// Event loading, chapter scripts and the requests between the event flow and
// the game modes. Not built yet beyond what the game modes call: an event
// that is started ends at once and requests nothing.
#pragma once

int gEventGetMovieEventID();
int gEventIsWorldMapChange();
void gEventEndWorldMapChange();
int gEventGetWorldMapPlace();
int gEventGetWorldMapStartType();
int gEventIsSimulationChange();
void gEventEndSimulationChange();
int gEventGetSimulationStage();
void gEventSubInit();
void gEventSubQuit();

void gEventLoadEventID(int event_id);
// Steps the event flow and turns an ended event's requests into a game-mode
// change; the result is nonzero when a change was requested.
int gEventCheck(int run);
void gEventExitLoadEvent();
int gEventIsLoadEventID();

void gEventLoadChapterScript();
void gEventSetChapterScript();
void gEventFreeChapterScript();
