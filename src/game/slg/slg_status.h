// Unit status conditions: the 64 condition bits of a fighter with their
// parameters and flags, the countdowns at the start and end of a unit's
// turn, the grid statuses that follow the element under a unit, swallowing
// and release, and the statuses equipment gives.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

struct SLGGRID_POS;

struct _SLGUNIT_STATUS {
    u64 status;              // bit n set: condition n present
    s16 status_param[64];    // remaining turns, a level or a unit index
    u8 status_flag[64];      // SLG_STATUS_FLAG_*
    s16 suikomi_index;       // unit held swallowed, -1 none
    u8 pad[6];
};
typedef _SLGUNIT_STATUS SLGUNIT_STATUS;
static_assert(sizeof(SLGUNIT_STATUS) == 208);
static_assert(offsetof(SLGUNIT_STATUS, status_param) == 8);
static_assert(offsetof(SLGUNIT_STATUS, status_flag) == 136);
static_assert(offsetof(SLGUNIT_STATUS, suikomi_index) == 200);

enum {
    SLG_STATUS_FLAG_BLOCK = 1,       // cannot be given
    SLG_STATUS_FLAG_PERMANENT = 2,   // from equipment or the model: no countdown, no removal
};

enum { STATUS_NONE = 0, STATUS_GOOD = 1, STATUS_BAD = 2 };

constexpr u64 SLG_STATUS_ANGRY = 1ull << 0;
constexpr u64 SLG_STATUS_ANGRY_MAGIC = 1ull << 1;
constexpr u64 SLG_STATUS_ATTACK_UP = 1ull << 2;
constexpr u64 SLG_STATUS_DEFENSE_UP = 1ull << 3;
constexpr u64 SLG_STATUS_MAGIC_UP = 1ull << 4;
constexpr u64 SLG_STATUS_MDEFENSE_UP = 1ull << 5;
constexpr u64 SLG_STATUS_AVOID_UP = 1ull << 6;
constexpr u64 SLG_STATUS_HIT_UP = 1ull << 7;
constexpr u64 SLG_STATUS_MAGIC_INVALID = 1ull << 8;
constexpr u64 SLG_STATUS_BODY_FIRE = 1ull << 10;
constexpr u64 SLG_STATUS_BODY_WATER = 1ull << 11;
constexpr u64 SLG_STATUS_BODY_WIND = 1ull << 12;
constexpr u64 SLG_STATUS_BODY_THUNDER = 1ull << 13;
constexpr u64 SLG_STATUS_BODY_EARTH = 1ull << 14;
constexpr u64 SLG_STATUS_ATTACK_DOUBLE = 1ull << 15;
constexpr u64 SLG_STATUS_GUARD = 1ull << 16;
constexpr u64 SLG_STATUS_CHANT = 1ull << 17;
constexpr u64 SLG_STATUS_SUIKOMI = 1ull << 18;
constexpr u64 SLG_STATUS_NO_MOVE = 1ull << 19;
constexpr u64 SLG_STATUS_OFF_GUARD = 1ull << 20;
constexpr u64 SLG_STATUS_STUN = 1ull << 21;
constexpr u64 SLG_STATUS_POISON = 1ull << 22;
constexpr u64 SLG_STATUS_SLEEP = 1ull << 23;
constexpr u64 SLG_STATUS_SILENCE = 1ull << 24;
constexpr u64 SLG_STATUS_BLIND = 1ull << 25;
constexpr u64 SLG_STATUS_BALLOON = 1ull << 26;
constexpr u64 SLG_STATUS_NO_UNITE = 1ull << 27;
constexpr u64 SLG_STATUS_PINCH = 1ull << 28;
constexpr u64 SLG_STATUS_DEAD = 1ull << 29;
constexpr u64 SLG_STATUS_FLOAT_AWAY = 1ull << 31;
constexpr u64 SLG_STATUS_GRID_GOOD = 1ull << 32;
constexpr u64 SLG_STATUS_GRID_BAD = 1ull << 33;
constexpr u64 SLG_STATUS_NO_ATTACK = 1ull << 36;
constexpr u64 SLG_STATUS_LASA = 1ull << 37;
constexpr u64 SLG_STATUS_LASA_CHANGE = 1ull << 38;
constexpr u64 SLG_STATUS_DEAD_CHANGED = 1ull << 39;
constexpr u64 SLG_STATUS_ATR_FIRE = 1ull << 40;
constexpr u64 SLG_STATUS_ATR_WATER = 1ull << 41;
constexpr u64 SLG_STATUS_ATR_WIND = 1ull << 42;
constexpr u64 SLG_STATUS_ATR_THUNDER = 1ull << 43;
constexpr u64 SLG_STATUS_ATR_EARTH = 1ull << 44;
constexpr u64 SLG_STATUS_EFCT_OFF = 1ull << 45;

constexpr u64 SLG_STATUS_MASK_BODY = 0x7C00ull;
constexpr u64 SLG_STATUS_MASK_ATR = 0x1F0000000000ull;
constexpr u64 SLG_STATUS_MASK_OUT = 0xA0000000ull;            // dead or floated away
constexpr u64 SLG_STATUS_MASK_INVALID_ATTACK = 0x1000A40000ull;
constexpr u64 SLG_STATUS_MASK_CHANT_STOP = 0x1A40000ull;
// Commands the battle menu blocks while one of these is present.
constexpr u64 SLG_STATUS_MASK_NO_CMD_MOVE = 0xAE0000ull;
constexpr u64 SLG_STATUS_MASK_NO_CMD_RUNE = 0x1A60000ull;
constexpr u64 SLG_STATUS_MASK_NO_CMD_ITEM = 0xA40000ull;
constexpr u64 SLG_STATUS_MASK_NO_CMD_UNITE = 0x8A60000ull;

// Queries (a unit without a record or a status record answers 0).
int SlgUnit_CheckStatus(int unit_index, u64 status_type);
u64 SlgUnit_CheckStatus2(int unit_index, u64 status_type);
int SlgUnit_GetStatusParam(int unit_index, u64 status_type);
void SlgUnit_SetStatusParam(int unit_index, u64 status_type, s8 param);
u8 SlgUnit_CheckStatusFlag(int unit_index, u64 status_type, u8 status_flag);
void SlgUnit_SetStatusFlag(int unit_index, u64 status_type, u8 status_flag, int onoff);
// Gives (onoff != 0) or removes every bit of the mask with its side effects.
void SlgUnit_SetStatus(int unit_index, u64 status_type, int onoff);

// Countdowns of the unit's own turn.
void SlgUnit_UpdateStatus_TurnStart(int unit_index);
void SlgUnit_UpdateStatus_TurnEnd(int unit_index);
// Grid damage and recovery of every unit at the end of unit `unit_index`'s turn.
void SlgUnit_GridAttribute_TurnEnd(int unit_index);

// Grid statuses (standing on a favourable or unfavourable element).
void SlgUnit_UpdateGridStatus(const SLGGRID_POS* gpos);
void SlgUnit_UpdateGridStatusByUnit(int unit_index);
void SlgUnit_InitGridStatus(int unit_index);

// Swallowing.
void SlgUnit_SuikomiSet(int source_index, int target_index);
void SlgUnit_SuikomiReset(int unit_index);
int SlgUnit_GetSuikomiUnitIndex(int unit_index);
void SlgUnit_SetSuikomiUnitIndex(int source_index, int target_index);

int SlgUnit_IsInvalidAttackStatus(int unit_index);
int SlgUnit_GetLasaLevel(int unit_index);
void SlgUnit_SetLasaLevel(int unit_index, int level);
// The element of the first own-element status present, 0 when none.
int SlgUnit_GetStatusAttribute(int unit_index);
int SlgUnit_GetAngryTurn(int unit_index);

// Records.
// Resets a record for battle character `id_`: no timed condition, the
// model's and the equipment's permanent ones.
void SlgStatus_InitWork(int id_, SLGUNIT_STATUS* swork);
void SlgUnit_DataInit(int unit_index);
// Shows the marks of what the record holds and drops the event-mode hide.
void SlgStatus_InitEfctWork(int unit_index);
// Adds (onoff nonzero) or removes the marks of `status` in status-effect
// slot `efct_id`.
void SlgStatus_SwitchEfct(int unit_index, int efct_id, u64 status, int onoff);
void SlgStatus_DispSwitchStatusEfct(int unit_index, int onoff);
void SlgStatus_AddStatusFromEquipItem(int unit_index, int item_id);
void SlgStatus_DelStatusFromEquipItem(int unit_index, int item_id);
