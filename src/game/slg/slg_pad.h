// Pad directions on the battle grid. The battle camera may look from any
// side, so the pad's directions are turned through the camera's rotation
// (its first three rows): up on the pad is away from the viewer on the grid.
#pragma once
#include "zu/zu_types.h"

// `pad` with its direction bits (0x1000 up, 0x2000 right, 0x4000 down,
// 0x8000 left) as seen through the camera; the other 12 bits are kept. Up
// wins over down and right over left when both are pressed.
u16 SlgPad_ConvertCameraDir(u16 pad);
// The left stick of pad 0 as such bits, seen through the camera; 0 while idle.
u16 SlgPad_ConvertCameraDir_Stick();
// Grid direction 0..3 of the direction bits after the camera (up 0, down 1,
// right 3, left 2), -1 for none.
s8 SlgPad_GetDir(int pad_);
