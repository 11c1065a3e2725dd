// Epilogue screens: voiced narration pages, voiced letters, the staff roll, a
// second set of voiced pages and the closing movie. It cannot be skipped.
#pragma once

// 0 while shown, 1 once over (the screen is then black).
int gEpilogueNarration();

// The five presentations, each 0 while running and 1 when done.
int gEpilogueFirst();
int gEpilogueMiddle();
int gEpilogueStaffroll();
int gEpilogueSecond();
int gEpilogueFinish();

// Draw tasks (game task list 2, level 5).
int gEpilogueNarrationDraw(void* data);
int gEpilogueNarrationDraw2(void* data);
int gEpilogueLetterBackDraw(void* data);
int gEpilogueLetterDraw(void* data);
int gEpilogueLetterDraw2(void* data);
int gEpilogueStaffrollDraw(void* data);
