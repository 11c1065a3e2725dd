// Stage data. Only what the battle field asks of it is here so far.
#pragma once

// Sets the stage's character flags of a group (nothing yet).
void SlgStage_SetCharaFlagAll(int group_index, int chara_id);
// The game flag recording the stage's clearing (no stage table yet: 0).
int SlgStage_CheckClearFlag(int stage_id);
