// The battle turn queue.
#pragma once

// Unit index of the current turn, -1 when none.
int SlgTurn_GetCurrentUnitIndex();
