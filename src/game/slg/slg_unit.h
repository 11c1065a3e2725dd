// Battle units.
#pragma once

// Creates the units of a stage group.
void SlgUnit_UnitCreateStageGroup(int group_index, int auto_create);
// Character id in slot 0 to 2 of a unit; -1 for a bad unit.
int SlgUnit_GetCharaID(int unit_index, int slot);
