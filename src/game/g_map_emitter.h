// Map emitter points of the current map.
#pragma once

void gMapEmitterBindBinary(void* data);
void gMapEmitterRelease();
