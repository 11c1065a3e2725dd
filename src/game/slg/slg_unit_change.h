// Character change, ride-on and fades. Only what the unit update calls is
// here so far.
#pragma once
#include "src/game/slg/slg_unit.h"

// One frame of a slot's fade (not built yet: nothing).
void _slgunit_alphaanime_exec(SLGUNIT_CHARAWORK* cwork, float dt);
// The world position of the rider on its mount: the mount is placed at the
// unit's place and updated; until the mount's saddle node can be read the
// rider sits at that place.
void _slgunit_get_ridepos(SLGUNIT_WORK* uwork, zuFVec* dest_pos);
// Fades a slot from base_alpha to at_alpha over `time` seconds (not built yet).
void SlgUnit_SetAlphaAnime(int unit_index, int chara_type, float base_alpha, float at_alpha, float time);
