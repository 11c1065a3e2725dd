// Entry of the earlier product's card layer: its card mode, the mark of the
// step entry that is executing, and the load, save and boot-check steps an
// owner calls once a frame.
#pragma once

enum G_MC_STEP_LOAD_MENU_RESULT_TYPE {
    G_MC_STEP_LOAD_MENU_RESULT_RUNNING = 0,
    G_MC_STEP_LOAD_MENU_RESULT_CANCELED = 1,
    G_MC_STEP_LOAD_MENU_RESULT_COMPLETED = 2,
};

// True only while a step entry is executing.
bool GMcStepIsRunning();
void GMcStepSetMode(int mode);
int GMcStepGetMode();

// 0 while the menus run, 1 cancelled, 2 a save was loaded into the card file
// buffer. After the end it answers the same again until the owner moves its
// own step on.
int GMcStepLoadMenuMain();
// The save step (update and 3D drawing paused while it runs) and the boot
// check: 0 while the menu runs, 1 once it has ended. Nothing in the game
// calls them. The save step writes the card file buffer to a card.
int GMcStepSaveMenuMain();
int GMcStepBootMenuMain();
