#include "src/game/g_chapter.h"

int gPrologueNarration() { return 1; }
int gChapterTitle() { return 1; }
