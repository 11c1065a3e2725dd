// Sky colour, sun, clouds and halation of the map. The frame draw's calls only, until the sky is built.
#pragma once

void gMapSkyDraw();
void gMapSkyCheckZValue();
