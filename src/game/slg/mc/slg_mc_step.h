// Memory-card steps of the game flow: each returns 0 while its menus run and
// its result once done.
#pragma once

namespace GMc2 {
class DialogMenu;
}

// 1 abandoned (back to the title), 2 the new game goes on.
int SlgMcStepInheritMain();
// mode 0 resume, 1 suspend: 1 left at the port choice, 2 done.
int SlgMcStepSuspendResumeMain(int mode);
// mode 0 load, 1 save, 2 save after the ending: 1 backed out, 2 done, 3 a
// loaded save asked for a restart.
int SlgMcStepSaveLoadMain(int mode, int use_movie, int fadeout);
// The boot-time card check: 2 when done.
int SlgMcStepBootMain();
// Serves the card layer a blank at a time until it is idle: the card steps'
// last act before they free what the layer may still write into.
void SlgMcWaitCardIdle();
// One frame of a card step's question: 0 open, 1 Yes (decided on the first
// line), 2 any other answer.
int SlgMcDialogAnswer(GMc2::DialogMenu& dialog);
