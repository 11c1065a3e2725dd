#include "src/game/g_message_subtitle.h"

void gMessageSubtitleQuit(int) {}
int gMessageSubtitleGetStatus(int) { return 0; }
int gMessageSubtitleDraw(int) { return 0; }
int gMessageSubtitleGetSelectResult(int) { return -1; }
int gMessageSubtitleNextPage(int) { return 0; }
