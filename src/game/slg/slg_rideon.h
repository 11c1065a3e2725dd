// Ride-on rules: the ride types of mounts and the records of riding pairs.
#pragma once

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
