// Grid drawing: areas, attributes and the grid display task.
#pragma once

// The grid display task of the battle task list (not built yet: continues).
int SlgGrid_Exec(void* data);
// Attribute display on or off (not built yet: nothing).
void SlgGrid_SetAttributeDisplayFlag(int onoff);
// Drops the attribute display lists so that they are rebuilt (none yet).
void SlgGrid_ResetAttributeDisplayList();
