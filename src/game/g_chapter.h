// Chapter title and prologue screens. Not built yet: each ends at once.
#pragma once

// 0 while shown, nonzero once done.
int gPrologueNarration();
int gChapterTitle();
