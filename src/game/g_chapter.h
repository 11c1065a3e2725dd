// Chapter title and prologue screens: a pen-drawn chapter title over a
// background movie with its music, and the voiced narration pages of the
// prologue (and of chapter 5).
#pragma once
#include "src/game/g_ctrl2d.h"
#include "zu/zu_types.h"

// A voiced page: its voice stream, the voice once the game has been cleared,
// and its picture. The epilogue uses the same records.
struct DataInfo {
    int str_id0;
    int str_id1;
    int tex_id;
};

// 0 while shown, 1 once done.
int gPrologueNarration();
int gChapterTitle();

// One frame of the pen-drawn title; 1 once its frame, title and pen are done.
int gChapterTitleMain();
int gPrologueTitleMain();
// One frame of what follows the chapter title (chapter 5's narration); 1 once done.
int gChapterTitleMainSub();

void gChapterTitlePen_Init(int dar_id);
void gChapterTitlePen_Quit();
void gPrologueTitlePen_Init(int dar_id);
void gPrologueTitlePen_Quit();
// One frame of the chapter title's pen; 1 once it has finished.
int gChapterTitlePen_Update();

// Draw tasks (game task list 2, level 5).
int gChapterTitleFrameDrawSub(void* data);
int gChapterTitleDrawSub(void* data);
int gChapterTitleOnlyChapter5NarrationDraw(void* data);
int gPrologueNarrationDraw(void* data);
int gPrologueTitleFrameDraw(void* data);
int gPrologueTitleDraw(void* data);

// Building blocks the story screens share.
// Adds the frame time to `timer` up to `to`; 1 once there.
int gStoryTimerUp(float* timer, float to);
// Takes the frame time off `timer` down to 0; 1 once there.
int gStoryTimerDown(float* timer);
// An angle wrapped into -pi to pi.
float gStoryNormAngle(float a);
// The global movie `first` followed by `next` on repeat, at 2 vsyncs a frame.
void gStoryMovieStart(int first, int next);
// The movie over the whole screen, in front of everything drawn before.
void gStoryMovieDraw();
// Stops a stream channel that no longer plays.
void gStoryStreamStopIfOver(int ch);
// A pen layout animation from an archive entry, drawn by itself at level 5.
void gStoryPenInit(GCtrl2DSingleObj* pen, int dar_id);
void gStoryPenQuit(GCtrl2DSingleObj* pen);
// The voice of a page: its second stream once the game has been cleared.
int gStoryPageVoice(const DataInfo& page);
// Draws a page picture (512 x 448 unless given) centred at x, y with a wipe
// fade: in while `fade_out` is 0, out otherwise, by `timer` over `time`.
void gStoryPageDraw(int tex_id, int w, int h, int x, int y, int fade_out, float timer, float time);
// Draws a picture centred at x, y with a plain 2D object at `alpha` (0..128).
void gStoryPictureDraw(int tex_id, int w, int h, int x, int y, int z, int alpha);
// The title card last set up (the chapter's or the prologue's): the data
// file it comes from and its picture; 0 when none has been.
int gChapterTitleCard(int* file_id, int* tex_id);
