// Sky colour, sun, clouds and halation of the map. Only the game update's
// call is here so far.
#pragma once

void gMapSkyUpdate();
