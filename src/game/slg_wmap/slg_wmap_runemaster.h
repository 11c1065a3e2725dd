// The rune master of a town.
#pragma once

// One frame of a visit; 1 on the frame it has closed.
int SlgShop_RunemasterMain();
