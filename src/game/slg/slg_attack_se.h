// Sounds of a normal attack: the swing and the impact by result, chosen by
// the striker's weapon sound type (0-29), played at once or after a delay in
// frames by a one-shot battle task.
#pragma once
#include "zu/zu_types.h"

constexpr int SLG_ATTACK_SE_WEAPON_TYPE_NUM = 30;
constexpr int SLG_ATTACK_SE_KIND_NUM = 4;   // 0 swing, 1-3 impacts

// The weapon's sound of a kind.
void SlgAttack_SECall(int unit_index, int se_weapon_type, int se_kind, int wait_frame);
// The impact sound of an attack result.
void SlgAttack_SECallTypeBashi(int unit_index, int se_weapon_type, int attack_result, int wait_frame);
// The extra-damage sound of a hit-mark type.
void SlgAttack_SECallTypeAddDamage(int bashi_type, int wait_frame);
// Plays *call_no now when wait_frame <= 0, else from a battle task after
// wait_frame frames. call_no must outlive the wait (the compiled tables do).
void se_call_main(const u_short* call_no, int wait_frame);
