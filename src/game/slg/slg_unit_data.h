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
// Movement of a unit: jump power (1..3 climb, 4 flies, 0 or less none),
// move type (0 ground, 2 riding a ride-type-2 mount, 3 warping) and move
// power; until the character facade exists a plain walker of jump 2.
int SlgUnit_GetJumpPower(int unit_index);
int SlgUnit_GetMoveType(int unit_index);
int SlgUnit_GetMovePower(int unit_index);
// 1 when both unit types are equal or the pair is player and ally.
int SlgUnit_IsPartner(int source_index, int target_index);
// The unit's cell; no record writes nothing.
void SlgUnit_GetPos(int index, SLGGRID_POS* gpos);
// Area type of a magic for a unit: range 0 use area, 1 effect area (no
// magic table yet: -1).
int SlgUnit_GetMagicArea(int unit_index, int magic_id, int range_type);
void SlgUnit_BackUpPos(int index);
void SlgUnit_ResetPos(int index);
