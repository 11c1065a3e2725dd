// Normal attack execution.
#pragma once

void SlgAttack_Init();
void SlgAttack_Quit();

// Attack numbers and hits of a unit's attack sequence.
int SlgAttack_IsDoubleHit(int unit_index, int attack_count);
int SlgAttack_AttackCount2HitCount(int unit_index, int attack_count);
int SlgAttack_HitCount2AttackCount(int unit_index, int hit_count);
