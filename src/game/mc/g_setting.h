// The settings record of the earlier product's save image: what the data
// transfer and the earlier load screens read and change.
#pragma once

int GSettingGetSoundPlayerVoiceType();
int GSettingGetWindowType();
// Stores 0 to 9; returns the value now stored.
int GSettingSetWindowType(int type_);
