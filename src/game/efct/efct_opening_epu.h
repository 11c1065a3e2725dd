// The stored init data of the opening title type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Field order and widths must match the stored data, since the record is copied whole and the
// padding members hold the places of bytes that carry no named value.
struct EfctOpeningInitData {
    u8 flg;
    u8 kind;
    u8 cpad[2];
    s32 ipad[3];
    float time;
    s32 id0;
    s32 offset_x0;
    s32 offset_y0;
    s32 x;
    s32 y;
    s32 w;
    s32 h;
    float disp_int_time;
    float upper_time;
    float on_time;
    float under_time;
    float upper_scale;
    float under_scale;
    float wave_disp_time;
    float wave_stop_time;
    s32 id1;
    s32 offset_x1;
    s32 offset_y1;
    u8 layout0;
    u8 layout1;
    u8 font0;
    u8 font1;
    u32 ipad0[4];
};
// The layout adds up as 16 bytes through ipad, 64 from time through wave_stop_time, 12 for id1 and
// its offsets, 4 for the single bytes and 16 of ipad0.
static_assert(sizeof(EfctOpeningInitData) == 112);

extern const EfctUnserializeRecord EfctOpeningInitDataUnserializeRecord;
EfctOpeningInitData* EfctOpeningInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctOpeningWork;
EfctOpeningWork* EfctOpeningWorkUnserializeMain(void* thisData, int allocFlg);
