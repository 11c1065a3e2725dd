// Normal attack execution.
#pragma once

void SlgAttack_Init();
void SlgAttack_Quit();

// Attack numbers and hits of a unit's attack sequence.
int SlgAttack_IsDoubleHit(int unit_index, int attack_count);
int SlgAttack_AttackCount2HitCount(int unit_index, int attack_count);
int SlgAttack_HitCount2AttackCount(int unit_index, int hit_count);
struct SLGTASK;
// Starts a normal attack on the target (by direction: on the unit that way)
// and answers its battle task (no attack yet: none).
SLGTASK* SlgAttack_Start(int source_index, int target_index);
SLGTASK* SlgAttack_StartByDir(int source_index, int dir);
