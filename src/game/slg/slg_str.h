// Battle notices over units: status notices (the level-up lettering, a
// parameter label with a number, or a word picture) that pop up and fade,
// and the level-up window with the unit's old and new values. Each runs as a
// battle task and draws through one-shot game tasks.
#pragma once

constexpr int SLG_STR_WINDOW_MAX = 14;
constexpr int SLG_LEVEL_WINDOW_MAX = 2;

// Clears every notice and level-up slot (battle start).
void SlgMenu_StrStatusInit();
// Ends every notice and level-up slot wherever it stands (battle end).
void SlgMenu_StrStatusQuit();
// Shows notice `type` (0 lettering, 1-9 label and `value`, 10-21 word
// picture) over the unit after `wait_frame` frames; nothing when all 14 are busy.
void SlgStr_StatusStart(int unit_index, int value, int type, int wait_frame);
// Starts the level-up window of the unit after `wait_frame` frames; nothing
// when both slots are busy.
void SlgMenu_StrLevelUpStart(int unit_index, int wait_frame);
// 1 once the unit's level-up window has faded for 0.25 s, or when none shows it.
int SlgMenu_StrLevelUpEndCheck(int unit_index);
