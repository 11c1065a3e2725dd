// Clear rank of a won stage.
#pragma once

// The stage's clear rank 0..3.
int SlgClearRank_CalcRank();
// The bonus rate of a rank applied to the stage's base earnings.
float SlgClearRank_GetBonusPointRate(int rank);
