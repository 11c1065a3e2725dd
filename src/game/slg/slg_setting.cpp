#include "src/game/slg/slg_setting.h"

#include "src/game/slg/sys/slg_savedata.h"

int SlgSettingInit() {
    SlgSystemData* s = SlgSavedataGetSystem();
    s->sound.type = 1;
    s->sound.se_volume = 100;
    s->sound.bgm_volume = 100;
    s->sound.voice_volume = 100;
    s->is_enable_pad_actuator = 1;
    s->screen_adjust[0] = 0;
    s->screen_adjust[1] = 0;
    s->grid_type = 2;
    s->unit_shadow = 0;
    return 1;
}

int SlgSettingGetSoundType() { return SlgSavedataGetSystem()->sound.type; }
int SlgSettingGetSoundBGMVolume() { return SlgSavedataGetSystem()->sound.bgm_volume; }
int SlgSettingGetSoundSEVolume() { return SlgSavedataGetSystem()->sound.se_volume; }
int SlgSettingGetSoundVoiceVolume() { return SlgSavedataGetSystem()->sound.voice_volume; }
int SlgSettingGetMessageSpeed() { return SlgSavedataGetSystem()->message_speed; }
int SlgSettingGetUnitShadow() { return SlgSavedataGetSystem()->unit_shadow; }

void SlgSettingUpdate() {}
int SlgSettingGetGridType() { return SlgSavedataGetSystem()->grid_type; }
