// Unit data facade: what a unit is, reached through its record and its main
// character. The record-backed answers are here; the rest answer as for a
// plain one-cell walking unit until the character facade exists.
#pragma once

struct SLGGRID_POS;

int SlgUnit_GetUnitType(int unit_index);
// Places the unit on `gpos` (its cells move on the unit map).
void SlgUnit_SetPos(int unit_index, const SLGGRID_POS* gpos);
void SlgUnit_SetDir(int unit_index, int dir);
// 0 one cell, 1 two by two, 2 seven in a column.
int SlgUnit_GetUnitSize(int unit_index);
int SlgUnit_IsAirUnit(int unit_index);
int SlgUnit_IsThrowWeapon(int unit_index);
int SlgUnit_GetAttackArea(int unit_index);
int SlgUnit_IsAttackCursorDirMode(int unit_index);
int SlgUnit_GetLovePoint(int source_index, int target_index);
int SlgUnit_GetLoveLevel(int source_index, int target_index);
// HP of the unit's main fighter (none until the facade: 0).
int SlgUnit_GetHP(int unit_index);
// 1 for a ship: a unit whose fighter is monster kind 0x42, 0x43 or 0x44.
int SlgUnit_IsShipUnit(int unit_index);
