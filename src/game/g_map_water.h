// Map water. The frame draw's call only, until the water is built.
#pragma once

void gMapWaterDraw();
