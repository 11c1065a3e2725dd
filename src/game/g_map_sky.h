// Sky colour, sun, clouds and halation of the map. Only the game update's
// call is here so far.
#pragma once

void gMapSkyUpdate();
// Start and end of the sky of a play session (nothing to set up yet).
void gMapSkyInit();
void gMapSkyRelease();
// The frame draw's calls: the sky of a camera context and the Z check of the sun.
void gMapSkyDraw();
void gMapSkyCheckZValue();
