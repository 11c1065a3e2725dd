// Ride-on rules: the ride characters, the ride types of mounts, who may ride
// what, and the records of riding pairs.
#pragma once

constexpr int SLG_RIDE_CHARA_NUM = 6;

// Ride character `chara_type` (0..5) of the ride-on menu, else 0.
int SlgRide_GetCharaID(int chara_type);
// The position of a ride character in the menu's table, -1 for others.
int SlgRide_GetCharaType(int chara_id);

// 1 horse (characters 77..80, monster kinds 0x27..0x2A), 2 owl (characters
// 81..84, kinds 0x2B..0x2E), else 0.
int SlgRide_GetRideTypeFromRideCharaID(int chara_id);
// The ride type of the unit's mount (character slot 1).
int SlgRide_GetRideType(int unit_index);
// By the mount's current model: 1 horse, 2 armoured horse, 3 owl, 4 armoured owl, else 0.
int SlgRide_GetRideCharaTypeFromRideCharaID(int chara_id);
// Records (onoff != 0) or clears the pair of rider `b_chara_id` on mount
// `s_chara_id` in both saved character records; never for monsters or a
// character that is no mount.
void SlgRide_SetRideOnFlag(int b_chara_id, int s_chara_id, int onoff);
// How many of the units have unit type `unit_type` and a mount of `ride_type`.
int SlgRide_GetRideUnitNums(int ride_type, int unit_type);
// The leading character's permission for mounts of the ride type (battle
// flag 64 for type 1, 128 for type 2), 0 for other types.
int SlgRide_CheckAbleRideOn(int unit_index, int ride_type);
// 1 when the unit may ride `chara_id`: a permitted ride type, the mount has
// character flag 1 and is in no riding pair (flag 16).
int SlgRide_CheckAbleRideOnCharaID(int unit_index, int chara_id);
// 1 when the unit may ride one of the six ride characters.
int SlgRide_CheckAbleRideOnAll(int unit_index);
