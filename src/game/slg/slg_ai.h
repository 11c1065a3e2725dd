// Battle AI. Only what the battle field asks of it is here so far.
#pragma once

// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
struct SLGGRID_POS;
// The ship unit whose hull covers the cell, -1 none (no ships yet).
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
// 1 while that ship is shown.
int SlgAI_IsShipUnitDispOn(int unit_index);
