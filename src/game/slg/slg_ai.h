// Battle AI. Only what the battle field asks of it is here so far.
#pragma once

// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
// The ship unit whose hull covers the cell, -1 when none (no ships yet).
struct SLGGRID_POS;
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
// 1 while the ship unit is shown (no ships yet: 1).
int SlgAI_IsShipUnitDispOn(int unit_index);
