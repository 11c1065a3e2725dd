#include "src/game/mc/g_setting.h"

// Filled in with the save image.
int GSettingGetSoundPlayerVoiceType() { return 0; }
