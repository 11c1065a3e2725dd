// The battle turn queue. The battle has no phases: every unit has its own
// wait time, and the unit whose time to its next turn is smallest acts next.
// One entry per unit holds its wait, speed and chant state; speeds come from
// the speed parameters of all units on the field; a sorted preview shows the
// coming turns, with a second entry where a unit's chant completes.
#pragma once
#include "src/game/slg/sys/slg_savedata.h"

constexpr int SLG_TURN_PRIM_MAX = 47;
constexpr int SLG_TURN_SP_PRIM_MAX = 10;
constexpr int SLG_TURN_SORT_PRIM_MAX = 124;
constexpr int SLG_TURN_ACTION_KIND_MAX = 10;

struct SLG_TURN_WORK {
    SLG_TURN_PRIM current_prim;                      // the entry whose turn it is now
    SLG_TURN_PRIM prim[SLG_TURN_PRIM_MAX];
    SLG_TURN_PRIM sp_prim[SLG_TURN_SP_PRIM_MAX];     // filled only by resume
    SLG_TURN_PRIM sort_prim[SLG_TURN_SORT_PRIM_MAX]; // the preview of coming turns
    float min_turn;                                  // time advanced by the last turn change
    float turn;                                      // the battle clock
    int turn_num;                                    // turns taken in the battle
    float base_speed;
    float total_speed;
    float geta_spd;                                  // speed added to every unit
    char disp_info_flag;
    char turn_end;
    char sort_turn_prim_num;
};

void SlgTurn_Init();
void SlgTurn_Quit();

// Queues a unit with one full turn's wait and recomputes speeds without
// advancing the clock.
void SlgTurn_AddUnit(int unit_index);
// Removes every entry of the unit.
void SlgTurn_DeleteUnit(int unit_index);

// Ending a unit's turn (magic_id negative: no chant started).
void SlgTurn_SetCurrentTurnEnd(int unit_index, int magic_id);
void SlgTurn_SetTurnEnd(int unit_index);
void SlgTurn_SetChantTurn(int unit_index, int magic_id);
void SlgTurn_SetMultiplyChantTurn(int unit_index, int unit_index_pair, int magic_id);
void SlgTurn_SetChantTurn_Main(int unit_index, int unit_index_pair, int magic_id);
void SlgTurn_CancelChantTurn(int unit_index);
void SlgTurn_SetTurnEndFlag(int value);
int SlgTurn_GetTurnEndFlag();

// The turn-end task: data null or 0 advances to the next turn and makes it
// current, 1 recomputes and re-sorts only, other values advance without
// changing the current entry. Runs only while turns are running.
int SlgTurn_Update(void* data);

SLG_TURN_PRIM* SlgTurn_GetCurrentTurn();
// Unit index of the current turn, -1 when none.
int SlgTurn_GetCurrentUnitIndex();
// Preview entry `turn_no`, null outside 0..123 or when free.
SLG_TURN_PRIM* SlgTurn_GetTurn(int turn_no);
// The unit at place `turn_no` of the preview, -1 when none.
int SlgTurn_GetUnitIndex(int turn_no);
// The unit's first preview entry (its index into *turn_no when not null).
SLG_TURN_PRIM* SlgTurn_GetUnitTurn(int unit_index, int* turn_no);
// The unit's regular entry.
SLG_TURN_PRIM* SlgTurn_GetUnitTurnSource(int unit_index);
int SlgTurn_GetUnitTurnNum(int unit_index);
void SlgTurn_AddUnitTurnNum(int unit_index, int num);
// The magic being chanted (types 1 to 3), 0 when none.
int SlgTurn_GetMagicID(int unit_index);
// Chant turns still to go, -1.0 when not chanting.
float SlgTurn_GetChantTurn(int unit_index);
// 1 when the entry is chanting and gets an ordinary turn before the chant completes.
int SlgTurn_IsChantContinueTurn(const SLG_TURN_PRIM* prim);
int SlgTurn_GetTotalTurn();
// The number of units in the turn order.
int SlgTurn_GetSortTurnPrimNum();

int SlgTurn_GetSpeedParam(int unit_index);
int SlgTurn_GetMagicSpeedParam(int unit_index);
// Wait added by action kind 0..9 (0 beyond).
float SlgTurn_GetActionWaitTime(int kind);
// The summed waits of the acting unit's actions this turn.
float SlgTurn_CalcAddWaitTime();

// Order previews: where the acting unit would stand after an action.
int SlgTurn_GetAfterOrder_Main(int unit_index, int magic_id, float add_wait_time);
int SlgTurn_GetAfterOrderPreCheck(int unit_index, int magic_id, float add_wait_time);
int SlgTurn_GetAfterOrderStatus(int magic_id);
void SlgTurn_GetAfterOrderPreCheckSort(int magic_id, float add_wait_time);
void SlgTurn_GetAfterOrderStatusSort(int magic_id);
void SlgTurn_AfterOrderSort_Main(SLG_TURN_PRIM* prim, int magic_id, float add_wait_time);
void SlgTurn_GetAfterOrderSortReset();
void SlgTurn_GetAfterOrderStatusSortReset();

void SlgTurn_MakeSuspendData();
// Refuses entries that name no unit or an unknown wait type (freed, with a
// message), then recomputes.
void SlgTurn_ResumeData();
