// Grid element attributes: each cell's element, its changes by runes, units
// and stage actions for a number of unit turns or for good, the countdown
// at every turn end, the counters and the copy in the suspend data.
#pragma once
#include "src/game/slg/slg_grid.h"

int SlgGrid_GetGridAttribute(const SLGGRID_POS* pos);
// 1 when the cell's attribute changed; `turn` < 0 lasts.
int SlgGrid_ChangeGridAttribute(const SLGGRID_POS* pos, int type, int turn);
int SlgGrid_ChangeGridAttributeByUnit(int unit_index, const SLGGRID_POS* pos);
void SlgGrid_ResetGridAttribute(const SLGGRID_POS* pos);
int SlgGrid_GetGridAttributeChangeFlag(const SLGGRID_POS* pos);
void SlgGrid_SetGridAttributeChangeFlag(const SLGGRID_POS* pos, int onoff);
void SlgGrid_ResetGridAttributeChangeFlag();
void SlgGrid_ResetGridAttributeInfo(const SLGGRID_POS* pos, const SLGGRID_ATR* grid_atr);
int SlgGrid_GetGridAttributeNums(int attribute);
void SlgGrid_SetAttributeRandom();
void SlgGrid_MakeSuspendData();
void SlgGrid_ResumeData();
// Turn-end countdown of the cells' attributes (a turn-end battle task).
int _slggrid_atr_exec(void* data);
