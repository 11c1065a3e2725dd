// Ride-on rules. Only what the battle field asks of it is here so far.
#pragma once

// The ride type of a mount: 1 horse, 2 owl, else 0.
int SlgRide_GetRideTypeFromRideCharaID(int chara_id);
// The ride type of the unit's mount (the character in slot 1).
int SlgRide_GetRideType(int unit_index);
