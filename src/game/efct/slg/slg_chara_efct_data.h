// The battle characters' own effects.
#pragma once

// Archive entry of a monster's own hit-mark effect (kind 0 normal, 1
// critical); 0 when it has none.
int SlgCharaSpecificEfctDataGetBashiEfctDarID(int charaID, int kind);
