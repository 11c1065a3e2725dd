// The player's system settings, kept in the system record of the game-state
// block: the only code that writes them. Every setter ignores a value out of
// range, keeps the stored one, applies it again where it drives the sound,
// the controller or the display, and returns the value now stored.
#pragma once

enum {
    SLG_SETTING_SOUND_MONO = 0,
    SLG_SETTING_SOUND_STEREO = 1,
};
enum {
    SLG_SETTING_MESSAGE_NOWAIT = 0,
    SLG_SETTING_MESSAGE_WAIT = 1,
};
enum {
    SLG_SETTING_GRID_TYPE_0 = 0,
    SLG_SETTING_GRID_TYPE_1 = 1,
    SLG_SETTING_GRID_TYPE_2 = 2,
    SLG_SETTING_GRID_TYPE_3 = 3,
};
enum {
    SLG_SETTING_UNIT_SHADOW_0 = 0,
    SLG_SETTING_UNIT_SHADOW_1 = 1,
};

// Writes the defaults through the setters (the message speed is left as it
// is); returns 1.
int SlgSettingInit();
// Applies every stored setting again (after a load or a resume); returns 1.
int SlgSettingUpdate();

int SlgSettingGetSoundType();
int SlgSettingSetSoundType(short type_);
int SlgSettingGetSoundSEVolume();
int SlgSettingSetSoundSEVolume(int vol_);
int SlgSettingGetSoundBGMVolume();
int SlgSettingSetSoundBGMVolume(int vol_);
int SlgSettingGetSoundVoiceVolume();
int SlgSettingSetSoundVoiceVolume(int vol_);
int SlgSettingIsEnablePadActuator();
int SlgSettingSetEnablePadActuator(int is_enable_);
// The stored screen offset: x then y.
char* SlgSettingGetScreenAdjust();
char SlgSettingGetScreenAdjustX();
char SlgSettingGetScreenAdjustY();
char* SlgSettingSetScreenAdjustXY(char x_, char y_);
// Null gives null and changes nothing.
char* SlgSettingSetScreenAdjust(const char* xy_);
char SlgSettingSetScreenAdjustX(char x_);
char SlgSettingSetScreenAdjustY(char y_);
int SlgSettingGetMessageSpeed();
int SlgSettingSetMessageSpeed(short speed_);
// The grid display mode, 0 to 3.
int SlgSettingGetGridType();
int SlgSettingSetGridType(short type_);
// The unit shadow display type: 1 hides the circles of units over sky cells.
int SlgSettingGetUnitShadow();
int SlgSettingSetUnitShadow(short type_);
