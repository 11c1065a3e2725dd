#include "src/game/mc/g_setting.h"

#include "src/game/mc/g_systemdata.h"

int GSettingGetSoundPlayerVoiceType() { return GSystemdataGet()->setting.sound.player_voice_type; }

int GSettingGetWindowType() { return GSystemdataGet()->setting.window_type; }

int GSettingSetWindowType(int type_) {
    if (type_ >= 0 && type_ <= 9) GSystemdataGet()->setting.window_type = type_;
    return GSettingGetWindowType();
}
