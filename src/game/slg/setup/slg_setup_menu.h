// The pre-battle set-up menu.
#pragma once

// One frame of the set-up menu; nonzero once the player has confirmed.
int SlgMenu_SetupMain();
