// Rune execution: one magic being executed.
#pragma once

void SlgRune_Init();
void SlgRune_Quit();
// 1 while any rune work is in use (no runes yet: 0).
int SlgRune_IsTaskRunning();
