// The battle's unit and turn information windows.
#pragma once

// Shows or hides the unit information windows.
void SlgMenu_SetUnitInfoDisp(int on_off);
// One frame of the unit information windows.
void SlgMenu_UnitInfoMain();
// The turn-order strip jumps back to the acting unit.
void SlgMenu_TurnInfoDispInit();
