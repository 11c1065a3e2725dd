#include "src/game/slg/slg_attack.h"

// Filled in with the normal attacks.
void SlgAttack_Init() {}
void SlgAttack_Quit() {}
int SlgAttack_IsDoubleHit(int, int) { return 0; }
int SlgAttack_AttackCount2HitCount(int, int attack_count) { return attack_count; }
int SlgAttack_HitCount2AttackCount(int, int) { return 0; }

// Filled in with the normal attack.
SLGTASK* SlgAttack_Start(int, int) { return nullptr; }
SLGTASK* SlgAttack_StartByDir(int, int) { return nullptr; }
SLGTASK* SlgAttack_StartForMagic(int, int, int, int, int, int, int) { return nullptr; }
SLGTASK* SlgAttack_StartForNoa(int, int, int) { return nullptr; }
