// Memory-card steps of the game flow: each returns 0 while its menus run and
// its result once done. The save, load, suspend and boot steps are not built
// yet: each ends at once with the result of a card that holds nothing
// (nothing to resume, backed out of the load and save menus).
#pragma once

// 1 abandoned (back to the title), 2 the new game goes on.
int SlgMcStepInheritMain();
// mode 0 resume: 1 nothing resumed, 2 the game state was restored.
int SlgMcStepSuspendResumeMain(int mode);
// mode 0 load, 2 save after the ending: 1 backed out, 2 done, 3 a loaded
// save was a cleared game.
int SlgMcStepSaveLoadMain(int mode, int use_movie, int fadeout);
// The boot-time card check: nonzero when done.
int SlgMcStepBootMain();
