/*
 * Keeps the player's settings in the record that SlgSavedataGetSystem returns and holds no copy of
 * its own. A setter stores what it accepts, hands the result to the sound, pad or screen layer
 * where one depends on it, and answers through the matching getter. Defaults and re-application
 * take the same path, so the record and those layers are updated together. The record is used
 * without a null test, so it must exist before the first call.
 */
#include "src/game/slg/slg_setting.h"

#include "src/game/g_sound.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_pad_act.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int VOLUME_MAX = 127;

SlgSystemData* Sys() { return SlgSavedataGetSystem(); }

// Stores a volume in 0..127 when it differs from the stored one.
void StoreVolume(s16* stored, int vol_) {
    // The range test sees the full int before narrowing: 65636 is refused here, whereas cast to
    // s16 first it would pass as 100.
    if (vol_ != *stored && vol_ >= 0 && vol_ <= VOLUME_MAX) *stored = static_cast<s16>(vol_);
}

// The three small enumerations compare as unsigned 16-bit values, so a
// negative value is out of range too.
void StoreBelow(s16* stored, short value, int limit) {
    // The cast value widens to int again for the comparison: -1 becomes 65535 and fails, while a
    // limit of 4 admits 0 to 3.
    if (static_cast<unsigned short>(value) < limit) *stored = value;
}

}  // namespace

int SlgSettingInit() {
    SlgSettingSetSoundType(SLG_SETTING_SOUND_STEREO);
    SlgSettingSetSoundSEVolume(100);
    SlgSettingSetSoundBGMVolume(100);
    SlgSettingSetSoundVoiceVolume(100);
    SlgSettingSetEnablePadActuator(1);
    SlgSettingSetScreenAdjustXY(0, 0);
    SlgSettingSetGridType(SLG_SETTING_GRID_TYPE_2);
    SlgSettingSetUnitShadow(SLG_SETTING_UNIT_SHADOW_0);
    return 1;
}

// Feeds each value back to its own setter for the sake of the sound, pad and screen calls made
// there. The grid type and unit shadow setters touch only the record, so for them this changes
// nothing; message speed is likewise record-only and needs no call.
int SlgSettingUpdate() {
    SlgSettingSetSoundType(static_cast<short>(SlgSettingGetSoundType()));
    SlgSettingSetSoundSEVolume(SlgSettingGetSoundSEVolume());
    SlgSettingSetSoundBGMVolume(SlgSettingGetSoundBGMVolume());
    SlgSettingSetSoundVoiceVolume(SlgSettingGetSoundVoiceVolume());
    SlgSettingSetEnablePadActuator(SlgSettingIsEnablePadActuator());
    SlgSettingSetScreenAdjust(SlgSettingGetScreenAdjust());
    SlgSettingSetGridType(static_cast<short>(SlgSettingGetGridType()));
    SlgSettingSetUnitShadow(static_cast<short>(SlgSettingGetUnitShadow()));
    return 1;
}

int SlgSettingGetSoundType() { return Sys()->sound.type; }

int SlgSettingSetSoundType(short type_) {
    s16* stored = &Sys()->sound.type;
    if (type_ != *stored && type_ >= SLG_SETTING_SOUND_MONO && type_ <= SLG_SETTING_SOUND_STEREO) *stored = type_;
    // The sound layer's switch takes nonzero for stereo.
    gSoundSetOutput(*stored == SLG_SETTING_SOUND_STEREO ? 1 : 0);
    return SlgSettingGetSoundType();
}

int SlgSettingGetSoundSEVolume() { return Sys()->sound.se_volume; }

int SlgSettingSetSoundSEVolume(int vol_) {
    StoreVolume(&Sys()->sound.se_volume, vol_);
    // vol_ is not forwarded: the master volume comes from the sound layer's own setting query,
    // made after the store, so a refused 200 is not passed on.
    gSoundSESetMasterVolume(gSoundGetSEVolumeSetting());
    return SlgSettingGetSoundSEVolume();
}

int SlgSettingGetSoundBGMVolume() { return Sys()->sound.bgm_volume; }

int SlgSettingSetSoundBGMVolume(int vol_) {
    StoreVolume(&Sys()->sound.bgm_volume, vol_);
    gSoundBGMSetMasterVolume(gSoundGetBGMVolumeSetting());
    return SlgSettingGetSoundBGMVolume();
}

int SlgSettingGetSoundVoiceVolume() { return Sys()->sound.voice_volume; }

int SlgSettingSetSoundVoiceVolume(int vol_) {
    StoreVolume(&Sys()->sound.voice_volume, vol_);
    gSoundVoiceSetMasterVolume(gSoundGetVoiceVolumeSetting());
    return SlgSettingGetSoundVoiceVolume();
}

int SlgSettingIsEnablePadActuator() { return Sys()->is_enable_pad_actuator; }

int SlgSettingSetEnablePadActuator(int is_enable_) {
    // Reduced to 0 or 1 before narrowing, because 256 cast straight to u_char would become 0 and
    // switch the actuator off.
    const u_char flag = is_enable_ ? 1 : 0;
    Sys()->is_enable_pad_actuator = flag;
    gPadActSetEnable(0, flag);
    return SlgSettingIsEnablePadActuator();
}

// The pointer leads into the live record; writing through it would change the offset without
// telling the display.
char* SlgSettingGetScreenAdjust() { return reinterpret_cast<char*>(Sys()->screen_adjust); }
char SlgSettingGetScreenAdjustX() { return Sys()->screen_adjust[0]; }
char SlgSettingGetScreenAdjustY() { return Sys()->screen_adjust[1]; }

char* SlgSettingSetScreenAdjustXY(char x_, char y_) {
    Sys()->screen_adjust[0] = static_cast<s8>(x_);
    Sys()->screen_adjust[1] = static_cast<s8>(y_);
    zuGraphicSetScreenAdjust(x_, y_);
    return SlgSettingGetScreenAdjust();
}

// Both offsets are read into by-value arguments before anything is written, so xy_ may point at
// the record itself, as it does when SlgSettingUpdate calls this.
char* SlgSettingSetScreenAdjust(const char* xy_) {
    if (!xy_) return nullptr;
    return SlgSettingSetScreenAdjustXY(xy_[0], xy_[1]);
}

// The display takes both offsets at once, so the other axis is read back from the record and sent
// along unchanged.
char SlgSettingSetScreenAdjustX(char x_) {
    SlgSettingSetScreenAdjustXY(x_, SlgSettingGetScreenAdjustY());
    return SlgSettingGetScreenAdjustX();
}

char SlgSettingSetScreenAdjustY(char y_) {
    SlgSettingSetScreenAdjustXY(SlgSettingGetScreenAdjustX(), y_);
    return SlgSettingGetScreenAdjustY();
}

int SlgSettingGetMessageSpeed() { return Sys()->message_speed; }

int SlgSettingSetMessageSpeed(short speed_) {
    StoreBelow(&Sys()->message_speed, speed_, 2);
    return SlgSettingGetMessageSpeed();
}

int SlgSettingGetGridType() { return Sys()->grid_type; }

int SlgSettingSetGridType(short type_) {
    StoreBelow(&Sys()->grid_type, type_, 4);
    return SlgSettingGetGridType();
}

int SlgSettingGetUnitShadow() { return Sys()->unit_shadow; }

int SlgSettingSetUnitShadow(short type_) {
    StoreBelow(&Sys()->unit_shadow, type_, 2);
    return SlgSettingGetUnitShadow();
}
