// The earlier product's save image (57,920 bytes behind the card file header
// in the buffer of g_mc_data): the blocks this program reads, at their stored
// offsets. Only the system record and the character records are laid out;
// the other blocks matter as sizes and offsets.
#pragma once
#include <cstddef>

#include "src/game/g_timer.h"
#include "zu/zu_types.h"

constexpr int G_SAVEDATA_SIZE = 57920;
constexpr int G_SAVEDATA_CHARA_NUM = 114;
constexpr int G_SYSTEMDATA_NAME_SIZE = 17;   // 16 characters and a terminator

struct GSystemdataNameData_ {
    char player[G_SYSTEMDATA_NAME_SIZE];
    char homebase[G_SYSTEMDATA_NAME_SIZE];
    char military[G_SYSTEMDATA_NAME_SIZE];
};
static_assert(sizeof(GSystemdataNameData_) == 51);

struct GSystemdataSoundData_ {
    s16 type;
    s16 player_voice_type;
    int se_volume;
    int bgm_volume;
    int voice_volume;
};

struct GSystemdataSettingData_ {
    GSystemdataSoundData_ sound;
    s16 message_speed;
    s16 camera_mode;
    int window_type;
    int radar_map_mode;
    int is_enable_pad_actuator;
    s8 screen_adjust[2];
    u8 pad[2];
};
static_assert(sizeof(GSystemdataSettingData_) == 36);
static_assert(offsetof(GSystemdataSettingData_, window_type) == 20);

struct GSystemdataSavepoint_ {
    int point_no;
    int entrance_no;
};

struct GSystemData_ {
    GTimerData playtime;
    GSystemdataNameData_ name;
    u8 pad0;
    s16 player_lv;
    s16 playtime_overflow;
    GSystemdataSavepoint_ savepoint;
    GSystemdataSettingData_ setting;
};
static_assert(sizeof(GSystemData_) == 108);
static_assert(offsetof(GSystemData_, name) == 8);
static_assert(offsetof(GSystemData_, player_lv) == 60);
static_assert(offsetof(GSystemData_, savepoint) == 64);
static_assert(offsetof(GSystemData_, setting) == 72);

struct GCharaData_ {
    u8 records[92];
    u32 flags;        // one bit per property
    u16 dead_state;
    u8 rest[22];
};
static_assert(sizeof(GCharaData_) == 120);
static_assert(offsetof(GCharaData_, dead_state) == 96);

struct GSavedataType_ {
    GSystemData_ system;
    u8 pad0[4];
    GCharaData_ chara[G_SAVEDATA_CHARA_NUM];
    u8 party[168];
    u8 rest[G_SAVEDATA_SIZE - 112 - 13848];
};
static_assert(sizeof(GSavedataType_) == G_SAVEDATA_SIZE);
static_assert(offsetof(GSavedataType_, chara) == 112);

// The image in the card file buffer (allocated on first use).
GSavedataType_* GSavedataGet();
GSystemData_* GSavedataGetSystemData();
// Null, with a diagnostic, for an id outside 0 to 113.
GCharaData_* GSavedataGetCharaData(int chara_id_);

void* GSavedataGetV4Data();
// The face texture of a character in the card menus' composite faces: the
// card layer keeps no such texture, so every answer is -1.
int gCharaGetFaceTexID(int chara_id, int face_id);
