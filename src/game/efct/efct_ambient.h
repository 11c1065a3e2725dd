// The effect-driven ambient light and map-light change states of a map.
#pragma once

void EfctAmbientInit();
void EfctAmbientDestroy();
void EfctMapLightInit();
void EfctMapLightDestroy();
