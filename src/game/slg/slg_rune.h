// Rune execution: one magic being executed.
#pragma once

void SlgRune_Init();
void SlgRune_Quit();
