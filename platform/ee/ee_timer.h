// EE timers 0 and 1: the mode registers the start-up writes, and timer 0's
// count of horizontal blanks derived from the virtual clock.
#pragma once
#include <cstdint>

void EeTimerSetMode(int timer, uint32_t mode);   // T0_MODE / T1_MODE
uint32_t EeTimerMode(int timer);

// Timer 0 counts horizontal blanks: 15,734 lines a second in NTSC timing,
// 15,625 in PAL, from the virtual clock. The count is 16 bits wide, as the
// console's T0_COUNT; writing it restarts the count from that value.
constexpr uint32_t EE_HBLANK_RATE_NTSC = 15734;
constexpr uint32_t EE_HBLANK_RATE_PAL = 15625;
uint32_t EeTimerCount(int timer);
void EeTimerSetCount(int timer, uint32_t count);
