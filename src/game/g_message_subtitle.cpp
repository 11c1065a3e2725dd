#include "src/game/g_message_subtitle.h"

// Filled in with the talk windows; the event core already closes and draws
// them. No window is open yet.

void gMessageSubtitleQuit(int) {}
int gMessageSubtitleGetStatus(int) { return 0; }
int gMessageSubtitleDraw(int) { return 0; }
