// The effect-driven ambient light and map-light change states of a map.
#pragma once

void EfctAmbientInit();
void EfctAmbientDestroy();
void EfctMapLightInit();
void EfctMapLightDestroy();
// Advance the ambient light and map-light changes by time seconds.
void EfctAmbientUpdate(float time);
void EfctMapLightUpdate(float time);
// Return the characters' ambient colour, and the map lights, to the map's
// own over time seconds (0 at once).
void EfctAmbientChangeReset(float time);
void EfctMapLightChangeReset(float time);
