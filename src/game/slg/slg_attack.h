// Normal attack execution.
#pragma once

void SlgAttack_Init();
void SlgAttack_Quit();
struct SLGTASK;
// Starts a normal attack on the target (by direction: on the unit that way)
// and answers its battle task (no attack yet: none).
SLGTASK* SlgAttack_Start(int source_index, int target_index);
SLGTASK* SlgAttack_StartByDir(int source_index, int dir);
