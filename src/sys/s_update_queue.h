// Update queue: one-shot functions run once at a fixed point of the frame.
#pragma once

constexpr int UPDATE_QUEUE_MAX = 64;

void UpdateQueueInit();
void UpdateQueueTini();
void UpdateQueueDiscard();
int UpdateQueueRegister(int (*func)(void*), void* data);
void UpdateQueueExec();
