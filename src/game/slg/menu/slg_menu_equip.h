// Equipment menus. Only what the game framework asks of it is here so far.
#pragma once

// Takes off all of a character's equipment into the item sack.
void SlgMenu_EquipAllRemove(int chara_id);
