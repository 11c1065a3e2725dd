// Boot sequence, demo movie and title screen. Not built yet: the boot and
// the demo end at once and the title starts a new game.
#pragma once

// Nonzero once the boot sequence has finished.
int gGameLogo();
// Nonzero once the demo movie has finished.
int gGameDemo();
// 0 waiting, 1 timed out, 2 new game, 3 continue, 4 load.
int gGameTitle();
