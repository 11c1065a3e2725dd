/*
 * Answers the battle field's questions about unite attacks with fixed values and reads no data.
 * Checks and counts give 0, look-ups give 0 or -1 for none, and the setters keep nothing, so a
 * caller finds no attack to offer and SlgUnite_Start hands back no task.
 */
#include "src/game/slg/slg_unite.h"

// Filled in with the unite attacks.
void SlgUnite_SetUnitePointMax(int) {}

int SlgUnite_GetUniteAttackID(int, int) { return 0; }
int SlgUnite_CheckLearnFlag(int) { return 0; }
int SlgUnite_CheckUsableUnitePoint(int) { return 0; }
int SlgUnite_CheckMemberAll(int) { return 0; }
int SlgUnite_CheckMemberStatus(int) { return 0; }
int SlgUnite_CheckUsableUniteAttack(int, int) { return 0; }
int SlgUnite_GetJoinCharaNums(int) { return 0; }
int SlgUnite_GetJoinCharaID(int, int) { return 0; }
int SlgUnite_GetJoinUnitIndex(int, int) { return -1; }
int SlgUnite_IsJoinZav(int) { return 0; }
int SlgUnite_GetFormationType(int) { return -1; }
int SlgUnite_GetSubFormationType(int) { return -1; }
int SlgUnite_GetFixFormationType(int) { return -1; }
// One past the last unit index, so a test for an index below 79 takes it as no unit.
int SlgUnite_GetFixBaseUnit(int) { return 79; }
int SlgUnite_GetBootPosType(int) { return 0; }
// The cell is left untouched, so the caller's own value stands.
void SlgUnite_GetBasePos(SLGGRID_POS*, int* dest_dir, int) {
    if (dest_dir) *dest_dir = -1;
}
void SlgUnite_GetAttackAreaBasePos(SLGGRID_POS*, int, int) {}
int SlgUnite_GetBaseUnit(int, int) { return -1; }
int SlgUnite_GetMagicID(int) { return 0; }
int SlgUnite_MagicID2UniteID(int) { return 0; }
int SlgUnite_IsUseAreaHeightCheck(int) { return 0; }
int SlgUnite_GetAttackEffectArea(int) { return -1; }
int SlgUnite_GetForceBootDir(int) { return -1; }

// Filled in with the unite attacks.
int SlgUnite_IsBootDirSelect(int) { return 0; }
// Hands the boot direction back, so a member faces the way the attack does.
int SlgUnite_GetInitUnitDir(int, int, const SLGGRID_POS*, int boot_dir) { return boot_dir; }

// Filled in with the unite attacks.
void SlgUnite_SetLearnFlag(int, int) {}
int SlgUnite_GetInitBootDir(int, int) { return -1; }
SLGTASK* SlgUnite_Start(int, int, const SLGGRID_POS*, int) { return nullptr; }
