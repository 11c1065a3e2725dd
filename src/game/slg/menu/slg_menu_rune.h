// The rune menu's help message.
#pragma once

// 1 while the rune menu's help message is up.
int SlgMenu_GetHelpMessageFlag();
