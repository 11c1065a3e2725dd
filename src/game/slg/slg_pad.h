// Pad directions on the battle grid: controller directions turned through
// the camera's heading. Only what the cursor asks of it is here so far: with
// no battle camera yet, up on the pad is row - 1 on the grid.
#pragma once
#include "zu/zu_types.h"

// `pad` with its direction bits (0x1000 up, 0x2000 right, 0x4000 down,
// 0x8000 left) as seen through the camera.
u16 SlgPad_ConvertCameraDir(u16 pad);
// The left stick of pad 0 as such bits; 0 while idle (no camera yet: 0).
u16 SlgPad_ConvertCameraDir_Stick();
// Grid direction 0..3 of the direction bits (up 0, down 1, right 3, left 2),
// -1 for none.
s8 SlgPad_GetDir(int pad_);
