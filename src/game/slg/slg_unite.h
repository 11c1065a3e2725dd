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

// Unite points at the end of a unit's turn, and after a unite attack.
void SlgUnite_UpdateUnitePoint(int unit_index);
void SlgUnite_ResetUnitePoint(int unite_id);
