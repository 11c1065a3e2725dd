// Normal attack execution.
#pragma once

struct SLGTASK;

void SlgAttack_Init();
void SlgAttack_Quit();

// Attack numbers and hits of a unit's attack sequence.
int SlgAttack_IsDoubleHit(int unit_index, int attack_count);
int SlgAttack_AttackCount2HitCount(int unit_index, int attack_count);
int SlgAttack_HitCount2AttackCount(int unit_index, int hit_count);

// The thief's steal attack against the target; the task playing it.
SLGTASK* SlgAttack_StartForNoa(int source_index, int target_index, int is_success);
