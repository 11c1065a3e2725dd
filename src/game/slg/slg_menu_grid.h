// The grid notice banners: a small icon of the grid display mode slides in
// at the right edge, stays a moment and fades; up to six at once, and a newer
// icon makes the older ones fade at once.
#pragma once

void SlgMenu_GridInit();
void SlgMenu_GridQuit();
// Shows the icon of grid display mode `grid_type` (0..3); battle modes 0 and 1 only.
void SlgMenu_GridSet(int grid_type);
// Steps and draws the six slots; every frame in battle modes 0 and 1.
void SlgMenu_GridMain();
