// Unit colour highlight: during the player's turn the units the selected
// unit can attack pulse in a colour. Each scene character carries an
// edge-filter id in its pixels' alpha; once a frame a 256-entry table gives
// the ids of the tinted units their colour and the frame is converted
// through it.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"

enum {
    SLGUNIT_COLOR_TYPE_FADE_IN = 0,    // fade in and hold
    SLGUNIT_COLOR_TYPE_FADE_OUT = 1,   // fade out once, then off
    SLGUNIT_COLOR_TYPE_PULSE = 2,
    SLGUNIT_COLOR_TYPE_BLINK = 3,
};

// Red at strength 0x60, pulsing once a second: units that can be attacked.
constexpr u32 SLGUNIT_COLOR_ATTACKED = 0x601010C0;

void SlgUnit_SetUnitColorFlag(int unit, int flag);
void SlgUnit_SetUnitColorFlagAll(int flag);
void SlgUnit_SetUnitColorParam(int unit, int color_type, u32 color, float speed);
// Makes the next SlgUnit_MakeUnitColor recompute.
void SlgUnit_ResetSelectedStatus();
// The highlight of the selected unit in the player turn's current step.
void SlgUnit_MakeUnitColor(int unit);
// Advances the tints and schedules the frame's colour conversion.
void SlgUnit_UpdateUnitColor();

// Tints the enemies the unit can attack from its move area.
void _set_flicker_attacked_chara(int unit);
// Tints the enemies the unit can attack from `gpos` (null: its own cell).
void set_flicker_attack_enemy(int unit, const SLGGRID_POS* gpos);
// Fills the 256-entry colour table from the tinted units' edge-filter ids.
void make_clut(u_int* clut_table, void* data);
