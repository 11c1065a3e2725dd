// The map grid of the current map and the battle grid data bound with it.
#pragma once

void gMapGridBindBinary(void* data);
void gMapGridBindEditerData(void* data);
void gMapGridRelease();
