// Character change, ride-on and fades. Only what the unit update calls is
// here so far, doing nothing.
#pragma once

// Advances the fade of a character slot by dt seconds.
void SlgUnit_UpdateAlphaAnime(int unit_index, int slot, float dt);
// Places and updates the mount of a riding unit and puts the rider on it.
void SlgUnit_SetRideOnPos(int unit_index);
