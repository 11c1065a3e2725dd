// The settings record of the earlier product's save image. Each setter
// stores a valid value only (sound type and volumes only when they change),
// applies the stored setting where it has an effect and returns the value
// now stored.
#pragma once

int GSettingInit();
int GSettingUpdate();

int GSettingGetSoundType();
int GSettingSetSoundType(short type_);
// The player voice setting: 0 no player voice, 1 voice A, 2 voice B.
int GSettingGetSoundPlayerVoiceType();
int GSettingSetSoundPlayerVoiceType(short type_);
int GSettingGetSoundSEVolume();
int GSettingSetSoundSEVolume(int vol_);
int GSettingGetSoundBGMVolume();
int GSettingSetSoundBGMVolume(int vol_);
int GSettingGetSoundVoiceVolume();
int GSettingSetSoundVoiceVolume(int vol_);
int GSettingGetMessageSpeed();
int GSettingSetMessageSpeed(short speed_);
int GSettingGetCameraMode();
int GSettingSetCameraMode(short mode_);
int GSettingGetWindowType();
int GSettingSetWindowType(int type_);
int GSettingGetRadarMapMode();
int GSettingSetRadarMapMode(int mode_);
int GSettingIsEnablePadActuator();
int GSettingSetEnablePadActuator(int is_enable_);
// The screen offset as two signed bytes x, y.
char* GSettingGetScreenAdjust();
int GSettingGetScreenAdjustX();
int GSettingGetScreenAdjustY();
// Null leaves the offset and answers null.
char* GSettingSetScreenAdjust(const char* xy_);
int GSettingSetScreenAdjustX(char x_);
int GSettingSetScreenAdjustY(char y_);
char* GSettingSetScreenAdjustXY(char x_, char y_);
