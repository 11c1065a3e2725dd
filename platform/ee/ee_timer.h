// EE timers 0 and 1: the mode registers the start-up writes, and timer 0's
// count of horizontal blanks derived from the virtual clock.
#pragma once
#include <cstdint>

void EeTimerSetMode(int timer, uint32_t mode);   // T0_MODE / T1_MODE
uint32_t EeTimerMode(int timer);
