// Scene library set-up: brings the animation player, scene characters,
// cameras, skeletons and cluster animation up and down as one unit.
#pragma once

void InitMap3D();
void QuitMap3D();
