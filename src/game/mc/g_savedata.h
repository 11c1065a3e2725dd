// The earlier product's save image (57,920 bytes behind the card file header
// in the buffer of g_mc_data): the blocks this program reads, at their stored
// offsets. Blocks this program does not read are kept as sized bytes.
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

struct GCharaPartyData_ {
    u8 party[5][28];
    s16 pre_member[4];
    u8 pad0[4];
    s64 potch;        // the party's money
    int party_now;
    float all_attack;
};
static_assert(sizeof(GCharaPartyData_) == 168);
static_assert(offsetof(GCharaPartyData_, potch) == 152);

struct GSavedataCharaType_ {
    GCharaData_ chara[G_SAVEDATA_CHARA_NUM];
    GCharaPartyData_ party;
};
static_assert(sizeof(GSavedataCharaType_) == 13848);

struct GItemObjectData_ {
    u8 data[21536];
};
struct GItemSackData_ {
    int num, top_idx, now_idx, end_idx;
};
struct GSavedataItemType_ {
    GItemObjectData_ obj;
    GItemSackData_ sack;
};
static_assert(sizeof(GSavedataItemType_) == 21552);

struct GFlagData_ {
    u8 fb[256];
    u8 fc[2048];
    u8 fe[3988];
};
static_assert(sizeof(GFlagData_) == 6292);

struct GEtcData_ {
    u8 data[3072];
};
struct ShopSaveData {
    u8 data[7296];
};
struct GSaveV1Data_ {
    u8 data[48];
};
struct GSaveV2Data_ {
    int encount_count[8];   // one per chapter 0 to 7
};

struct GSaveV4Data_ {
    u8 soundtest[256];
    u8 mg01[8];
    u8 mg03[8];
    u8 mg04[56];
    u8 bath[24];
    int evtimer;            // the event layer's timer
    u8 newspaper[244];
    u8 decorate[35];
    u8 antique[12];
    u8 sail[11];
    u8 statue[8];
    u8 mintmushroom[12];
    u8 oldbook[10];
    u8 window[10];
    u8 blacksmith[1];
    u8 pad0[5];
};
static_assert(sizeof(GSaveV4Data_) == 704);
static_assert(offsetof(GSaveV4Data_, evtimer) == 352);

struct GFlagDataEX {
    u8 data[1500];
};
struct GSaveV6Data_ {
    GFlagDataEX flag_ex;
    u8 rest[4952 - 1500];   // fleet, facility and second shop records
};

struct GSavedataType_ {
    GSystemData_ system;
    u8 pad0[4];
    GSavedataCharaType_ chara;
    GSavedataItemType_ item;
    GFlagData_ flag;
    u8 pad1[4];
    GEtcData_ etc;
    ShopSaveData shop;
    GSaveV1Data_ v1;
    GSaveV2Data_ v2;
    GSaveV4Data_ v4;
    GSaveV6Data_ v6;        // the empty v5 block stands here too
    u8 pad2[8];
};
static_assert(sizeof(GSavedataType_) == G_SAVEDATA_SIZE);
static_assert(offsetof(GSavedataType_, chara) == 112);
static_assert(offsetof(GSavedataType_, chara.party) == 13792);
static_assert(offsetof(GSavedataType_, item) == 13960);
static_assert(offsetof(GSavedataType_, item.sack) == 35496);
static_assert(offsetof(GSavedataType_, flag) == 35512);
static_assert(offsetof(GSavedataType_, etc) == 41808);
static_assert(offsetof(GSavedataType_, shop) == 44880);
static_assert(offsetof(GSavedataType_, v1) == 52176);
static_assert(offsetof(GSavedataType_, v2) == 52224);
static_assert(offsetof(GSavedataType_, v4) == 52256);
static_assert(offsetof(GSavedataType_, v6) == 52960);

// The image in the card file buffer (allocated, cleared, on first use).
// Each accessor gives null only when the buffer is missing.
GSavedataType_* GSavedataGet();
GSystemData_* GSavedataGetSystemData();
// Null, with a diagnostic, for an id outside 0 to 113.
GCharaData_* GSavedataGetCharaData(int chara_id_);
GCharaPartyData_* GSavedataGetCharaPartyData();
GItemObjectData_* GSavedataGetItemObject();
GItemSackData_* GSavedataGetItemSack();
GFlagData_* GSavedataGetFlagData();
GEtcData_* GSavedataGetEtcData();
ShopSaveData* GSavedataGetShopData();
GSaveV1Data_* GSavedataGetV1Data();
GSaveV2Data_* GSavedataGetV2Data();
GSaveV4Data_* GSavedataGetV4Data();
GSaveV6Data_* GSavedataGetV6Data();
GFlagDataEX* GSavedataGetV6FlagData();
