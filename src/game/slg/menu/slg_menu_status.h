// The status screen of the battle and the party menus.
#pragma once

// Shows another character at once on the current page; 1.
int SlgMenu_DispStatus_Remake(int chara_id);
