// Battle AI. Only what the battle field asks of it is here so far.
#pragma once

// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
// The ship unit whose hull covers the cell, -1 when none (no ships yet).
struct SLGGRID_POS;
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
// 1 while the ship unit is shown (no ships yet: 1).
int SlgAI_IsShipUnitDispOn(int unit_index);
// The ship's preset facing; writes its preset cell (no ships yet: -1, nothing written).
int SlgAI_GetShipPresetPos(int unit_index, SLGGRID_POS* gpos);
// Registers a ship unit at a cell (no ships yet: nothing).
void SlgAI_SetShipUnitWork(int unit_index, const SLGGRID_POS* gpos);

void SlgAI_Init();
void SlgAI_Quit();
void SlgAI_InitSpObjWork();
void SlgAI_QuitSpObjWork();
void SlgAI_ResumeData();
