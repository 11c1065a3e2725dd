// Magic (rune) table: what each magic does, where it reaches and how its use
// area grows with the magic level. Read-only during a battle.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

constexpr u_int SLG_MAGIC_DATA_ID = 52596;
constexpr u_int SLG_MAGIC_MSG_ID = 52597;   // message table 8

enum { SLG_MAGIC_LV1 = 0, SLG_MAGIC_LV2 = 1, SLG_MAGIC_LV3 = 2, SLG_MAGIC_LVMAX = 3, SLG_MAGIC_INVALID = -1 };
enum { SLG_MAGIC_AT_ENEMY1 = 0, SLG_MAGIC_AT_ENEMY2 = 1, SLG_MAGIC_AT_PARTY1 = 2, SLG_MAGIC_AT_PARTY2 = 3 };
enum {
    SLG_MAGIC_ST_ATUNIT = 0,
    SLG_MAGIC_ST_ATSTATUS = 1,
    SLG_MAGIC_ST_EFCTTIME = 2,
    SLG_MAGIC_ST_PROBABILITY = 3,
    SLG_MAGIC_ST_PARAM = 4,
};
enum { SLG_MAGIC_RANGE_USE = 0, SLG_MAGIC_RANGE_EFFECT = 1 };
enum { SLG_MAGIC_ETYPE_SOURCE = 0, SLG_MAGIC_ETYPE_TARGET = 1 };

struct _SLG_MAGIC_DATA_HEADER {
    s16 version;     // 1, else the table counts as absent
    s16 data_size;   // record stride
    s16 data_num;    // records, record 0 included
    s16 spad;
    s32 ipad[2];
};
static_assert(sizeof(_SLG_MAGIC_DATA_HEADER) == 16);

struct _SLG_MAGIC_DATA {
    u16 name_id;
    u16 explain_id;
    u16 long_explain_id;
    u16 spad;
    u8 type;
    u8 select_type;
    u8 attribute;
    u8 cpad;
    u32 flag;
    struct {
        s8 stat[4];
        s32 param;
    } Status[4];
    struct {
        s16 area[2];
    } Area[3];
    s32 chant_turn;
    s16 change_atr_turn;
    s16 change_atr;
    s16 efct_type[2];
    s16 source_status;
    s16 source_status_time;
    s16 source_damage;
    s16 spad2;
};
static_assert(sizeof(_SLG_MAGIC_DATA) == 80);
static_assert(offsetof(_SLG_MAGIC_DATA, Status) == 16);
static_assert(offsetof(_SLG_MAGIC_DATA, Area) == 48);
static_assert(offsetof(_SLG_MAGIC_DATA, chant_turn) == 60);
static_assert(offsetof(_SLG_MAGIC_DATA, efct_type) == 68);
static_assert(offsetof(_SLG_MAGIC_DATA, source_damage) == 76);

void gSlgMagicInit();
void gSlgMagicQuit();
// The record of magic ids 1 to data_num - 1, or null.
_SLG_MAGIC_DATA* gSlgMagicGetData(int magic_id);
int gSlgMagicGetNameMsgID(int magic_id);
int gSlgMagicGetExplainMsgID(int magic_id);
int gSlgMagicGetLongExplainMsgID(int magic_id);
int gSlgMagicGetMagicType(int magic_id);
int gSlgMagicGetSelectType(int magic_id);
int gSlgMagicGetAttribure(int magic_id);
int gSlgMagicGetChantTurn(int magic_id);
int gSlgMagicGetAttributeChange(int magic_id);
int gSlgMagicGetAttributeChangeTurn(int magic_id);
// The use area climbs its ladder by the magic level; the effect area as stored.
int gSlgMagicGetArea(int magic_id, int range, int level);
int gSlgMagicGetCursorFreeArea(int magic_id, int range);
int gSlgMagicGetStatusData(int magic_id, int target, int type);
int gSlgMagicCheckFlag(int magic_id, int flag);
int gSlgMagicGetEfctType(int magic_id, int type);
int gSlgMagicGetSourceStatus(int magic_id);
int gSlgMagicGetSourceStatusTime(int magic_id);
int gSlgMagicGetSourceDamage(int magic_id);
int gSlgMagicIsGridAttributeChange(int magic_id);

// Fixed lists by magic id.
int gSlgMagicIsMagicSword(int magic_id);
int gSlgMagicIsRandomTarget(int magic_id);
int gSlgMagicIsInvalidAirUnit(int magic_id);
int gSlgMagicIsThrough(int magic_id);
int gSlgMagicIsUma1(int magic_id);
int gSlgMagicIsMagicTargetAttribute(int magic_id);
int gSlgMagicGetTargetAttribute(int magic_id, int no);
