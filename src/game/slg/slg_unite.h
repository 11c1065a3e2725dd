// Unite attacks. Only what the battle field asks of it is here so far: no
// unit has a unite attack, so every check fails and every look-up answers
// "none".
#pragma once

struct SLGGRID_POS;

void SlgUnite_SetUnitePointMax(int unite_id);

int SlgUnite_GetUniteAttackID(int unit_index, int slot);
int SlgUnite_CheckLearnFlag(int unite_id);
int SlgUnite_CheckUsableUnitePoint(int unite_id);
int SlgUnite_CheckMemberAll(int unite_id);
int SlgUnite_CheckMemberStatus(int unite_id);
int SlgUnite_CheckUsableUniteAttack(int unit_index, int slot);
int SlgUnite_GetJoinCharaNums(int unite_id);
int SlgUnite_GetJoinCharaID(int unite_id, int i);
// The unit holding member `no`, -1 for an empty slot.
int SlgUnite_GetJoinUnitIndex(int unite_id, int no);
// The kin character a unite attack carries (0 none).
int SlgUnite_IsJoinZav(int unite_id);
// Area types of the formations; negative: none.
int SlgUnite_GetFormationType(int unite_id);
int SlgUnite_GetSubFormationType(int unite_id);
int SlgUnite_GetFixFormationType(int unite_id);
// The member unit fixing the formation: a unit index below 79, else none.
int SlgUnite_GetFixBaseUnit(int unite_id);
int SlgUnite_GetBootPosType(int unite_id);
void SlgUnite_GetBasePos(SLGGRID_POS* dest_pos, int* dest_dir, int unite_id);
void SlgUnite_GetAttackAreaBasePos(SLGGRID_POS* dest, int unite_id, int dir);
int SlgUnite_GetBaseUnit(int unite_id, int dir);
int SlgUnite_GetMagicID(int unite_id);
int SlgUnite_MagicID2UniteID(int magic_id);
int SlgUnite_IsUseAreaHeightCheck(int unite_id);
// The effect area type of the unite attack (none: -1).
int SlgUnite_GetAttackEffectArea(int unite_id);
// Its forced boot direction, -1 none.
int SlgUnite_GetForceBootDir(int unite_id);

// 1 when the player chooses the boot direction (boot position types 1 to 4).
int SlgUnite_IsBootDirSelect(int unite_id);
// The direction a member is turned to when the unite attack is cast.
int SlgUnite_GetInitUnitDir(int unite_id, int unit_index, const SLGGRID_POS* base_gpos, int boot_dir);
void SlgUnite_SetLearnFlag(int unite_id, int onoff);
// The boot direction offered first (-1 without a direction choice).
int SlgUnite_GetInitBootDir(int unit_index, int unite_id);
struct SLGTASK;
// Starts the unite attack; the task the unit turn waits on.
SLGTASK* SlgUnite_Start(int unit_index, int unite_id, const SLGGRID_POS* base_gpos, int dir);
