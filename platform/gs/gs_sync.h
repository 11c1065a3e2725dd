// Vertical-blank synchronisation of the graphics library.
#pragma once

// Waits at the spin point for the next vertical-blank start; returns 1 when
// the field that blank begins is odd, else 0.
int sceGsSyncV(int mode);

// Sets the function called in interrupt context at every vertical-blank start
// (with the cause number); null removes it. Returns the previous function.
int (*sceGsSyncVCallback(int (*func)(int)))(int);
