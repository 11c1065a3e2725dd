// Updaters: per-frame functions in six ordered lists, run at fixed points of
// the frame draw and cleared every frame.
#pragma once

constexpr int UPDATER_ELEM_MAX = 32;
constexpr int UPDATER_ORDER_MAX = 6;

void UpdaterInit();
void UpdaterQuit();
void UpdaterDiscard();
void UpdaterReset();
int UpdaterRegister(int order, int (*func)(void*), void* data);
void UpdaterExec(int start_order, int end_order);
