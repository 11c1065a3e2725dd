// Stage data. Only what the battle field asks of it is here so far.
#pragma once

// Sets the stage's character flags of a group (nothing yet).
void SlgStage_SetCharaFlagAll(int group_index, int chara_id);
// The game flag recording the stage's clearing (no stage table yet: 0).
int SlgStage_CheckClearFlag(int stage_id);
struct SLGGRID_AREAINFO;
// Replaces the area's cells with the placement cells of unit layout `no` of
// the stage: 1, or 0 (area untouched) without such a layout (none yet).
int SlgStage_MakeUnitLayoutArea(int stage_id, int no, SLGGRID_AREAINFO* area);
