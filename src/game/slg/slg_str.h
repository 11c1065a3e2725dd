// Battle notices over units: status windows (hit results, cover, support,
// status changes) and the level-up window.
#pragma once

// Shows status window `type` over the unit after `wait_frame` frames.
void SlgStr_StatusStart(int unit_index, int value, int type, int wait_frame);
// Starts the level-up window of the unit after `wait_frame` frames.
void SlgMenu_StrLevelUpStart(int unit_index, int wait_frame);
// 1 when the unit's level-up window has finished or none runs.
int SlgMenu_StrLevelUpEndCheck(int unit_index);
