/*
 * Keeps the settings record inside the save image and pushes stored values to the sound, pad and
 * screen layers. A setter checks or normalises the new value, writes it through set() and, where
 * the setting has an effect outside the record, applies it. GSettingInit writes the defaults
 * through these setters; GSettingUpdate sends the record's own values back through them, so that
 * the layers match a record whose bytes were changed elsewhere.
 */
#include "src/game/mc/g_setting.h"

#include <cstring>

#include "src/game/g_sound.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/sys/g_pad_act.h"
#include "zu/graph/zu_graphic.h"

namespace {

GSystemdataSettingData_& set() { return *GSystemdataGetSetting(); }

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A volume or the sound type is stored only when valid and changed; the
// current one is applied either way.
template <class T>
int store_changed(T& field, int v, int hi, void (*apply)()) {
    // The range check runs on the int before it is narrowed to the field's type. With hi 7 and 5
    // stored, a v of 9 leaves 5, applies 5 and returns 5.
    if (in(v, 0, hi) && v != field) field = static_cast<T>(v);
    // The callback takes no value and apply_output reads the record again, so the store must come
    // first.
    apply();
    return field;
}

template <class T>
int store(T& field, int v, int lo, int hi) {
    if (in(v, lo, hi)) field = static_cast<T>(v);
    return field;
}

// The stored type is inverted for the sound layer: 0 gives output 1, anything else gives 0.
void apply_output() { gSoundSetOutput(set().sound.type == 0 ? 1 : 0); }
void apply_se() { gSoundSESetMasterVolume(gSoundGetSEVolumeSetting()); }
void apply_bgm() { gSoundBGMSetMasterVolume(gSoundGetBGMVolumeSetting()); }
void apply_voice() { gSoundVoiceSetMasterVolume(gSoundGetVoiceVolumeSetting()); }
void apply_adjust() { zuGraphicSetScreenAdjust(set().screen_adjust[0], set().screen_adjust[1]); }

constexpr int VOLUME_MAX = 7;

}  // namespace

int GSettingInit() {
    // The clear also gives camera_mode its starting value of 0; no setter call below covers it.
    std::memset(&set(), 0, sizeof(GSystemdataSettingData_));
    GSettingSetSoundType(1);
    GSettingSetSoundPlayerVoiceType(1);
    GSettingSetSoundSEVolume(VOLUME_MAX);
    GSettingSetSoundBGMVolume(VOLUME_MAX);
    GSettingSetSoundVoiceVolume(VOLUME_MAX);
    GSettingSetMessageSpeed(0);
    GSettingSetWindowType(0);
    GSettingSetRadarMapMode(1);
    GSettingSetEnablePadActuator(1);
    GSettingSetScreenAdjustXY(0, 0);
    return 1;
}

// The stored values are passed each to its own setter, so a valid one stays as it is and only its
// effect is renewed. Camera mode is left out; its setter has no effect to renew.
int GSettingUpdate() {
    GSystemdataSettingData_& s = set();
    GSettingSetSoundType(s.sound.type);
    GSettingSetSoundSEVolume(s.sound.se_volume);
    GSettingSetSoundBGMVolume(s.sound.bgm_volume);
    GSettingSetSoundVoiceVolume(s.sound.voice_volume);
    GSettingSetSoundPlayerVoiceType(s.sound.player_voice_type);
    GSettingSetMessageSpeed(s.message_speed);
    GSettingSetWindowType(s.window_type);
    GSettingSetRadarMapMode(s.radar_map_mode);
    GSettingSetEnablePadActuator(s.is_enable_pad_actuator);
    GSettingSetScreenAdjustXY(s.screen_adjust[0], s.screen_adjust[1]);
    return 1;
}

int GSettingGetSoundType() { return set().sound.type; }
int GSettingSetSoundType(short type_) { return store_changed(set().sound.type, type_, 1, apply_output); }
int GSettingGetSoundPlayerVoiceType() { return set().sound.player_voice_type; }
int GSettingSetSoundPlayerVoiceType(short type_) { return store(set().sound.player_voice_type, type_, 0, 2); }
int GSettingGetSoundSEVolume() { return set().sound.se_volume; }
int GSettingSetSoundSEVolume(int vol_) { return store_changed(set().sound.se_volume, vol_, VOLUME_MAX, apply_se); }
int GSettingGetSoundBGMVolume() { return set().sound.bgm_volume; }
int GSettingSetSoundBGMVolume(int vol_) { return store_changed(set().sound.bgm_volume, vol_, VOLUME_MAX, apply_bgm); }
int GSettingGetSoundVoiceVolume() { return set().sound.voice_volume; }
int GSettingSetSoundVoiceVolume(int vol_) {
    return store_changed(set().sound.voice_volume, vol_, VOLUME_MAX, apply_voice);
}
int GSettingGetMessageSpeed() { return set().message_speed; }
int GSettingSetMessageSpeed(short speed_) { return store(set().message_speed, speed_, 0, 1); }
int GSettingGetCameraMode() { return set().camera_mode; }
int GSettingSetCameraMode(short mode_) { return store(set().camera_mode, mode_, 0, 1); }
int GSettingGetWindowType() { return set().window_type; }
int GSettingSetWindowType(int type_) { return store(set().window_type, type_, 0, 9); }
int GSettingGetRadarMapMode() { return set().radar_map_mode; }
int GSettingSetRadarMapMode(int mode_) { return store(set().radar_map_mode, mode_, 0, 2); }
int GSettingIsEnablePadActuator() { return set().is_enable_pad_actuator; }
// Any non-zero argument is stored as 1, so nothing is refused here.
int GSettingSetEnablePadActuator(int is_enable_) {
    set().is_enable_pad_actuator = is_enable_ ? 1 : 0;
    gPadActSetEnable(0, set().is_enable_pad_actuator);
    return set().is_enable_pad_actuator;
}

// Points at the record's own two bytes; a write through it does not reach the screen until a
// setter or GSettingUpdate applies it.
char* GSettingGetScreenAdjust() { return reinterpret_cast<char*>(set().screen_adjust); }
int GSettingGetScreenAdjustX() { return set().screen_adjust[0]; }
int GSettingGetScreenAdjustY() { return set().screen_adjust[1]; }
char* GSettingSetScreenAdjust(const char* xy_) {
    if (!xy_) return nullptr;
    // Both bytes are read before either is written, so xy_ may be the pointer from
    // GSettingGetScreenAdjust.
    return GSettingSetScreenAdjustXY(xy_[0], xy_[1]);
}
// The offset has no range check. The s8 cast keeps the sign whether char is signed or not: byte
// 0xFF is stored and returned as -1.
int GSettingSetScreenAdjustX(char x_) {
    set().screen_adjust[0] = static_cast<s8>(x_);
    apply_adjust();
    return set().screen_adjust[0];
}
int GSettingSetScreenAdjustY(char y_) {
    set().screen_adjust[1] = static_cast<s8>(y_);
    apply_adjust();
    return set().screen_adjust[1];
}
char* GSettingSetScreenAdjustXY(char x_, char y_) {
    set().screen_adjust[0] = static_cast<s8>(x_);
    set().screen_adjust[1] = static_cast<s8>(y_);
    apply_adjust();
    return GSettingGetScreenAdjust();
}
