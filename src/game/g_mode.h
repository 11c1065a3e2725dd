// The game modes run by the play machine, one function per mode, and the
// three start paths of play. Each mode starts by clearing the request that
// brought it in, returns GMODE_STAT_NOTHING while it runs and
// GMODE_STAT_MODECHANGE once it has finished with a next mode requested;
// only the quit mode returns GMODE_STAT_QUIT.
#pragma once

struct sceVif1Packet;

int gGameDummy();
int gGamePlayInit();
int gGamePlayQuit();
int gGameChapterTitle();
int gGameSimulation();
int gGameWorldMap();
int gGameMovieEvent();
int gGameEnding();
int gGameOverCall();
int gGameMovie();

// Start paths run by gGamePlayInit: 0 while running, 1 when finished.
int gGameNewGame();
int gGameContinue();
int gGameLoad();

// Chapter 1, event 6; returns what gEventCheck(0) returns.
int gGameSetStartEvent();
// The teardown of play; also a soft-reset hook while play runs.
void gGamePlayQuitSub();
void gGameWorldMapInit();
void gGameWorldMapQuit();
// Game task drawing the new-game background; stays registered (0).
int gGameNewGameBGDraw(void* data);
// Movie overlay of skippable movie events: the skip mark.
void gGameMovieEventCallback(sceVif1Packet* packet, int value);
// Fades out every stream channel that plays.
void gMainMovieEventStreamStop();
// 1 while any of the three stream channels plays.
int gMainMovieEventStreamIsBusy();
