// Post-ordering-table functions: numbered one-shot slots run after the first
// ordering table of the frame has been queued.
#pragma once

constexpr int POST_OT_FUNC_MAX = 14;

void PostOtFuncInit();
void PostOtFuncTini();
void PostOtFuncDiscard();
int PostOtFuncRegister(int order, int (*func)(void*), void* data);
void PostOtFuncExec();
