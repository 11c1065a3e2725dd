// Game-over screen. Not built yet: the player gives up at once.
#pragma once

// 0 while shown, 1 give up, 2 retry.
int gGameOver();
