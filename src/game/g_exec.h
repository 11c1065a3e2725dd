// The game update of one frame.
#pragma once

void gExecInit();
void gExecAll();
void gExecQuit();
void MainStep();
void gExecPause();
void gExecStart();
int gExecIsPaused();
