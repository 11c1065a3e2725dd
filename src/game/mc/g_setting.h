// The settings record of the earlier product's save image: what the data
// transfer and the earlier load screens read and change.
#pragma once

// The player voice setting: 0 no player voice, 1 voice A, 2 voice B.
int GSettingGetSoundPlayerVoiceType();
int GSettingGetWindowType();
// Stores 0 to 9; returns the value now stored.
int GSettingSetWindowType(int type_);
