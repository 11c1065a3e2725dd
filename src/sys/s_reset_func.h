// Reset functions: clean-up functions that the soft reset calls, newest
// first, before the layers are quit.
#pragma once

constexpr int RESET_FUNC_MAX = 32;

void ResetFuncInit();
int ResetFuncAttach(void (*func)());
int ResetFuncDetach(void (*func)());
int ResetFuncIsAttached(void (*func)());
int ResetFuncNAttached();
int ResetFuncIsCalling();
void ResetFuncTini();
