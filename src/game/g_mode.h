// The game modes run by the play machine, one function per mode. Each starts
// by clearing the request that brought it in, returns GMODE_STAT_NOTHING
// while it runs and GMODE_STAT_MODECHANGE once it has finished with a next
// mode requested. Apart from the empty mode they are not built yet: each
// only takes up its request and runs on.
#pragma once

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
