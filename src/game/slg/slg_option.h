// Battle options of the game-state block: one switch bit per option number.
// The battle itself reads the AI speed (options 1, 2, 3: speeds 1 to 3).
#pragma once

void SlgOption_Init();
void SlgOption_Quit();
void SlgOption_MakeSaveData();
// Sets or clears option `kind` (taken modulo 32).
void SlgOption_Switch(int kind, int onoff);
int SlgOption_Check(int kind);
// The AI speed: 1 when option 1 is set, else 3 when option 3 is set, else 2.
int SlgOption_GetAISpeed();
void SlgOption_SetAISpeed(int speed);
