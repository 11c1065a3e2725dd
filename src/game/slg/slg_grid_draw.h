// Grid drawing: areas, attributes and the grid display task.
#pragma once
#include "zu/zu_types.h"

// The grid display task of the battle task list (not built yet: continues).
int SlgGrid_Exec(void* data);
// Attribute display on or off (not built yet: nothing).
void SlgGrid_SetAttributeDisplayFlag(int onoff);
// Drops the attribute display lists so that they are rebuilt (none yet).
void SlgGrid_ResetAttributeDisplayList();
// Colour (r | g << 8 | b << 16) of the area tiles (not built yet: nothing).
void SlgGrid_SetAreaFilterColor(u32 color);
