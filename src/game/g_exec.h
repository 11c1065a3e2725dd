// The game update of one frame: the game's outermost step machine and the
// per-frame updates of the scene around it.
#pragma once

void gExecInit();
void gExecAll();
void gExecQuit();
void MainStep();
// While paused the scene part of the update is skipped.
void gExecPause();
void gExecStart();
int gExecIsPaused();
