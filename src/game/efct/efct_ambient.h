// The effect-driven ambient light and map-light change states of a map.
#pragma once
#include "zu/zu_vector.h"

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
// The characters' ambient colour to ambient over time seconds.
void EfctAmbientChangeSet(const zuFVec* ambient, float time);
// The map lights to rate times their colours over time seconds, never below
// the lowest colour set by EfctMapLightChangeSetMinLight.
void EfctMapLightChangeSet(float rate, float time);
void EfctMapLightChangeSetMinLight(const zuFVec* minLight);
