// Battle menus. Only the grid display notice is here so far, showing nothing.
#pragma once

void SlgMenu_GridSet(int grid_type);
