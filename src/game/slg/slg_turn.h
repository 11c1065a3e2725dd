// The battle turn queue.
#pragma once

// Unit index of the current turn, -1 when none.
int SlgTurn_GetCurrentUnitIndex();
// Removes every turn-queue entry of the unit (no queue yet: nothing).
void SlgTurn_DeleteUnit(int unit_index);
// Cancels the unit's chant entry (no queue yet: nothing).
void SlgTurn_CancelChantTurn(int unit_index);
// Adds a unit to the turn queue (no queue yet: nothing).
void SlgTurn_AddUnit(int unit_index);
// Recomputes the turn queue (no queue yet: nothing).
int SlgTurn_Update(void* data);
// The number of units in the turn order (no queue yet: 0).
int SlgTurn_GetSortTurnPrimNum();
// The unit at place `turn_no` of the turn order, -1 when none.
int SlgTurn_GetUnitIndex(int turn_no);
