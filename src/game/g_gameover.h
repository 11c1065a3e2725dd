// Game-over screen: after a lost battle the player gives up or fights on.
#pragma once

// What gGameOver answers: shown still, or the player's choice once it has
// faded out (fighting on retries the battle).
enum { GAMEOVER_SHOWN, GAMEOVER_GIVE_UP, GAMEOVER_FIGHT_ON };
int gGameOver();

// The pen's layout animation from an archive entry, drawn by itself at level 5.
void gGameOverPenInit(int dar_id);
void gGameOverPenQuit();
// One frame of the pen writing the two option panels, and of the pen pointing
// at the chosen item.
void gGameOverSelectDrawingExec();
void gGameOverSelectDrawingExec2();

// Draw tasks (game task list 2, level 5).
int gGameOverSelectWindowDraw2D(void* data);
int gGameOverSelectDraw2D_0(void* data);
int gGameOverSelectDraw2D(void* data);
int gGameOverGOverDraw2D_0(void* data);
