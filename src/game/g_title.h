// Boot sequence (system options, screen-mode choice, memory-card check,
// maker logo), the demo movie and the title screen.
#pragma once

struct OBJECT2D_TEXINFO;

// Nonzero once the boot sequence has finished. After the first boot of a
// power-on (a soft reset) only the maker logo is shown, and it can be
// skipped.
int gGameLogo();
// Nonzero once the demo movie has finished.
int gGameDemo();
// 0 waiting, 1 timed out, 2 new game, 3 continue, 4 load.
int gGameTitle();
// The item the next title starts on: 2 new game, 4 load, 3 continue; other
// values change nothing.
void gGameTitleInitialSelection(int mode);

int gMemoryCardCheck();
int gScreenModeSelect();
int gTolmarLogo();
int gTolmarLogoSub(int logo_type);

// Draw tasks (game task list 2, level 5); each stays registered (0).
int gScreenModeSelectDraw(void* data);
int gTolmarLogoDraw(void* tex_info);
int gGameTitleDrawSub(void* data);

// For the tests: the boot flag, the title's cursor and its idle time.
int gGameLogoIsBooted();
int gGameTitleGetCursor();
float gGameTitleGetTimer();
int gScreenModeSelectGetCursor(int page);
