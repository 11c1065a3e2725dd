// Ride-on rules. Only the ride type of a mount is here so far.
#pragma once

// 1 (horse) for characters 77..80 and monster kinds 0x10000027..0x1000002A,
// 2 (owl) for characters 81..84 and monster kinds 0x1000002B..0x1000002E,
// else 0.
int SlgRide_GetRideTypeFromRideCharaID(int chara_id);
