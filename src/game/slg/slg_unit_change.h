// Character change, ride-on and fades: a unit's main character replaced
// (member change, fish-man, a dead monster left as an object), mounting and
// dismounting, each as a start and an end call between which the caller
// plays its effect, plus one-step forms; and the per-slot alpha fade and
// the rider's place on its mount.
//
// Slots: 0 the main character, 1 the mount, 2 the incoming character of a
// change (moved into slot 0 at the change's end).
#pragma once
#include "src/game/slg/slg_unit.h"

// Differences, times and alphas within this count as zero.
constexpr float SLGUNIT_ALPHA_EPSILON = 0.000005f;

// Fade states of a slot (bAlpha).
enum { SLGUNIT_ALPHA_NONE = 0, SLGUNIT_ALPHA_UP = 1, SLGUNIT_ALPHA_DOWN = 2 };

// Member change with a warp out and in.
void SlgUnit_UnitChangeStart(int unit_index, int chara_id);
void SlgUnit_UnitChangeEnd(int unit_index);
// Member change in one step, keeping the motion and its frame.
void SlgUnit_UnitCharaChangeQuick(int unit_index, int chara_id);
// Transformation keeping level, attribute and group.
void SlgUnit_UnitChangeFishmanStart(int unit_index, int chara_id);
void SlgUnit_UnitChangeFishmanEnd(int unit_index);
// A dead unit becomes an object that stays on the field.
void SlgUnit_UnitDeadChangeStart(int unit_index, int chara_id);
void SlgUnit_UnitDeadChangeEnd(int unit_index);
// Mount (onoff 1, chara_id the mount) or dismount (0) with fades, or in one step.
void SlgUnit_RideStart(int unit_index, int chara_id, int onoff);
void SlgUnit_RideEnd(int unit_index, int onoff);
void SlgUnit_RideQuick(int unit_index, int chara_id, int onoff);

// Fades slot `chara_type` from base_alpha to at_alpha over `time` seconds.
void SlgUnit_SetAlphaAnime(int unit_index, int chara_type, float base_alpha, float at_alpha, float time);
// The slot's fade state (SLGUNIT_ALPHA_*), 0 for no unit.
int SlgUnit_IsAlphaAnime(int unit_index, int chara_type);
void _slgunit_alphaanime_set(SLGUNIT_CHARAWORK* cwork, float base, float at, float time);
// One frame of a slot's fade (run by the unit update).
void _slgunit_alphaanime_exec(SLGUNIT_CHARAWORK* cwork, float dt);
// The world position of the rider on its mount.
void _slgunit_get_ridepos(SLGUNIT_WORK* uwork, zuFVec* dest_pos);
