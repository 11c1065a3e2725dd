// The player's system settings, kept in the system record of the game-state
// block. Only what the game framework asks of it is here so far: the
// defaults, the sound getters and the unit shadow setting.
#pragma once

// Writes the defaults; returns 1.
int SlgSettingInit();
int SlgSettingGetSoundType();
int SlgSettingGetSoundBGMVolume();
int SlgSettingGetSoundSEVolume();
int SlgSettingGetSoundVoiceVolume();
int SlgSettingGetMessageSpeed();
// The unit shadow display type: 1 hides the circles of units over sky cells.
int SlgSettingGetUnitShadow();
// Applies the stored settings to the sound output (after a load or resume).
void SlgSettingUpdate();
// The grid display mode of the settings, 0 to 3.
int SlgSettingGetGridType();
