// Map water surfaces of the current map.
#pragma once

void gMapWaterInit();
void gMapWaterRelease();
void gMapWaterUpdate();
void gMapWaterBindBinary(void* data);
void gMapWaterBindBinaryWithTexScroll(void* water_data, void* scroll_data);
// Draws the map water (the frame draw's call).
void gMapWaterDraw();
