// The sound and display settings of the save image.
#pragma once

// The player voice setting: 0 no player voice, 1 voice A, 2 voice B.
int GSettingGetSoundPlayerVoiceType();
