// Unit status conditions: the 64 condition bits of a fighter with their
// parameters and flags. Only the record and its set-up are here so far.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

struct SLGUNIT_STATUS {
    u64 status;              // bit n set: condition n present
    s16 status_param[64];
    u8 status_flag[64];      // 1 blocked, 2 permanent
    s16 suikomi_index;       // unit held swallowed, -1 none
    u8 pad[6];
};
static_assert(sizeof(SLGUNIT_STATUS) == 208);
static_assert(offsetof(SLGUNIT_STATUS, status_flag) == 136);
static_assert(offsetof(SLGUNIT_STATUS, suikomi_index) == 200);

constexpr u64 SLG_STATUS_CHANT = 1ull << 17;
constexpr u64 SLG_STATUS_SUIKOMI = 1ull << 18;
constexpr u64 SLG_STATUS_STUN = 1ull << 21;
constexpr u64 SLG_STATUS_SLEEP = 1ull << 23;
constexpr u64 SLG_STATUS_NO_UNITE = 1ull << 27;
constexpr u64 SLG_STATUS_DEAD = 1ull << 29;
constexpr u64 SLG_STATUS_FLOAT_AWAY = 1ull << 31;
constexpr u64 SLG_STATUS_PINCH = 1ull << 28;
constexpr u64 SLG_STATUS_DEAD_CHANGED = 1ull << 39;
constexpr u64 SLG_STATUS_EFCT_OFF = 1ull << 45;

// A cleared record: no condition, nobody swallowed.
void SlgStatus_InitWork(SLGUNIT_STATUS* status);
// Statuses an equipped item gives or takes (not built yet: nothing).
void SlgStatus_DelStatusFromEquipItem(int unit_index, int item_id);
void SlgStatus_AddStatusFromEquipItem(int unit_index, int item_id);
struct SLGGRID_POS;
// Re-evaluates the grid statuses of the unit on `pos` (not built yet: nothing).
void SlgUnit_UpdateGridStatus(const SLGGRID_POS* pos);
// 1 when any bit of `status_type` is present on the unit.
int SlgUnit_CheckStatus(int unit_index, u64 status_type);
// Sets or clears statuses (not built yet: nothing).
void SlgUnit_SetStatus(int unit_index, u64 status_type, int onoff);
// The unit held swallowed, -1 none.
int SlgUnit_GetSuikomiUnitIndex(int unit_index);
