// Vertical-blank callbacks and the vertical-blank counter.
#pragma once
#include "zu/zu_types.h"

constexpr int VSYNC_CALLBACK_MAX = 8;

void VSyncCallbackInit();
void VSyncCallbackQuit();
void VSyncCallbackReset();
// Returns 0 when stored and 1 when all eight slots are taken; a pair attached twice is called
// twice.
int VSyncCallbackAttach(void (*func)(void*), void* data);
int VSyncCallbackDetach(void (*func)(void*));
int VSyncCallbackDetachWithData(void (*func)(void*), void* data);
u_int VSyncGetCount();
