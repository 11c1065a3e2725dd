// The processor's performance counters (libpc). The control word selects
// what each counter counts; only counter 0 counting processor cycles is
// modelled: it advances with the host thread's processor time, scaled to the
// console's 294.912 MHz clock. Nothing the system computes depends on it.
#pragma once

// Control word bits.
constexpr int SCE_PC_CTE = static_cast<int>(0x80000000u);  // counters enabled
constexpr int SCE_PC0_CPU_CYCLE = 1 << 5;                   // counter 0 event: processor cycle
constexpr int SCE_PC_U0 = 1 << 4;                           // counter 0 counts in user mode

// Starts counting with the given control word and initial counter values.
void scePcStart(int control, int counter0, int counter1);
// Stops both counters; their values stay readable.
void scePcStop();
int scePcGetCounter0();
int scePcGetCounter1();
