// The effect-driven ambient light and map-light change states of a map.
#pragma once

void EfctAmbientInit();
void EfctAmbientDestroy();
void EfctMapLightInit();
void EfctMapLightDestroy();
// Advance the ambient light and map-light changes by time seconds.
void EfctAmbientUpdate(float time);
void EfctMapLightUpdate(float time);
