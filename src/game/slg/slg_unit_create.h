// Unit creation, deletion and stage groups. Only deletion is here so far (it
// gives the record back); creation makes no unit yet.
#pragma once

// A unit of `unit_type` carrying `chara_id` (and `ride_chara_id` above 0 as
// its mount); -1 when none could be made (always, so far).
int SlgUnit_UnitCreate(int unit_type, int chara_id, int ride_chara_id);
void SlgUnit_UnitCreateStageGroup(int group_index, int auto_create);
void SlgUnit_UnitCreateTreasureBox();
void SlgUnit_UnitDelete(int unit_index);
// Starts a unit's death (not built yet: nothing).
void SlgUnit_DeadStart(int unit_index);
// Special-object kind of a unit of type 3 (4 a gate); 0 for other units.
int SlgUnit_GetSpecialObjType(int unit_index);
void SlgUnit_StartTreasureBoxEfct(int unit_index);
