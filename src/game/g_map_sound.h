// Map sound entries of the current map.
#pragma once

void gMapSoundInit();
void gMapSoundRelease();
void gMapSoundBindBinary(void* data);
void gMapSoundUpdate();
