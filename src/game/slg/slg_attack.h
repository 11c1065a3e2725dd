// Normal attack execution.
#pragma once

struct SLGTASK;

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
// A normal attack played inside a magic; the attack's task, null when none started.
SLGTASK* SlgAttack_StartForMagic(int source_index, int target_index, int magic_id, int attack_count,
                                 int total_damage, int add_damage, int is_invalid_magic);
// The thief's steal attack against the target; the task playing it.
SLGTASK* SlgAttack_StartForNoa(int source_index, int target_index, int is_success);
